// announcements_test.cpp -- time-lost, combo and bonus pictures: kinds, pools,
// the hidden bonus delay, spark bursts and additive drawing.
#include "harness.h"
#include "pixels.h"
#include "textures.h"

#include "announcements.h"
#include "particles.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// A zeroed record counts as free: only a timer above zero marks a picture as live. The array
// reference lets N follow each pool's own size.
template <size_t N> int live(const ancmt_record (&pool)[N]) {
    int n = 0;
    for (const ancmt_record &r : pool)
        n += r.timer > 0;
    return n;
}

int live_sparks() { return live_particles(prtcl_spark_pool); }

// Takes the highest timer, and the later slot on a tie, so it finds the last spawn only among
// kinds that start at the same timer. With a square at 120 and a two-colours bonus spawned after
// it at 90, it returns the square. Null when the pool has no live record.
template <size_t N> const ancmt_record *newest(const ancmt_record (&pool)[N]) {
    const ancmt_record *best = nullptr;
    for (const ancmt_record &r : pool)
        if (r.timer > 0 && (!best || r.timer >= best->timer))
            best = &r;
    return best;
}

class AnnouncementsTest : public ParticleArtTest {
  protected:
    // The pools are globals that outlive a test, so a record left by the test before would be
    // counted by live() and could be picked by newest().
    void SetUp() override {
        std::memset(ancmt_time_lost_pool, 0, sizeof ancmt_time_lost_pool);
        std::memset(ancmt_combo_pool, 0, sizeof ancmt_combo_pool);
        std::memset(ancmt_special_pool, 0, sizeof ancmt_special_pool);
        PARTICLE_init();
    }
    bool nothing_live() const {
        return live(ancmt_time_lost_pool) == 0 && live(ancmt_combo_pool) == 0 && live(ancmt_special_pool) == 0 &&
               live_sparks() == 0;
    }
};

// The value field records which time-lost picture it is, not the number passed in: 99 with the
// first kind gives 0, and 0 with the other kind gives a non-zero value. The x bounds allow 40
// positions, 617 to 656.
TEST_F(AnnouncementsTest, TimeLostKindsStartLowOnTheRight) {
    ANCMT_spawn(ANCMT_TIME_LOST_ONE, 99);
    const ancmt_record *one = newest(ancmt_time_lost_pool);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->value, 0);
    EXPECT_EQ(one->y, 512);
    EXPECT_EQ(one->timer, 30);
    EXPECT_GE(one->x, 617);
    EXPECT_LE(one->x, 656);

    ANCMT_spawn(ANCMT_TIME_LOST_FOUR, 0);
    EXPECT_EQ(live(ancmt_time_lost_pool), 2);
    int four = 0;
    for (const ancmt_record &r : ancmt_time_lost_pool)
        four += r.timer > 0 && r.value != 0;
    EXPECT_EQ(four, 1);
    EXPECT_EQ(live_sparks(), 0) << "time-lost pictures have no burst";
}

// Lengths 0 and 1 must leave neither a record nor a spark, which is why nothing_live() looks at
// the spark pool as well as the three picture pools.
TEST_F(AnnouncementsTest, ComboOfOneShowsNothing) {
    ANCMT_spawn(ANCMT_COMBO, 1);
    ANCMT_spawn(ANCMT_COMBO, 0);
    EXPECT_TRUE(nothing_live());
}

struct ComboCase {
    // The burst has 16 sparks plus 8 for each step of the shown length: 2 gives 32, 3 gives 40, 5
    // gives 56. A length of 7 shows the picture for 5 and gets its 56 sparks.
    int length, shown, sparks;
};

class AnnouncementsComboTest : public AnnouncementsTest, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(AnnouncementsComboTest, ComboShowsItsPictureWithABurst) {
    ANCMT_spawn(ANCMT_COMBO, GetParam().length);
    const ancmt_record *r = newest(ancmt_combo_pool);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->value, GetParam().shown);
    EXPECT_EQ(r->y, 480);
    EXPECT_EQ(r->timer, 75);
    EXPECT_GE(r->x, 496);
    EXPECT_LE(r->x, 535);
    EXPECT_EQ(live_sparks(), GetParam().sparks);
    // Each spark starts on the picture's top edge, somewhere along its width of 180, with its full
    // life of 224, as no tick has passed since the spawn.
    for (const prtcl_particle &p : prtcl_spark_pool) {
        if (p.life <= 0)
            continue;
        EXPECT_EQ(p.life, 224);
        EXPECT_FLOAT_EQ(p.y, 480);
        EXPECT_GE(p.x, float(r->x));
        EXPECT_LT(p.x, float(r->x + 180));
        EXPECT_GE(p.xv, -3.5f);
        EXPECT_LE(p.xv, 4.25f);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, AnnouncementsComboTest,
                         ::testing::Values(ComboCase{2, 2, 32}, ComboCase{3, 3, 40}, ComboCase{5, 5, 56},
                                           ComboCase{7, 5, 56}));

TEST_F(AnnouncementsTest, UnknownKindsShowNothing) {
    // The second argument, 3, would be a valid combo length, so it is the kind alone that has to
    // be turned away.
    for (int kind : {0, 8, -1, 1000})
        ANCMT_spawn(kind, 3);
    EXPECT_TRUE(nothing_live());
}

struct SpecialCase {
    // The timer is the hidden delay plus 75 visible ticks: 15 + 75 = 90, 30 + 75 = 105, 45 + 75 =
    // 120. A change to one number needs the other changed with it.
    int kind, timer, hidden_ticks;
};

class AnnouncementsSpecialTest : public AnnouncementsTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(AnnouncementsSpecialTest, BonusStaysHiddenThenShowsWithTwelveSparks) {
    const SpecialCase &c = GetParam();
    GLuint *slot = c.kind == ANCMT_TWO_COLOURS      ? &ancmt_2cols_gfx
                   : c.kind == ANCMT_TWO_DIRECTIONS ? &ancmt_2dirs_gfx
                   : c.kind == ANCMT_SQUARE         ? &ancmt_square_gfx
                                                    : &ancmt_4ormore_gfx;
    StandInTextures stand_ins; // put back even when an assertion ends the test early
    stand_ins.put(*slot, solid_texture(255, 255, 255));

    ANCMT_spawn(c.kind, 0);
    const ancmt_record *r = newest(ancmt_special_pool);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->timer, c.timer);
    // The middle of a 180 x 90 picture at its starting height. The probe stays put while the
    // record moves, which works because the picture rises by a single unit before the last draw.
    const int x = r->x + 90, y = 480 + 45;
    // Each round draws first and ticks afterwards. For a timer of 90 the hidden draws happen at 90
    // down to 76, and the last tick brings it to 75, the first visible value.
    for (int t = 0; t < c.hidden_ticks; ++t) {
        begin_frame();
        ANCMT_draw();
        ASSERT_TRUE(near_colour(pixel_at(x, y), {0, 0, 0})) << "hidden at tick " << t;
        ASSERT_EQ(live_sparks(), 0);
        EXPECT_EQ(r->y, 480) << "a hidden picture does not rise";
        ANCMT_tick();
    }
    begin_frame();
    ANCMT_draw();
    EXPECT_TRUE(near_colour(pixel_at(x, y), {255, 255, 255}));
    EXPECT_EQ(live_sparks(), 12);
    // The first tick after the picture appears leaves it at 480 and the second lifts it to 479.
    // The pointer r still refers to the same pool slot, so it follows the record through the
    // ticks.
    ANCMT_tick();
    EXPECT_EQ(r->y, 480) << "stands for its first two visible frames";
    ANCMT_tick();
    EXPECT_EQ(r->y, 479);
    begin_frame();
    ANCMT_draw();
    EXPECT_EQ(live_sparks(), 12) << "the burst comes once";
}

INSTANTIATE_TEST_SUITE_P(Kinds, AnnouncementsSpecialTest,
                         ::testing::Values(SpecialCase{ANCMT_TWO_COLOURS, 90, 15},
                                           SpecialCase{ANCMT_TWO_DIRECTIONS, 105, 30},
                                           SpecialCase{ANCMT_SQUARE, 120, 45},
                                           SpecialCase{ANCMT_FOUR_OR_MORE, 120, 45}));

// The pool holds eight records. The oldest one here also has the highest timer, 120 against 90, so
// a replacement that picked the record nearest its end would take a two-colours picture and fail
// the test.
TEST_F(AnnouncementsTest, NinthBonusReplacesTheOldest) {
    ANCMT_spawn(ANCMT_SQUARE, 0); // the oldest: timer 120
    for (int i = 0; i < 7; ++i)
        ANCMT_spawn(ANCMT_TWO_COLOURS, 0);
    EXPECT_EQ(live(ancmt_special_pool), 8);
    int oldest = -1;
    // The slot is looked up by its value, so the test does not depend on where the pool puts its
    // first record.
    for (int i = 0; i < ANCMT_SPECIAL_RECORDS; ++i)
        if (ancmt_special_pool[i].value == ANCMT_SQUARE)
            oldest = i;
    ASSERT_GE(oldest, 0);
    ANCMT_spawn(ANCMT_TWO_DIRECTIONS, 0);
    EXPECT_EQ(live(ancmt_special_pool), 8);
    EXPECT_EQ(ancmt_special_pool[oldest].value, ANCMT_TWO_DIRECTIONS);
    EXPECT_EQ(ancmt_special_pool[oldest].timer, 105);
}

TEST_F(AnnouncementsTest, TimeLostPoolWrapsAfterSixtyFour) {
    for (int i = 0; i < 64; ++i)
        ANCMT_spawn(ANCMT_TIME_LOST_ONE, 0);
    // One tick takes the 64 old records from 30 to 29, so a timer of 30 afterwards marks the new
    // record alone.
    ANCMT_tick();
    EXPECT_EQ(live(ancmt_time_lost_pool), 64);
    ANCMT_spawn(ANCMT_TIME_LOST_FOUR, 0);
    int fresh = 0;
    for (const ancmt_record &r : ancmt_time_lost_pool)
        fresh += r.timer == 30 && r.value != 0;
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(live(ancmt_time_lost_pool), 64);
}

// Pictures in these two pools rise one unit a tick from the start. After 29 ticks the time-lost
// picture is at 512 - 29 = 483 with one tick left; after 30 + 44 = 74 ticks the combo is at 480 -
// 74 = 406, and its 75th tick ends it.
TEST_F(AnnouncementsTest, PicturesRiseAndExpire) {
    ANCMT_spawn(ANCMT_TIME_LOST_ONE, 0);
    ANCMT_spawn(ANCMT_COMBO, 2);
    for (int i = 0; i < 29; ++i)
        ANCMT_tick();
    EXPECT_EQ(newest(ancmt_time_lost_pool)->y, 483);
    ANCMT_tick();
    EXPECT_EQ(live(ancmt_time_lost_pool), 0);
    for (int i = 0; i < 44; ++i)
        ANCMT_tick();
    EXPECT_EQ(newest(ancmt_combo_pool)->y, 406);
    ANCMT_tick();
    EXPECT_EQ(live(ancmt_combo_pool), 0);
}

TEST_F(AnnouncementsTest, PicturesAddToWhatIsBelowAndFade) {
    StandInTextures stand_ins;
    stand_ins.put(ancmt_minus_time_gfx, solid_texture(0, 0, 255));
    stand_ins.put(ancmt_minus_four_gfx, solid_texture(255, 0, 0));
    // Records are written straight into the pool because a spawn picks a random x, while the pixel
    // checks below need fixed places. The fields are x, y, timer and value; a timer of 15 out of
    // 30 is the half-faded case.
    ancmt_time_lost_pool[3] = {100, 100, 30, 5}; // any non-zero variant is four tenths
    ancmt_time_lost_pool[4] = {300, 100, 15, 0};

    // The green field is drawn with blending and texturing off so that it lands as exactly 0, 128,
    // 0. Texturing is switched on again for the pictures, but blending is left to ANCMT_draw().
    begin_frame();
    glDisable(GL_BLEND);
    glColor3ub(0, 128, 0);
    glDisable(GL_TEXTURE_2D);
    const GLfloat under[] = {90, 90, 0, 500, 90, 0, 500, 200, 0, 90, 200, 0};
    glVertexPointer(3, GL_FLOAT, 0, under);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glEnable(GL_TEXTURE_2D);
    ANCMT_draw();
    // The backing panel (three quarters black, fading with the picture) dims
    // the green to a quarter; the red is added on top.
    EXPECT_TRUE(near_colour(pixel_at(150, 130), {255, 32, 0})) << "red added to the dimmed green below";
    // Time-lost pictures add their own colour: half grey adds a half, over a panel of 3/8.
    EXPECT_TRUE(near_colour(pixel_at(350, 130), {0, 80, 128})) << "half-faded blue over green";
    // The second picture is 128 wide and starts at 300, so it ends at 428, and x = 460 lies on the
    // bare green, which reaches to 500.
    EXPECT_TRUE(near_colour(pixel_at(460, 130), {0, 128, 0})) << "no panel beside the pictures";
}

// Readability of the real pictures over what can lie below them: the dark blue
// of the board and the sky, and a field of bright sparkles.
struct ContrastCase {
    const char *name;
    int kind;
    Rgb below;
    int age;      // ticks since the picture became visible
    double least; // the lowest contrast ratio accepted
};

class AnnouncementsContrastTest : public AnnouncementsTest, public ::testing::WithParamInterface<ContrastCase> {
  protected:
    void SetUp() override {
        // The pools are cleared first, then the real pictures are loaded, since contrast can only
        // be judged on them and not on solid colours.
        AnnouncementsTest::SetUp();
        ANCMT_load();
    }
    void TearDown() override { ANCMT_unload(); }
};

TEST_P(AnnouncementsContrastTest, PictureStandsOutFromWhatIsBelow) {
    const ContrastCase &c = GetParam();
    // The 2 selects the combo picture for a length of two.
    ANCMT_spawn(c.kind, 2);
    const ancmt_record *r = newest(ancmt_time_lost_pool);
    int w = 128, h = 64, hidden = 0;
    if (c.kind == ANCMT_COMBO) {
        r = newest(ancmt_combo_pool);
        w = 180, h = 90;
    } else if (c.kind >= ANCMT_TWO_COLOURS) {
        r = newest(ancmt_special_pool);
        w = 180, h = 90;
        // Skips the hidden delay so that age counts from the first visible tick: a square starts
        // at 120, which gives 120 - 75 = 45 ticks to wait.
        hidden = r->timer - 75;
    }
    for (int i = 0; i < hidden + c.age; ++i)
        ANCMT_tick();
    // Read after the ticks, because the picture has risen by then and the measured rectangle must
    // follow it.
    const int x = r->x, y = r->y;
    begin_frame();
    ANCMT_draw();
    // No tick passes between the two draws, so the picture has the same place and brightness in
    // both frames and only the colour below it differs.
    const std::vector<Rgb> alone = frame_pixels();
    begin_frame();
    fill_screen(c.below);
    ANCMT_draw();
    const double contrast = ink_contrast(alone, frame_pixels(), {x, y, std::min(x + w, 800), y + h});
    EXPECT_GE(contrast, c.least) << c.name;
}

const Rgb kNavy{20, 28, 90}, kSparkles{190, 180, 210};

INSTANTIATE_TEST_SUITE_P(Pictures, AnnouncementsContrastTest,
                         ::testing::Values(ContrastCase{"MinusFourOnNavy", ANCMT_TIME_LOST_FOUR, kNavy, 0, 4.5},
                                           ContrastCase{"MinusFourOnNavyHalfFaded", ANCMT_TIME_LOST_FOUR, kNavy, 15,
                                                        3.0},
                                           ContrastCase{"MinusOneOnSparkles", ANCMT_TIME_LOST_ONE, kSparkles, 0, 3.0},
                                           ContrastCase{"ComboTwoOnSparkles", ANCMT_COMBO, kSparkles, 0, 3.0},
                                           ContrastCase{"ComboTwoOnSparklesLater", ANCMT_COMBO, kSparkles, 15, 3.0},
                                           ContrastCase{"ComboTwoOnNavy", ANCMT_COMBO, kNavy, 0, 4.5},
                                           ContrastCase{"SquareOnSparkles", ANCMT_SQUARE, kSparkles, 0, 3.0}),
                         CaseName());

// A combo and bonus pictures started by one match check (the gameplay's order:
// two colours, square, then the combo) show at once for a while; each tick,
// no two shown pictures overlap while both are brighter than a fifth.
struct Shown {
    int x, y, timer;
};

std::vector<Shown> shown_pictures() {
    std::vector<Shown> out;
    for (const ancmt_record &r : ancmt_combo_pool)
        if (r.timer > 0)
            out.push_back({r.x, r.y, r.timer});
    // A bonus above 75 is still hidden and covers nothing, so it is left out. A combo starts at 75
    // and is visible from its spawn.
    for (const ancmt_record &r : ancmt_special_pool)
        if (r.timer > 0 && r.timer <= 75)
            out.push_back({r.x, r.y, r.timer});
    return out;
}

// The combo is spawned last but shows first, since the bonuses wait 15 and 45 ticks. It therefore
// has to keep the height of 480 while the others make room for it.
TEST_F(AnnouncementsTest, PicturesOfOneCheckDoNotCoverEachOther) {
    for (int check = 0; check < 50; ++check) { // the x of each picture is random
        std::memset(ancmt_combo_pool, 0, sizeof ancmt_combo_pool);
        std::memset(ancmt_special_pool, 0, sizeof ancmt_special_pool);
        ANCMT_spawn(ANCMT_TWO_COLOURS, 0);
        ANCMT_spawn(ANCMT_SQUARE, 0);
        ANCMT_spawn(ANCMT_FOUR_OR_MORE, 0);
        ANCMT_spawn(ANCMT_COMBO, 3);
        ASSERT_EQ(newest(ancmt_combo_pool)->y, 480) << "the first picture shown keeps its usual place";
        // 120 ticks cover the longest timer, so each picture is followed until it is gone.
        for (int tick = 0; tick < 120; ++tick) {
            const std::vector<Shown> now = shown_pictures();
            for (size_t i = 0; i < now.size(); ++i)
                for (size_t j = i + 1; j < now.size(); ++j) {
                    if (now[i].timer <= 15 || now[j].timer <= 15)
                        continue; // the last quarter second, under a fifth of full brightness
                    // Both are 180 x 90 rectangles. Being clear along one axis is enough, and
                    // edges that touch count as apart: tops at 390 and 480 pass.
                    const bool apart = now[i].y + 90 <= now[j].y || now[j].y + 90 <= now[i].y ||
                                       now[i].x + 180 <= now[j].x || now[j].x + 180 <= now[i].x;
                    ASSERT_TRUE(apart) << "tick " << tick << ": tops " << now[i].y << " and " << now[j].y;
                }
            for (const Shown &p : now)
                ASSERT_GE(p.y, 0) << "on the screen";
            ANCMT_tick();
        }
    }
}

// Drawn: the combo picture in red and the two-colours bonus in blue, added to
// black: where they covered each other the screen would turn magenta.
TEST_F(AnnouncementsTest, ComboAndBonusOfOneCheckReadApart) {
    StandInTextures stand_ins;
    stand_ins.put(ancmt_combo_gfx[0], solid_texture(255, 0, 0));
    stand_ins.put(ancmt_2cols_gfx, solid_texture(0, 0, 255));
    ANCMT_spawn(ANCMT_TWO_COLOURS, 0);
    ANCMT_spawn(ANCMT_COMBO, 2);
    // After 16 ticks the bonus timer is 90 - 16 = 74 and the combo's is 75 - 16 = 59, so both are
    // visible and still bright.
    for (int i = 0; i < 16; ++i) // the bonus shows from tick 15
        ANCMT_tick();
    begin_frame();
    ANCMT_draw();
    int red = 0, blue = 0, both = 0;
    for (const Rgb &p : frame_pixels()) {
        // A channel above 20 counts as lit. A full picture covers 180 * 90 = 16200 pixels, and the
        // checks below ask for more than 14400 of each colour.
        red += p.r > 20 && p.b <= 20;
        blue += p.b > 20 && p.r <= 20;
        both += p.r > 20 && p.b > 20;
    }
    EXPECT_GT(red, 180 * 80) << "the combo picture shows";
    EXPECT_GT(blue, 180 * 80) << "the bonus picture shows";
    EXPECT_EQ(both, 0) << "neither lies on the other";
}

TEST_F(AnnouncementsTest, WideScreenMovesComboPicturesRight) {
    const ScopedScreenWidth wide(960);
    // The starting values lie outside the possible range, so the first live record replaces both.
    int lo = 10000, hi = -1;
    // Enough spawns that each end of the 40-wide spread is met (200 missed
    // one end about once in 80 runs).
    for (int i = 0; i < 2000; ++i) {
        // No tick runs in this loop, so once the pool is full each new spawn overwrites an older
        // record and the scan sees its x in that same round.
        ANCMT_spawn(ANCMT_SQUARE, 0);
        for (const ancmt_record &r : ancmt_special_pool) {
            if (r.timer <= 0)
                continue;
            lo = std::min(lo, r.x);
            hi = std::max(hi, r.x);
        }
    }
    EXPECT_EQ(lo, 639);
    EXPECT_EQ(hi, 678);
}

TEST_F(AnnouncementsTest, MissingTimeLostPicturesAreReportedTwice) {
    // The loader's relative paths find no pictures from here, so both files are reported missing,
    // by ANCMT_load_time_lost() and by COMMON_load_texture().
    ScratchDir empty;
    const std::string err = capture_stderr([] { ANCMT_load_time_lost(); });
    EXPECT_NE(err.find("\033[31msrc/announcements.cpp, ANCMT_load_time_lost(), line "), std::string::npos) << err;
    EXPECT_NE(err.find("missing image: ./gfx/announcement/minus_one.pcx"), std::string::npos) << err;
    EXPECT_NE(err.find("missing image: ./gfx/announcement/minus_four.pcx"), std::string::npos) << err;
    EXPECT_NE(err.find("COMMON_load_texture()"), std::string::npos) << "the loader reports it as well";
    // A failed load must still leave a non-zero texture name, so the picture has something to draw
    // with.
    EXPECT_NE(ancmt_minus_time_gfx, 0u);
    ANCMT_unload_time_lost();
}

TEST_F(AnnouncementsTest, GeneratedPicturesLoadWithoutReports) {
    const std::string err = capture_stderr([] { ANCMT_load(); });
    EXPECT_EQ(err, "");
    ANCMT_unload();
}

} // namespace
