// particles_test.cpp -- the three particle pools: the bounded spawn search and
// its drops, life and motion per kind, the additive draw read back from
// pixels (a fading glow drawing only the part that shows), the report for a
// bad kind, and particles outliving a state change.
#include "harness.h"

#include "mainmenu.h"
#include "particles.h"
#include "pixels.h"
#include "puzgrid_boards.h"
#include "round_rules.h"
#include "textures.h"

#include <GL/gl.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

class ParticlesTest : public ParticleArtTest {
  protected:
    // The tests count live records over whole pools and rely on this to leave the pools empty.
    void SetUp() override { PARTICLE_init(); }

    // Any kind other than confetti and heart falls through to the spark pool, so pass only the
    // three real kinds.
    static prtcl_particle *pool(int kind) {
        return kind == PARTICLE_CONFETTI ? prtcl_confetti_pool
               : kind == PARTICLE_HEART  ? prtcl_heart_pool
                                         : prtcl_spark_pool;
    }
    static int alive(int kind) {
        int n = 0;
        for (int i = 0; i < PARTICLE_POOL_SIZE; ++i)
            n += pool(kind)[i].life > 0;
        return n;
    }
    // Where the next particle of the kind lands on an empty pool.
    static int next_slot(int kind) {
        // Finds the search start by experiment: empty the pool, spawn a probe, see which record
        // came alive, then kill it. The side effects matter to callers: every life in the pool is
        // now 0, and the search start has moved one past the returned slot.
        prtcl_particle *p = pool(kind);
        for (int i = 0; i < PARTICLE_POOL_SIZE; ++i)
            p[i].life = 0;
        PARTICLE_spawn(0, 0, 0, 0, kind, 100, 0);
        int slot = -1;
        for (int i = 0; i < PARTICLE_POOL_SIZE; ++i)
            if (p[i].life > 0)
                slot = i;
        p[slot].life = 0;
        return slot;
    }
};

class PoolTest : public ParticlesTest, public ::testing::WithParamInterface<int> {};

// With s = 1023 the expected slot is (1023 + 1) % 1024 = 0, which is why the slot numbers here are
// taken modulo the pool size.
TEST_P(PoolTest, SpawnTakesTheFirstFreeSlotAfterTheSearchStart) {
    const int kind = GetParam();
    const int s = next_slot(kind); // the search start has moved to s + 1
    PARTICLE_spawn(10, 20, 1, 2, kind, 200, 3);
    const prtcl_particle &p = pool(kind)[(s + 1) % PARTICLE_POOL_SIZE];
    EXPECT_EQ(p.life, 200);
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, 20);
    EXPECT_FLOAT_EQ(p.xv, 1);
    EXPECT_FLOAT_EQ(p.yv, 2);
    EXPECT_EQ(alive(kind), 1);
    // Live slots are passed over: the next one goes two further on.
    pool(kind)[(s + 2) % PARTICLE_POOL_SIZE].life = 5;
    // The first spawn moved the search start to s + 2. That slot was just marked live by hand, so
    // this spawn has to settle in s + 3.
    PARTICLE_spawn(0, 0, 0, 0, kind, 50, 0);
    EXPECT_EQ(pool(kind)[(s + 3) % PARTICLE_POOL_SIZE].life, 50);
}

TEST_P(PoolTest, FullNeighbourhoodDropsTheParticleAndMovesTheSearchOn) {
    const int kind = GetParam();
    const int s = next_slot(kind);
    prtcl_particle *p = pool(kind);
    // With every record live the search can find no room, wherever it starts.
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i)
        p[i] = prtcl_particle{1, 1, 0, 0, 99, 0};
    const std::vector<prtcl_particle> before(p, p + PARTICLE_POOL_SIZE);
    PARTICLE_spawn(5, 5, 0, 0, kind, 200, 1);
    // Compares the lives of the whole pool, so overwriting a live record with the new life of 200
    // would show.
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i)
        ASSERT_EQ(p[i].life, before[size_t(i)].life);
    // The search now starts 64 slots on: one after s + 1.
    EXPECT_EQ(next_slot(kind), (s + 1 + PARTICLE_SEARCH) % PARTICLE_POOL_SIZE);
}

TEST_P(PoolTest, SearchLooksAtMostSixtyFourSlotsAndWraps) {
    const int kind = GetParam();
    const int s = next_slot(kind);
    const int start = (s + 1) % PARTICLE_POOL_SIZE;
    prtcl_particle *p = pool(kind);
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i)
        p[i].life = 99;
    // Two free slots on either side of the limit pin it from both sides: offset 63 is the 64th
    // slot looked at, offset 64 would be the 65th. With start = 1000 these are slots 39 and 40,
    // past the wrap.
    p[(start + 64) % PARTICLE_POOL_SIZE].life = 0; // just beyond the search: not found
    p[(start + 63) % PARTICLE_POOL_SIZE].life = 0; // the last slot examined
    PARTICLE_spawn(0, 0, 0, 0, kind, 7, 0);
    EXPECT_EQ(p[(start + 63) % PARTICLE_POOL_SIZE].life, 7);
    EXPECT_EQ(p[(start + 64) % PARTICLE_POOL_SIZE].life, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PoolTest, ::testing::Values(PARTICLE_CONFETTI, PARTICLE_HEART, PARTICLE_SPARK));

TEST_F(ParticlesTest, SearchWrapsFromTheLastSlotToTheFirst) {
    // Walk the heart search start round to slot 1023.
    int s = next_slot(PARTICLE_HEART);
    // Each call moves the search start on by one. The loop ends with s = 1022, so the next search
    // begins at slot 1023.
    while ((s + 1) % PARTICLE_POOL_SIZE != PARTICLE_POOL_SIZE - 1)
        s = next_slot(PARTICLE_HEART);
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i)
        prtcl_heart_pool[i].life = 99;
    // The search goes 1023, 0, 1 and finds room in slot 2, the fourth one it looks at. The probe
    // below then lands in 3, since the start follows the slot that was filled.
    prtcl_heart_pool[2].life = 0;
    PARTICLE_spawn(0, 0, 0, 0, PARTICLE_HEART, 42, 0);
    EXPECT_EQ(prtcl_heart_pool[2].life, 42);
    EXPECT_EQ(next_slot(PARTICLE_HEART), 3);
}

TEST_F(ParticlesTest, BadKindIsReportedAndSpawnsNothing) {
    for (int kind : {0, 4, -2}) {
        const std::string err = capture_stderr([&] { PARTICLE_spawn(1, 1, 0, 0, kind, 100, 0); });
        // The text breaks off before the line number, so the source can move without upsetting the
        // test. The leading newline is part of what is expected.
        EXPECT_NE(err.find("\nsrc/particles.cpp, PARTICLE_spawn(), line "), std::string::npos) << err;
        EXPECT_NE(err.find("\033[31mcalled with invalid value " + std::to_string(kind) + " :o( \033[0m"),
                  std::string::npos)
            << err;
        // Adds up all three pools, because a bad kind might end up in any of them.
        EXPECT_EQ(alive(PARTICLE_CONFETTI) + alive(PARTICLE_HEART) + alive(PARTICLE_SPARK), 0);
    }
}

struct MotionCase {
    const char *name;
    int kind;
    float xv, yv;
    int life;
    // after one tick
    float x1, y1, xv1, yv1;
    int life1;
};

class MotionTest : public ParticlesTest, public ::testing::WithParamInterface<MotionCase> {};

// Hearts and sparks keep 0.9675 of their velocity and lose 2 life; confetti gains 0.025 downward
// and loses 4. Position uses the new velocity: a heart at x = 100 with xv = 2 slows to 1.935 and
// lands on 101.935, where the old velocity would give 102.
TEST_P(MotionTest, OneTickAgesAndMovesWithTheNewVelocity) {
    const MotionCase c = GetParam();
    PARTICLE_spawn(100, 200, c.xv, c.yv, c.kind, c.life, 2);
    PARTICLE_tick();
    const prtcl_particle *p = nullptr;
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i)
        if (pool(c.kind)[i].life != 0)
            p = &pool(c.kind)[i];
    // Guards the reads below, which would go through a null pointer if nothing had been spawned.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->life, c.life1);
    EXPECT_FLOAT_EQ(p->xv, c.xv1);
    EXPECT_FLOAT_EQ(p->yv, c.yv1);
    EXPECT_FLOAT_EQ(p->x, c.x1);
    EXPECT_FLOAT_EQ(p->y, c.y1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MotionTest,
    ::testing::Values(MotionCase{"HeartSlows", PARTICLE_HEART, 2, -4, 200, 101.935f, 196.13f, 1.935f, -3.87f, 198},
                      MotionCase{"SparkSlows", PARTICLE_SPARK, -1, 1, 254, 99.0325f, 200.9675f, -0.9675f, 0.9675f, 252},
                      MotionCase{"ConfettiFalls", PARTICLE_CONFETTI, 1, 0, 100, 101, 200.025f, 1, 0.025f, 96}),
    CaseName());

TEST_F(ParticlesTest, SparkOfLife254LastsOneHundredTwentySevenTicks) {
    PARTICLE_spawn(0, 0, 0, 0, PARTICLE_SPARK, 254, 0);
    // A spark loses 2 life a tick: before tick 127 it has 254 - 252 = 2 left and still counts as
    // alive, and that tick brings it to 0.
    for (int tick = 1; tick <= 127; ++tick) {
        ASSERT_EQ(alive(PARTICLE_SPARK), 1) << "before tick " << tick;
        PARTICLE_tick();
    }
    EXPECT_EQ(alive(PARTICLE_SPARK), 0);
    // A dead record is left alone by the tick.
    float x = 0;
    for (const prtcl_particle &p : prtcl_spark_pool)
        if (p.life == 0 && p.xv == 0)
            x = p.x;
    PARTICLE_tick();
    EXPECT_EQ(x, 0);
}

TEST_F(ParticlesTest, DrawAddsHeartsAndSparksByTheirLife) {
    GLuint white = 0;
    {
        // solid_texture writes its TGA into the current folder, so the scratch folder has to exist
        // around the call.
        ScratchDir dir;
        white = solid_texture(32, 32, 255, 255, 255);
    }
    // Pictures 1 and 4 are the ones the two spawns below ask for. White art makes each pixel
    // depend on life alone.
    const TextureSwap heart(prtcl_heart_gfx[1], white), spark(prtcl_spark_gfx[4], white);
    PARTICLE_spawn(100, 100, 0, 0, PARTICLE_HEART, 100, 1);
    PARTICLE_spawn(110, 110, 0, 0, PARTICLE_SPARK, 60, 4); // overlaps the heart
    PARTICLE_spawn(300, 300, 0, 0, PARTICLE_CONFETTI, 200, 0);
    begin_frame();
    PARTICLE_draw();
    // Source factor source colour: a grey level L adds L * L / 255.
    EXPECT_TRUE(near_colour(pixel_at(103, 103), {39, 39, 39}, 2));
    EXPECT_TRUE(near_colour(pixel_at(120, 120), {39 + 14, 39 + 14, 39 + 14}, 3)); // added, not covered
    EXPECT_TRUE(near_colour(pixel_at(145, 145), {14, 14, 14}, 2));                // the spark is 38 wide
    EXPECT_TRUE(near_colour(pixel_at(137, 103), {0, 0, 0}, 0));                   // the heart is 36 wide
    EXPECT_TRUE(near_colour(pixel_at(310, 310), {0, 0, 0}, 0));                   // confetti is not drawn
    glDeleteTextures(1, &white);
}

// A copy of a texture under a new name, with its filter and wrap: a glow
// whose picture was swapped for it is drawn as its whole square.
GLuint copy_of(GLuint texture) {
    GLint w = 0, h = 0, min_filter = 0, mag_filter = 0, wrap_s = 0, wrap_t = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
    std::vector<unsigned char> texels(size_t(w) * size_t(h) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    GLuint copy = 0;
    glGenTextures(1, &copy);
    glBindTexture(GL_TEXTURE_2D, copy);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap_s);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap_t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    COMMON_bind_texture(0); // the game's record of the bound texture stays true
    return copy;
}

// Pixels drawn by one glow of the kind at the level, over a dim blue, and the
// frame it leaves.
struct DrawnGlow {
    unsigned fragments;
    std::vector<Rgb> frame;
};

DrawnGlow draw_one_glow(int kind, int level) {
    PARTICLE_init();
    PARTICLE_spawn(300.37f, 200.71f, 0, 0, kind, level + 2, 2); // a tick takes two off its life
    PARTICLE_tick();
    begin_frame();
    fill_screen({30, 50, 90});
    glBeginQueryARB(GL_SAMPLES_PASSED_ARB, 1);
    PARTICLE_draw();
    COMMON_flush_sprites();
    glEndQueryARB(GL_SAMPLES_PASSED_ARB);
    DrawnGlow drawn{0, {}};
    glGetQueryObjectuivARB(1, GL_QUERY_RESULT_ARB, &drawn.fragments);
    drawn.frame = frame_pixels();
    return drawn;
}

// A fading glow draws only the part of its picture that still adds light:
// the same screen as its whole square (a rounding step apart at most, as the
// filter samples points a rounding error apart), from fewer pixels once it is
// no brighter than half, and from none once nothing of it shows.
TEST_F(ParticlesTest, FadingGlowsDrawOnlyThePartThatShows) {
    ASSERT_TRUE(allegro_gl_extensions_GL.ARB_occlusion_query);
    struct Case {
        int kind;
        GLuint *pictures;
    };
    for (const Case &c : {Case{PARTICLE_HEART, prtcl_heart_gfx}, Case{PARTICLE_SPARK, prtcl_spark_gfx}}) {
        for (int level : {254, 180, 128, 127, 90, 40, 12, 5}) {
            SCOPED_TRACE("kind " + std::to_string(c.kind) + ", level " + std::to_string(level));
            const DrawnGlow part = draw_one_glow(c.kind, level);
            DrawnGlow whole{0, {}};
            {
                const TextureSwap swap(c.pictures[2], copy_of(c.pictures[2]));
                whole = draw_one_glow(c.kind, level);
                glDeleteTextures(1, &c.pictures[2]);
            }
            EXPECT_LE(largest_difference(part.frame, whole.frame), 1);
            EXPECT_GE(whole.fragments, 36u * 36u);
            if (level > 127)
                EXPECT_EQ(part.fragments, whole.fragments);
            else if (level > 5)
                EXPECT_LT(part.fragments, whole.fragments * 3 / 4);
            else
                EXPECT_EQ(part.fragments, 0u);
        }
    }
}

// On a full screen wide enough that a heart (36 units) shows 22.6 pixels
// across, its picture falls between two levels and keeps its mipmaps, whose
// smaller levels reach further than the part measured: drawn whole.
TEST_F(ParticlesTest, AGlowKeptWithItsMipmapsIsDrawnWhole) {
    const float saved = common_effective_display_width;
    PARTICLE_unload();
    common_effective_display_width = 1272;
    PARTICLE_load();
    common_effective_display_width = saved;
    COMMON_bind_texture(prtcl_heart_gfx[2]);
    GLint min_filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    const DrawnGlow faint = draw_one_glow(PARTICLE_HEART, 40);
    PARTICLE_unload();
    PARTICLE_load();
    EXPECT_TRUE(min_filter != GL_LINEAR && min_filter != GL_NEAREST) << "the heart kept no mipmaps";
    EXPECT_GE(faint.fragments, 36u * 36u);
}

TEST_F(ParticlesTest, ImageBeyondTheSixPicturesIsHeldToTheFirst) {
    // Both bad numbers become picture 0, not the nearest valid one: 127 does not turn into 5.
    PARTICLE_spawn(0, 0, 0, 0, PARTICLE_HEART, 10, 127);
    PARTICLE_spawn(0, 0, 0, 0, PARTICLE_SPARK, 10, -1);
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i) {
        if (prtcl_heart_pool[i].life > 0) {
            EXPECT_EQ(prtcl_heart_pool[i].image, 0);
        }
        if (prtcl_spark_pool[i].life > 0) {
            EXPECT_EQ(prtcl_spark_pool[i].image, 0);
        }
    }
    begin_frame();
    PARTICLE_draw(); // draws from the six pictures only
}

TEST_F(ParticlesTest, BurstFromTheBoardOutlivesTheChangeToTheMenu) {
    // Runs inside the capture to keep whatever loading prints out of the test output.
    capture_stderr([] { puzgrid_load_assets(); });
    clear_board();
    RNDRULE_wire_board(); // the board's removals burst into particles, as in a round
    lay(3, 3, {"222"});
    puzgrid_check_for_matches();
    // Later counts build on exactly three removed gems: 15 hearts and 9 sparks are 5 and 3 for
    // each gem.
    ASSERT_EQ(puzgrid_remove_matched_gems(), 3);
    puzgrid_unload_assets();
    const int hearts = alive(PARTICLE_HEART), sparks = alive(PARTICLE_SPARK);
    EXPECT_EQ(hearts, 15);
    EXPECT_EQ(sparks, 9);
    // Keeps dead slots too, so that index i still means the same slot in the comparison after the
    // menu tick.
    std::vector<int> lives;
    for (const prtcl_particle &p : prtcl_heart_pool)
        lives.push_back(p.life);
    // As the main loop does when gameplay hands over to the menu.
    MAINMENU_load();
    MAINMENU_init();
    MAINMENU_tick();
    EXPECT_EQ(alive(PARTICLE_HEART), hearts);
    EXPECT_EQ(alive(PARTICLE_SPARK), sparks);
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i)
        if (lives[size_t(i)] > 0) {
            // A drop of exactly 2 shows that one menu tick ages the particles once, neither
            // skipping nor doubling it.
            EXPECT_EQ(prtcl_heart_pool[i].life, lives[size_t(i)] - 2);
        }
    begin_frame();
    MAINMENU_draw();
    MAINMENU_unload();
}

TEST_F(ParticlesTest, BenchmarkFullPoolsTickAndDraw) {
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i) {
        // A life of 250 outlasts the run: 30 ticks take 60 from hearts and sparks and 120 from
        // confetti, so the pools stay full for every measured frame.
        prtcl_heart_pool[i] = prtcl_particle{float(i % 700), float(i % 500), 0.5f, -0.5f, 250, i % 6};
        prtcl_spark_pool[i] = prtcl_particle{float(i % 600), float(i % 400), -0.5f, 0.5f, 250, i % 6};
        prtcl_confetti_pool[i] = prtcl_particle{0, 0, 0, 0, 250, 0};
    }
    const int kFrames = 30;
    double tick_us = 0, draw_us = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        const auto t0 = std::chrono::steady_clock::now();
        PARTICLE_tick();
        const auto t1 = std::chrono::steady_clock::now();
        begin_frame();
        PARTICLE_draw();
        // GL may only queue the draw calls; waiting here puts the rendering itself inside the
        // measured time.
        glFinish();
        const auto t2 = std::chrono::steady_clock::now();
        tick_us += double(std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count());
        draw_us += double(std::chrono::duration_cast<std::chrono::microseconds>(t2 - t1).count());
    }
    std::printf("3 x 1024 particles: tick %.0f us, draw of 2048 glowing sprites %.1f ms a frame\n", tick_us / kFrames,
                draw_us / kFrames / 1000.0);
    // The timings are only printed. The one check is that the load stayed complete.
    EXPECT_EQ(alive(PARTICLE_HEART), PARTICLE_POOL_SIZE);
}
