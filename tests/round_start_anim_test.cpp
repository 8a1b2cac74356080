// round_start_anim_test.cpp -- the countdown: stage timing, chimes, the heart
// burst, the falling pictures and captions, and missing sounds.
#include "harness.h"
#include "pixels.h"
#include "textures.h"

#include "particles.h"
#include "round_start_anim.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstring>
#include <string>

namespace {

// A silent sample that plays for a very long time, so every start of it is
// still sounding when the test counts the voices.
SAMPLE *long_sample() {
    // Eight-bit mono at 1 Hz, so the 4000 samples last 4000 seconds. The data is unsigned, which
    // makes 128 the silent level.
    SAMPLE *s = create_sample(8, 0, 1, 4000);
    std::memset(s->data, 128, 4000);
    return s;
}

const int kVirtualVoices = 256; // Allegro's voice numbers

// Counts voices and not samples: a sample started three times without a stop holds three voices,
// and voice_check gives the same pointer for each of them.
int voices_playing(SAMPLE *s) {
    int n = 0;
    for (int v = 0; v < kVirtualVoices; ++v)
        n += voice_check(v) == s;
    return n;
}

int live_hearts() { return live_particles(prtcl_heart_pool); }

// Loads the countdown's assets and sets up the particles anew for each test, so heart counts start
// from zero and a chime or texture replaced in one test does not reach the next.
class RoundStartTest : public ParticleArtTest {
  protected:
    void SetUp() override {
        RNDSTRT_load_assets();
        PARTICLE_init();
    }
    void TearDown() override { RNDSTRT_unload_assets(); }
};

TEST_F(RoundStartTest, LoadLeavesACountdownThatHasNotStarted) {
    EXPECT_EQ(rndstrt_tick_count, 0);
    EXPECT_EQ(rndstrt_curr_anim_pos, 0);
    EXPECT_EQ(RNDSTRT_done, 0);
}

// Walks the whole countdown a tick at a time: four stages of 60 ticks, three ready and one go,
// then one more tick that sets the done flag, 241 in all.
TEST_F(RoundStartTest, StagesChimeAndGoBurstsOnce) {
    ASSERT_NE(digi_driver, nullptr);
    SAMPLE *ready = long_sample(), *go = long_sample();
    // The swap has to come before the first tick, because tick 1 already starts the ready chime.
    // It lasts to the end of the test, so the loaded chimes are back in place when TearDown
    // unloads them.
    const ScopedSwap<SAMPLE *> ready_chime(rndstrt_ready_chime, ready), go_chime(rndstrt_go_chime, go);

    RNDSTRT_reset();
    for (int n = 1; n <= 241; ++n) {
        RNDSTRT_tick();
        // A chime starts on the first tick of its stage, so the count steps up at ticks 1, 61 and
        // 121: still 1 after tick 60, 2 after tick 61. Earlier voices go on sounding, so a chime
        // started twice in a stage would show as one too many.
        const int readies = n >= 121 ? 3 : n >= 61 ? 2 : 1;
        ASSERT_EQ(voices_playing(ready), readies) << "after tick " << n;
        ASSERT_EQ(voices_playing(go), n >= 181 ? 1 : 0) << "after tick " << n;
        // The hearts burst halfway through the go stage: 180 + 30 = 210. The count must then hold
        // at 32, which rules out a second burst.
        ASSERT_EQ(live_hearts(), n >= 210 ? 32 : 0) << "after tick " << n;
        ASSERT_EQ(RNDSTRT_done, n == 241 ? -1 : 0) << "after tick " << n;
        ASSERT_EQ(rndstrt_tick_count, n);
        // The position runs within the stage and is back at 0 on ticks 60, 120, 180 and 240.
        ASSERT_EQ(rndstrt_curr_anim_pos, n % 60) << "after tick " << n;
    }
    // Looked at 31 ticks after the burst. The hearts are still at their starting height, since the
    // countdown's tick does not move particles. Their x range, 208 up to but not including 592, is
    // the width of the 384-unit picture centred on 400.
    for (const prtcl_particle &p : prtcl_heart_pool) {
        if (p.life <= 0)
            continue;
        EXPECT_FLOAT_EQ(p.y, 300);
        EXPECT_GE(p.x, 400 - 192);
        EXPECT_LT(p.x, 400 + 192);
        EXPECT_GE(p.life, 191);
        EXPECT_LE(p.life, 254);
        EXPECT_LE(p.xv, 5.21f); // 13 x 0.4
        EXPECT_GE(p.xv, -5.21f);
    }
    // Ticks after the end must change nothing: no count, no new chime, no second burst.
    for (int i = 0; i < 100; ++i)
        RNDSTRT_tick();
    EXPECT_EQ(rndstrt_tick_count, 241) << "nothing moves once done";
    EXPECT_EQ(voices_playing(ready), 3);
    EXPECT_EQ(voices_playing(go), 1);
    EXPECT_EQ(live_hearts(), 32);

    // One stop_sample call ends every voice playing the sample, so the three ready voices need no
    // loop.
    stop_sample(ready);
    stop_sample(go);
    destroy_sample(ready);
    destroy_sample(go);
}

// Resets from both situations: after the end, where the done flag must clear, and at tick 100, 40
// ticks into the second stage, where the count must go on from 1 and not from 101.
TEST_F(RoundStartTest, ResetInTheMiddleStartsOverAtThree) {
    for (int i = 0; i < 241; ++i)
        RNDSTRT_tick();
    ASSERT_EQ(RNDSTRT_done, -1);
    RNDSTRT_reset();
    EXPECT_EQ(RNDSTRT_done, 0);
    EXPECT_EQ(rndstrt_tick_count, 0);
    for (int i = 0; i < 100; ++i)
        RNDSTRT_tick();
    RNDSTRT_reset();
    RNDSTRT_tick();
    EXPECT_EQ(rndstrt_tick_count, 1);
    EXPECT_EQ(rndstrt_curr_anim_pos, 1);
}

TEST_F(RoundStartTest, ShortCountdownIsOneThenGo) {
    ASSERT_NE(digi_driver, nullptr);
    SAMPLE *ready = long_sample(), *go = long_sample();
    const ScopedSwap<SAMPLE *> ready_chime(rndstrt_ready_chime, ready), go_chime(rndstrt_go_chime, go);

    // The short countdown behaves as the whole one does from tick 120 on: go chimes at 181 - 120 =
    // 61, hearts burst at 210 - 120 = 90 and the end comes at 241 - 120 = 121.
    RNDSTRT_reset_short();
    EXPECT_EQ(RNDSTRT_done, 0);
    int ticks = 0;
    // Ticks are counted here because rndstrt_tick_count does not start at 0 in the short
    // countdown. The limit of 1000 turns a countdown that never ends into a failure instead of a
    // hang.
    while (!RNDSTRT_done && ticks < 1000) {
        RNDSTRT_tick();
        ++ticks;
        ASSERT_EQ(voices_playing(ready), 1) << "one ready stage, chimed once; after tick " << ticks;
        ASSERT_EQ(voices_playing(go), ticks >= 61 ? 1 : 0) << "after tick " << ticks;
        ASSERT_EQ(live_hearts(), ticks >= 90 ? 32 : 0) << "after tick " << ticks;
    }
    EXPECT_EQ(ticks, 121) << "two seconds and a tick, against four and a tick";

    stop_sample(ready);
    stop_sample(go);
    destroy_sample(ready);
    destroy_sample(go);
}

// Replaces the artwork with plain colours, so that one pixel tells what was painted there: red for
// a ready picture, blue for go, white for a caption, black for nothing.
class RoundStartPaintTest : public RoundStartTest {
  protected:
    void SetUp() override {
        RoundStartTest::SetUp();
        stand_ins_.put(rndstrt_ready, solid_texture(255, 0, 0));
        stand_ins_.put(rndstrt_go, solid_texture(0, 0, 255));
        stand_ins_.put(common_gamefont, solid_texture(255, 255, 255));
        RNDSTRT_reset();
    }
    void TearDown() override {
        stand_ins_.undo();
        RoundStartTest::TearDown();
    }
    StandInTextures stand_ins_;
    // Only moves forward: a count already passed returns at once, and going back needs a reset
    // first. The count must not exceed 241, where ticking stops and this loop would never end.
    void advance_to(int count) {
        while (rndstrt_tick_count < count)
            RNDSTRT_tick();
    }
    static Rgb paint_and_read(int x, int y) {
        begin_frame();
        RNDSTRT_paint();
        return pixel_at(x, y);
    }
};

TEST_F(RoundStartPaintTest, NothingShowsBeforeTheFirstTickOrAtStageBoundaries) {
    EXPECT_TRUE(near_colour(paint_and_read(300, 300), {0, 0, 0}));
    // These ticks have position 0, at which no picture is painted; the next one comes in from
    // above on the following tick.
    for (int boundary : {60, 120, 180, 240}) {
        advance_to(boundary);
        EXPECT_TRUE(near_colour(paint_and_read(300, 300), {0, 0, 0})) << boundary;
    }
}

TEST_F(RoundStartPaintTest, PictureFallsIntoPlaceAndFades) {
    const int x = 250; // inside the picture, left of the caption
    advance_to(1);     // position 1: top edge at -96
    // The picture is 192 high, so with its top at -96 its bottom is at 96: row 90 is inside and
    // row 100 is below it.
    EXPECT_TRUE(near_colour(paint_and_read(x, 90), {255, 0, 0}));
    EXPECT_TRUE(near_colour(paint_and_read(x, 100), {0, 0, 0}));

    advance_to(40); // at rest: 195.67 to 387.67
    EXPECT_TRUE(near_colour(paint_and_read(x, 194), {0, 0, 0}));
    EXPECT_TRUE(near_colour(paint_and_read(x, 197), {255, 0, 0}));
    EXPECT_TRUE(near_colour(paint_and_read(x, 386), {255, 0, 0}));
    EXPECT_TRUE(near_colour(paint_and_read(x, 389), {0, 0, 0}));
    // Centred on 400, the picture spans 208 to 592; both probes lie 3 units outside.
    EXPECT_TRUE(near_colour(paint_and_read(205, 300), {0, 0, 0})) << "384 wide, centred";
    EXPECT_TRUE(near_colour(paint_and_read(595, 300), {0, 0, 0}));

    advance_to(58); // alpha 1 - 11/22
    // Half of full red over black: 255 x 0.5 rounds to 128.
    EXPECT_TRUE(near_colour(paint_and_read(x, 300), {128, 0, 0}));
}

TEST_F(RoundStartPaintTest, CaptionsCountDownAndGoHasNone) {
    struct {
        int count;
        int left, width; // caption in logical units
    } stages[] = {{30, 304, 224}, {90, 328, 168}, {150, 328, 168}};
    for (const auto &s : stages) {
        advance_to(s.count);
        const int y = 364 - 8 + 10;
        // The probes sit 4 units inside each end of the caption, and the third lies 12 units past
        // its right end, where the picture must show again. A caption too wide, too narrow or
        // shifted misses one of them.
        EXPECT_TRUE(near_colour(paint_and_read(s.left + 4, y), {255, 255, 255})) << s.count;
        EXPECT_TRUE(near_colour(paint_and_read(s.left + s.width - 4, y), {255, 255, 255})) << s.count;
        EXPECT_TRUE(near_colour(paint_and_read(s.left + s.width + 12, y), {255, 0, 0})) << s.count;
    }
    advance_to(200);
    EXPECT_TRUE(near_colour(paint_and_read(400, 366), {0, 0, 255})) << "go picture, no caption";
}

TEST_F(RoundStartPaintTest, ShortCountdownShowsOne) {
    RNDSTRT_reset_short();
    advance_to(RNDSTRT_SHORT_START + 30);
    const int y = 364 - 8 + 10, left = 328, width = 168; // "One...", as in the whole countdown
    EXPECT_TRUE(near_colour(paint_and_read(left + 4, y), {255, 255, 255}));
    EXPECT_TRUE(near_colour(paint_and_read(left + width - 4, y), {255, 255, 255}));
    EXPECT_TRUE(near_colour(paint_and_read(250, 300), {255, 0, 0}));
}

// The picture at rest keeps clear of a band of the screen (where the princess
// stands: her cell on board row `row` and the 28 units above it). The
// picture's rows, read back at x = 250: none of them inside the band.
class RoundStartClearTest : public RoundStartPaintTest, public ::testing::WithParamInterface<int> {};

TEST_P(RoundStartClearTest, PictureAtRestLeavesThePrincessInSight) {
    const int row = GetParam();
    // The band is 60 units high. Row 0 gives 36 to 96, row 5 gives 196 to 256 and row 14 gives 484
    // to 544.
    const float top = float(48 + 16 + 32 * row - 28), bottom = float(48 + 16 + 32 * row + 32);
    RNDSTRT_keep_clear_of(top, bottom);
    // Neither while it comes into place nor while it fades does it cross her.
    for (int count = 1; count < 60; ++count) {
        // Stops at 59 because position 60 paints nothing.
        advance_to(count);
        begin_frame();
        RNDSTRT_paint();
        for (int y = int(top) + 1; y < int(bottom); y += 3)
            ASSERT_FALSE(near_colour(pixel_at(250, y), {255, 0, 0}, 40)) << "row " << row << ", tick " << count;
    }
    // The loop above ended at tick 59, and advance_to cannot go back to 40. The reset also drops
    // the shift, so the band has to be given again.
    RNDSTRT_reset();
    RNDSTRT_keep_clear_of(top, bottom);
    advance_to(40);
    begin_frame();
    RNDSTRT_paint();
    int first = -1, last = -1;
    for (int y = 0; y < 600; ++y) {
        if (near_colour(pixel_at(250, y), {255, 0, 0})) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    ASSERT_GE(first, 0) << "the picture is drawn";
    // A picture pushed partly off the screen would show fewer than 192 rows.
    EXPECT_EQ(last - first + 1, 192) << "whole, on the screen";
    EXPECT_TRUE(float(last) < top || float(first) > bottom)
        << "row " << row << ": picture " << first << ".." << last << ", princess " << top << ".." << bottom;
    // True for rows 3 to 11. Row 2 ends at 160, and 166 is still above the picture's top; row 3
    // ends at 192, and 198 is not. Rows 0 to 2 and 12 to 14 must therefore leave the picture
    // unmoved.
    const bool covered_in_the_middle = bottom + 6 > 195.67f && top - 6 < 387.67f; // 6 units of room
    if (!covered_in_the_middle) {
        // Row 195 has its centre at 195.5, just above the edge at 195.67, so 196 is the first row
        // filled.
        EXPECT_EQ(first, 196) << "row " << row << ": the usual place";
    }
    // The caption moves with the picture.
    const int caption_y = int(364 - 8 + 10 + rndstrt_banner_shift);
    EXPECT_TRUE(near_colour(pixel_at(304 + 4, caption_y), {255, 255, 255})) << "row " << row;
}

// Range leaves out its end, so the rows are 0 to 14.
INSTANTIATE_TEST_SUITE_P(BoardRows, RoundStartClearTest, ::testing::Range(0, 15));

TEST_F(RoundStartPaintTest, ResetPutsThePictureBackInTheMiddle) {
    // This band lies inside the picture's usual 195.67 to 387.67, so it forces a shift for the
    // reset to clear.
    RNDSTRT_keep_clear_of(250, 300);
    ASSERT_NE(rndstrt_banner_shift, 0);
    RNDSTRT_reset();
    EXPECT_EQ(rndstrt_banner_shift, 0);
}

TEST_F(RoundStartPaintTest, DoneDrawsNothing) {
    advance_to(241);
    EXPECT_TRUE(near_colour(paint_and_read(300, 300), {0, 0, 0}));
}

TEST_F(RoundStartTest, MissingSoundsAreReportedAndPlayAsSilence) {
    RNDSTRT_unload_assets();
    const std::string err = capture_stderr_without_data([] { RNDSTRT_load_assets(); });
    // The match stops before the line number, so edits to the source file do not break it.
    EXPECT_NE(err.find("\033[31msrc/round_start_anim.cpp, RNDSTRT_load_assets(), line "), std::string::npos) << err;
    EXPECT_NE(err.find("missing sound: ./snd/ready.wav"), std::string::npos) << err;
    EXPECT_NE(err.find("missing sound: ./snd/go.wav"), std::string::npos) << err;
    ASSERT_NE(rndstrt_ready_chime, nullptr);
    // Runs to the end so that both chimes are started with their files missing.
    for (int i = 0; i < 241; ++i)
        RNDSTRT_tick();
    EXPECT_EQ(RNDSTRT_done, -1);
}

TEST_F(RoundStartTest, GeneratedCountdownLooksRight) {
    // SetUp has loaded everything once already; it is loaded again here only to catch what the
    // load reports.
    const std::string err = capture_stderr([] {
        RNDSTRT_unload_assets();
        RNDSTRT_load_assets();
    });
    EXPECT_EQ(err, "") << "all countdown pictures and chimes exist";
    for (int i = 0; i < 40; ++i)
        RNDSTRT_tick();
    begin_frame();
    glEnable(GL_TEXTURE_2D);
    RNDSTRT_paint();
    save_frame_ppm("round_start_three.ppm");
    const Rgb centre = pixel_at(400, 290);
    // The background adds up to 0, so any fairly bright centre passes, whatever the artwork looks
    // like.
    EXPECT_GT(centre.r + centre.g + centre.b, 60) << "the ready picture is drawn";
}

} // namespace
