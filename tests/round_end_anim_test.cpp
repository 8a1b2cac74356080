// round_end_anim_test.cpp -- the win and loss banners: arrival timing, bursts,
// the click that is taken only on a new press, and the drawn banner and text.
#include "harness.h"
#include "pixels.h"
#include "textures.h"

#include "announcements.h"
#include "besttimes.h"
#include "gameclock.h"
#include "particles.h"
#include "round_end_anim.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum { LEFT = COMMON_MOUSE_LEFT, RIGHT = COMMON_MOUSE_RIGHT }; // mouse_b

class RoundEndTest : public ParticleArtTest {
  protected:
    void SetUp() override {
        RNDEND_load_assets();
        PARTICLE_init();
        mouse_b = 0;
        RNDEND_tick(); // the module's own button counters start released
    }
    void TearDown() override {
        mouse_b = 0;
        RNDEND_unload_assets();
    }
    static void tick_with(int buttons, int n = 1) {
        for (int i = 0; i < n; ++i) {
            mouse_b = buttons;
            RNDEND_tick();
        }
    }
    // Starts a display and brings it to rest (41 ticks), buttons up.
    static void arrive(int type) {
        RNDEND_start(type);
        tick_with(0, 41);
    }
};

TEST_F(RoundEndTest, IdleDisplayIgnoresTicks) {
    tick_with(LEFT, 50);
    EXPECT_EQ(rndend_state, RNDEND_STATE_IDLE);
    EXPECT_EQ(rndend_tick_count, 0);
    EXPECT_EQ(RNDEND_done, 0);
}

struct ArrivalCase {
    const char *name;
    int type, hearts, sparks;
};

class RoundEndArrivalTest : public RoundEndTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(RoundEndArrivalTest, BannerArrivesOnTheFortyFirstTickWithItsBurst) {
    RNDEND_start(GetParam().type);
    EXPECT_EQ(rndend_state, RNDEND_STATE_SLIDING);
    tick_with(0, 40);
    EXPECT_EQ(rndend_state, RNDEND_STATE_SLIDING);
    EXPECT_EQ(rndend_tick_count, 40);
    EXPECT_EQ(live_particles(prtcl_spark_pool) + live_particles(prtcl_heart_pool), 0);
    tick_with(0);
    EXPECT_EQ(rndend_state, RNDEND_STATE_ARRIVED);
    EXPECT_EQ(rndend_tick_count, 41);
    EXPECT_EQ(live_particles(prtcl_heart_pool), GetParam().hearts);
    EXPECT_EQ(live_particles(prtcl_spark_pool), GetParam().sparks);
    tick_with(0, 30);
    EXPECT_EQ(rndend_tick_count, 41);
    EXPECT_EQ(RNDEND_done, 0);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RoundEndArrivalTest,
                         ::testing::Values(ArrivalCase{"Win", RNDEND_WIN, 200, 200},
                                           ArrivalCase{"Loss", RNDEND_LOSS, 0, 100},
                                           ArrivalCase{"AnyOtherValueIsALoss", 7, 0, 100}),
                         CaseName());

TEST_F(RoundEndTest, ClicksDuringTheSlideAreIgnored) {
    RNDEND_start(RNDEND_WIN);
    for (int i = 0; i < 20; ++i) {
        tick_with(LEFT);
        tick_with(0);
    }
    EXPECT_EQ(RNDEND_done, 0);
    tick_with(0);
    EXPECT_EQ(rndend_tick_count, 41);
    EXPECT_EQ(RNDEND_done, 0);
}

TEST_F(RoundEndTest, ButtonHeldThroughTheArrivalCountsOnlyWhenPressedAgain) {
    RNDEND_start(RNDEND_LOSS);
    tick_with(RIGHT, 60);
    EXPECT_EQ(RNDEND_done, 0);
    tick_with(0);
    EXPECT_EQ(RNDEND_done, 0);
    const int before = live_particles(prtcl_spark_pool);
    tick_with(RIGHT);
    EXPECT_EQ(RNDEND_done, -1);
    EXPECT_EQ(live_particles(prtcl_spark_pool) - before, 80) << "the click burst";
}

TEST_F(RoundEndTest, BothButtonsOnOneTickMakeOneClick) {
    arrive(RNDEND_WIN);
    const int before = live_particles(prtcl_spark_pool);
    tick_with(LEFT | RIGHT);
    EXPECT_EQ(RNDEND_done, -1);
    EXPECT_EQ(live_particles(prtcl_spark_pool) - before, 80);
}

TEST_F(RoundEndTest, StartLeavesCountersAndResetClearsThem) {
    arrive(RNDEND_WIN);
    tick_with(LEFT);
    ASSERT_EQ(RNDEND_done, -1);
    RNDEND_start(RNDEND_LOSS);
    EXPECT_EQ(RNDEND_done, -1) << "start does not touch the done flag";
    EXPECT_EQ(rndend_tick_count, 41);
    RNDEND_reset();
    EXPECT_EQ(rndend_state, RNDEND_STATE_IDLE);
    EXPECT_EQ(rndend_tick_count, 0);
    EXPECT_EQ(RNDEND_done, 0);
    EXPECT_EQ(fade_anim_timer, 0);
}

// ---- drawing ---------------------------------------------------------------------

class RoundEndPaintTest : public RoundEndTest {
  protected:
    void SetUp() override {
        RoundEndTest::SetUp();
        stand_ins_.put(rndend_win_gfx, solid_texture(0, 255, 0));
        stand_ins_.put(rndend_loss_gfx, solid_texture(255, 0, 0));
        stand_ins_.put(common_gamefont, solid_texture(255, 255, 255));
    }
    void TearDown() override {
        stand_ins_.undo();
        RoundEndTest::TearDown();
    }
    static void paint() {
        begin_frame();
        RNDEND_paint();
    }
    // One frame of the round end over nothing, or over a screen of colour
    // below with the announcements on it, if there are any.
    static void paint_over(bool background, const Rgb &below, bool announcements) {
        begin_frame();
        if (background)
            fill_screen(below);
        if (background && announcements)
            ANCMT_draw_combo();
        RNDEND_paint();
    }
    // The real font over plain banners; with announcements, a combo and a
    // bonus picture piled where the given rows are.
    void real_text_over(bool announcements, int combo_y, int bonus_y) {
        stand_ins_.undo();
        stand_ins_.put(rndend_win_gfx, solid_texture(0, 255, 0));
        stand_ins_.put(rndend_loss_gfx, solid_texture(255, 0, 0));
        if (announcements) {
            std::memset(ancmt_combo_pool, 0, sizeof ancmt_combo_pool);
            std::memset(ancmt_special_pool, 0, sizeof ancmt_special_pool);
            ANCMT_load_combo();
            ancmt_combo_pool[0] = {230, combo_y, 75, 2};
            ancmt_special_pool[0] = {380, bonus_y, 70, ANCMT_SQUARE};
        }
    }
    StandInTextures stand_ins_;
};

TEST_F(RoundEndPaintTest, WinBannerSlidesInFromTheLeft) {
    RNDEND_start(RNDEND_WIN);
    paint(); // t = 0: right edge at x = 0
    EXPECT_TRUE(near_colour(pixel_at(2, 300), {0, 0, 0}));
    tick_with(0, 20); // halfway: centre at 400 - 20 * 0.0125 * 1312 = 72
    paint();
    EXPECT_TRUE(near_colour(pixel_at(72 + 250, 300), {0, 255, 0}));
    EXPECT_TRUE(near_colour(pixel_at(72 + 262, 300), {0, 0, 0}));
    EXPECT_TRUE(near_colour(pixel_at(72, 238), {0, 255, 0}));
    EXPECT_TRUE(near_colour(pixel_at(72, 233), {0, 0, 0}));
}

// The banner comes to rest (t = 41) (s + w) / 80 right of centre, unless that
// would cover the hourglass and its time (184 units from the right edge and
// beyond): then it stops with its right edge there.
struct RestCase {
    const char *name;
    int type;
    float width;      // of the logical screen
    float rest_left;  // the banner's left edge at rest
    float rest_right; // and its right edge
};

class RoundEndRestTest : public RoundEndPaintTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(RoundEndRestTest, BannerRestsClearOfTheHourglass) {
    const RestCase &c = GetParam();
    const ScopedScreenWidth screen(c.width);
    const float to_pixels = 800.0f / c.width;
    const Rgb banner = c.type == RNDEND_WIN ? Rgb{0, 255, 0} : Rgb{255, 0, 0};
    RNDEND_start(c.type);
    int rightmost = -1;
    for (int t = 0; t <= 41; ++t) { // no frame of the slide reaches the clock
        paint();
        for (int x = 799; x > rightmost; --x)
            if (near_colour(pixel_at(x, 300), banner))
                rightmost = x;
        tick_with(0);
    }
    paint();
    int left = -1, right = -1;
    for (int x = 0; x < 800; ++x)
        if (near_colour(pixel_at(x, 300), banner)) {
            right = x;
            if (left < 0)
                left = x;
        }
    EXPECT_NEAR(left, c.rest_left * to_pixels, 1.5);
    EXPECT_NEAR(right + 1, c.rest_right * to_pixels, 1.5);
    EXPECT_LE(rightmost + 1, (c.width - 184) * to_pixels + 0.5f) << "the banner covers the clock";
}

INSTANTIATE_TEST_SUITE_P(Screens, RoundEndRestTest,
                         ::testing::Values(RestCase{"WinOn800StopsShortOfTheClock", RNDEND_WIN, 800, 104, 616},
                                           RestCase{"LossOn800RestsRightOfCentre", RNDEND_LOSS, 800, 285.2f, 541.2f},
                                           RestCase{"WinOn960RestsRightOfCentre", RNDEND_WIN, 960, 242.4f, 754.4f},
                                           RestCase{"WinOn880StopsShortOfTheClock", RNDEND_WIN, 880, 184, 696},
                                           RestCase{"WinOn860StopsShortOfTheClock", RNDEND_WIN, 860, 164, 676}),
                         CaseName());

TEST_F(RoundEndPaintTest, LossBannerIsHalfAsWideAndPromptsRetry) {
    arrive(RNDEND_LOSS);
    paint();
    // Centre 400 + 1056/80 = 413.2; 256 wide.
    EXPECT_TRUE(near_colour(pixel_at(290, 300), {255, 0, 0}));
    EXPECT_TRUE(near_colour(pixel_at(282, 300), {0, 0, 0}));
    // "Left Click To Retry": 19 characters from x = 210; its pulse starts
    // halfway between its faintest (0.55) and opaque.
    EXPECT_TRUE(near_colour(pixel_at(214, 437), {198, 198, 198}));
    EXPECT_TRUE(near_colour(pixel_at(206, 437), {0, 0, 0}));
    // No clear time after a loss.
    EXPECT_TRUE(near_colour(pixel_at(400, 400), {0, 0, 0}));
}

TEST_F(RoundEndPaintTest, WinShowsTheClearTimeCentredAndPulsingPrompts) {
    GMCLK_reset(300);
    gmclk_time_elapsed = 50; // "Clear Time: 5.0 sec.": 20 characters, 200 .. 608
    arrive(RNDEND_WIN);
    paint();
    EXPECT_TRUE(near_colour(pixel_at(204, 400), {255, 255, 255}));
    EXPECT_TRUE(near_colour(pixel_at(196, 400), {0, 0, 0}));
    gmclk_time_elapsed = 123; // "Clear Time: 12.3 sec.": 21 characters from 190
    paint();
    EXPECT_TRUE(near_colour(pixel_at(194, 400), {255, 255, 255}));
    // "Left Click To Continue" from x = 180, "Right Click To Return To The Menu" from x = 70.
    EXPECT_TRUE(near_colour(pixel_at(184, 437), {198, 198, 198}));
    EXPECT_TRUE(near_colour(pixel_at(74, 465), {198, 198, 198}));
    EXPECT_TRUE(near_colour(pixel_at(66, 465), {0, 0, 0}));
    // The prompts pulse: a quarter period later they are fully opaque.
    while (fade_anim_timer < 65)
        paint();
    EXPECT_TRUE(near_colour(pixel_at(74, 465), {255, 255, 255}, 10));
}

// The clear time stays readable over whatever lies below it: a field of bright
// sparkles, or announcements rising through the line (the real font and pictures).
struct ClearTimeCase {
    const char *name;
    Rgb below;
    bool announcements; // combo and bonus pictures piled over the line
};

class RoundEndClearTimeTest : public RoundEndPaintTest, public ::testing::WithParamInterface<ClearTimeCase> {};

TEST_P(RoundEndClearTimeTest, ClearTimeStandsOutFromWhatIsBelow) {
    const ClearTimeCase &c = GetParam();
    real_text_over(c.announcements, 380, 370);
    GMCLK_reset(300);
    gmclk_time_elapsed = 50; // "Clear Time: 5.0 sec.": 200 .. 608, rows 392 .. 420
    arrive(RNDEND_WIN);
    auto draw = [&](bool background) { paint_over(background, c.below, c.announcements); };
    draw(false);
    const std::vector<Rgb> alone = frame_pixels();
    draw(true);
    const double contrast = ink_contrast(alone, frame_pixels(), {200, 392, 608, 420});
    if (c.announcements)
        ANCMT_unload_combo();
    EXPECT_GE(contrast, 4.5) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Below, RoundEndClearTimeTest,
                         ::testing::Values(ClearTimeCase{"Sparkles", {190, 180, 210}, false},
                                           ClearTimeCase{"White", {255, 255, 255}, false},
                                           ClearTimeCase{"AnnouncementsOverTheBoard", {20, 28, 90}, true}),
                         CaseName());

TEST_F(RoundEndPaintTest, PromptsPulseButNeverFadeOut) {
    arrive(RNDEND_LOSS);
    int faintest = 255, brightest = 0;
    for (int frame = 0; frame < 260; ++frame) { // a whole period: 2 pi x 41.2 frames
        paint();
        const int grey = pixel_at(214, 437).r; // "Left Click To Retry"
        faintest = std::min(faintest, grey);
        brightest = std::max(brightest, grey);
    }
    EXPECT_NEAR(faintest, 0.55 * 255, 3) << "the prompts fade no further than 0.55";
    EXPECT_GE(brightest, 250) << "and pulse up to opaque";
}

// After a win the row under the clear time tells the best: "New best!" for a
// first or beaten time, else the standing best; the prompts move down a row
// for it. Nothing of it reaches up to the banner (its "Level Clear!").
struct BestRowCase {
    const char *name;
    int new_best;    // RNDEND_new_best
    int standing;    // RNDEND_standing_best, tenths
    const char *row; // the row's text, or null for none
};

class RoundEndBestRowTest : public RoundEndPaintTest, public ::testing::WithParamInterface<BestRowCase> {};

TEST_P(RoundEndBestRowTest, BestRowUnderTheClearTime) {
    const BestRowCase &c = GetParam();
    GMCLK_reset(300);
    gmclk_time_elapsed = 145;
    arrive(RNDEND_WIN);
    RNDEND_new_best = c.new_best;
    RNDEND_standing_best = c.standing;
    paint();
    const std::vector<Rgb> frame = frame_pixels();
    int left = 800, right = -1, top = 600, bottom = -1;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (near_colour(frame[size_t(y) * 800 + size_t(x)], {255, 217, 76}, 4)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    int prompt_top = -1; // the right prompt's first row, where its "R" starts
    for (int y = 430; y < 600 && prompt_top < 0; ++y)
        if (frame[size_t(y) * 800 + 74].r > 150)
            prompt_top = y;
    if (!c.row) {
        EXPECT_EQ(right, -1) << "no gold text";
        EXPECT_EQ(prompt_top, 455) << "the prompts stay in their rows";
        return;
    }
    const int width = 20 * int(std::strlen(c.row) - 1) + 28;
    EXPECT_EQ(top, 424);
    EXPECT_EQ(bottom, 451);
    EXPECT_EQ(left, (800 - width) / 2 + 4) << "centred as the clear time";
    EXPECT_EQ(right + 1, (800 + width) / 2 + 4) << c.row << " is " << width << " units wide";
    EXPECT_EQ(prompt_top, 485) << "the prompts move down a row";
}

INSTANTIATE_TEST_SUITE_P(Wins, RoundEndBestRowTest,
                         ::testing::Values(BestRowCase{"NewBest", -1, BESTTIME_NONE, "New best!"},
                                           BestRowCase{"StandingBestNotBeaten", 0, 123, "Best 12.3 sec."},
                                           BestRowCase{"StandingBestOfWholeSeconds", 0, 70, "Best 7.0 sec."},
                                           BestRowCase{"NoBestToTell", 0, BESTTIME_NONE, nullptr}),
                         CaseName());

// Every line under the banner reads over whatever lies below it, the prompts
// at the faintest point of their pulse too (large text: 3 to 1 is readable).
class RoundEndLinesTest : public RoundEndPaintTest, public ::testing::WithParamInterface<ClearTimeCase> {};

TEST_P(RoundEndLinesTest, LinesStandOutAtTheirFaintest) {
    const ClearTimeCase &c = GetParam();
    real_text_over(c.announcements, 470, 440);
    GMCLK_reset(300);
    gmclk_time_elapsed = 145;
    arrive(RNDEND_WIN);
    RNDEND_standing_best = 123; // "Best 12.3 sec." under the clear time
    const int kFaintest = 194;  // sin(194 / 41.2) is -1
    auto draw = [&](bool background) {
        fade_anim_timer = kFaintest;
        paint_over(background, c.below, c.announcements);
    };
    draw(false);
    const std::vector<Rgb> alone = frame_pixels();
    draw(true);
    const std::vector<Rgb> frame = frame_pixels();
    if (c.announcements)
        ANCMT_unload_combo();
    const struct {
        const char *line;
        PixelBox box;
        double least;
    } lines[] = {{"clear time", {180, 392, 620, 420}, 4.5},
                 {"best", {240, 424, 560, 452}, 4.5},
                 {"left prompt", {170, 457, 630, 485}, 3},
                 {"right prompt", {60, 485, 740, 513}, 3}};
    for (const auto &l : lines)
        EXPECT_GE(ink_contrast(alone, frame, l.box), l.least) << c.name << ": " << l.line;
}

INSTANTIATE_TEST_SUITE_P(Below, RoundEndLinesTest,
                         ::testing::Values(ClearTimeCase{"Sparkles", {190, 180, 210}, false},
                                           ClearTimeCase{"White", {255, 255, 255}, false},
                                           ClearTimeCase{"AnnouncementsOverTheBoard", {20, 28, 90}, true}),
                         CaseName());

TEST_F(RoundEndPaintTest, DoneDrawsNothing) {
    arrive(RNDEND_WIN);
    tick_with(LEFT);
    paint();
    EXPECT_TRUE(near_colour(pixel_at(400, 300), {0, 0, 0}));
}

// Drawn one texel a pixel, a banner on whole pixels (the win banner at rest
// and at some steps of its slide) is filtered nearest, and between pixels
// (the loss banner at rest, other steps) linear: on whole pixels the banner
// is the one linear filtering draws, and nearest costs less.
TEST_F(RoundEndTest, BannerOnWholePixelsIsFilteredNearestWithTheSamePixels) {
    const int kBannerTopRow = 236, kBannerBottomRow = 364;
    const struct {
        const char *name;
        int type, ticks;
        GLint filter;
        float left; // the banner's left edge, where it is on a whole pixel
    } cases[] = {
        {"win at rest", RNDEND_WIN, 41, GL_NEAREST, 104},
        {"win halfway", RNDEND_WIN, 20, GL_NEAREST, -184},
        {"win a tick in, left edge at -495.6", RNDEND_WIN, 1, GL_LINEAR, 0},
        {"loss at rest, left edge at 285.2", RNDEND_LOSS, 41, GL_LINEAR, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RNDEND_reset();
        RNDEND_start(c.type);
        tick_with(0, c.ticks);
        const GLuint picture = c.type == RNDEND_WIN ? rndend_win_gfx : rndend_loss_gfx;
        begin_frame();
        RNDEND_paint();
        const std::vector<Rgb> chosen = frame_pixels();
        GLint filter = 0;
        COMMON_bind_texture(picture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        EXPECT_EQ(filter, c.filter);
        if (c.filter != GL_NEAREST)
            continue;
        COMMON_set_nearest_filter(picture, 0); // the banner as linear filtering draws it, alone
        begin_frame();
        COMMON_draw_blended_picture(picture, c.left, float(kBannerTopRow), c.left + 512, float(kBannerBottomRow), 1);
        const std::vector<Rgb> linear = frame_pixels();
        // The banner's rows alone: the lines below it are drawn only by the round's end.
        const auto rows = [&](const std::vector<Rgb> &frame) {
            return std::vector<Rgb>(frame.begin() + kBannerTopRow * 800, frame.begin() + kBannerBottomRow * 800);
        };
        EXPECT_EQ(largest_difference(rows(chosen), rows(linear)), 0);
        EXPECT_FALSE(chosen[size_t(300 * 800 + 200)] == (Rgb{0, 0, 0})) << "the banner was drawn";
    }
}

TEST_F(RoundEndTest, MissingSoundsAreReported) {
    RNDEND_unload_assets();
    const std::string err = capture_stderr_without_data([] { RNDEND_load_assets(); });
    EXPECT_NE(err.find("\033[31msrc/round_end_anim.cpp, RNDEND_load_assets(), line "), std::string::npos) << err;
    EXPECT_NE(err.find("missing sound: ./snd/win.wav"), std::string::npos) << err;
    EXPECT_NE(err.find("missing sound: ./snd/loss.wav"), std::string::npos) << err;
    arrive(RNDEND_WIN); // plays the silent placeholder
    EXPECT_EQ(rndend_state, RNDEND_STATE_ARRIVED);
}

} // namespace
