// screenwipe_test.cpp -- the screen wipe: its length, its start rules and what
// it leaves on the screen, read back from the pixels.
#include "harness.h"
#include "pixels.h"

#include "screenwipe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};
const float kWidth43 = 800.0f;
const float kWidth169 = float(600.0 * 1920.0 / 1080.0);

// A white screen, as a picture under the wipe.
void white_frame() {
    begin_frame();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
}

int ticks_until_idle(int limit) {
    for (int tick = 1; tick <= limit; ++tick) {
        SCRNWIPE_tick();
        if (scrnwipe_state == SCRNWIPE_IDLE)
            return tick;
    }
    return -1;
}

std::string rgb_text(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

} // namespace

class ScreenWipeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        harness_start();
        SCRNWIPE_load();
    }
    static void TearDownTestSuite() { SCRNWIPE_unload(); }
    void SetUp() override {
        common_effective_display_width = kWidth43;
        scrnwipe_state = SCRNWIPE_IDLE;
        scrnwipe_direction = SCRNWIPE_NONE;
        scrnwipe_hpos = 0;
    }
    const ScopedScreenWidth screen_; // the width and ratio each test finds come back after it
};

struct LengthCase {
    float width;
    int start_position;
    int ticks;
};

TEST_F(ScreenWipeTest, WipeLastsUntilTheFrontHasTravelledTwiceTheWidth) {
    const LengthCase cases[] = {
        {kWidth43, 800, 107},
        {kWidth169, 1066, 143},
        {960.0f, 960, 128},
    };
    for (const LengthCase &c : cases) {
        for (int direction : {SCRNWIPE_IN, SCRNWIPE_OUT}) {
            SCOPED_TRACE(::testing::Message() << "width " << c.width << ", direction " << direction);
            common_effective_display_width = c.width;
            if (direction == SCRNWIPE_IN)
                SCRNWIPE_start_wipe_in();
            else
                SCRNWIPE_start_wipe_out();
            EXPECT_EQ(scrnwipe_state, SCRNWIPE_RUNNING);
            EXPECT_EQ(scrnwipe_direction, direction);
            EXPECT_EQ(scrnwipe_hpos, c.start_position);
            EXPECT_EQ(ticks_until_idle(1000), c.ticks);
            EXPECT_EQ(scrnwipe_hpos, c.start_position - SCRNWIPE_SPEED * c.ticks) << "the front stays where it ended";
            EXPECT_EQ(scrnwipe_direction, direction) << "the direction outlives the wipe";
            SCRNWIPE_tick();
            EXPECT_EQ(scrnwipe_hpos, c.start_position - SCRNWIPE_SPEED * c.ticks) << "an idle tick moves nothing";
        }
    }
}

TEST_F(ScreenWipeTest, StartIsIgnoredWhileAWipeRuns) {
    SCRNWIPE_start_wipe_in();
    for (int i = 0; i < 10; ++i)
        SCRNWIPE_tick();
    SCRNWIPE_start_wipe_out();
    EXPECT_EQ(scrnwipe_direction, SCRNWIPE_IN);
    EXPECT_EQ(scrnwipe_hpos, 800 - 10 * SCRNWIPE_SPEED);
    SCRNWIPE_start_wipe_in();
    EXPECT_EQ(scrnwipe_hpos, 800 - 10 * SCRNWIPE_SPEED);
    EXPECT_EQ(ticks_until_idle(1000), 107 - 10) << "the first wipe runs to its end";
    SCRNWIPE_start_wipe_out();
    EXPECT_EQ(scrnwipe_direction, SCRNWIPE_OUT) << "once idle, a new wipe starts";
}

TEST_F(ScreenWipeTest, NothingIsDrawnBeforeTheFirstWipe) {
    white_frame();
    SCRNWIPE_draw();
    for (int x : {0, 400, 799})
        EXPECT_TRUE(near_colour(pixel_at(x, 300), kWhite)) << x << ": " << rgb_text(pixel_at(x, 300));
}

struct FrameProbe {
    int ticks; // ticks after the start
    int x;
    Rgb colour;
};

// Runs the wipe on to each probe's tick count, drawing over a white frame, and
// checks the probe's pixel on the middle row.
template <size_t N> void expect_probes(const FrameProbe (&probes)[N]) {
    int done = 0;
    for (const FrameProbe &p : probes) {
        for (; done < p.ticks; ++done)
            SCRNWIPE_tick();
        white_frame();
        SCRNWIPE_draw();
        EXPECT_TRUE(near_colour(pixel_at(p.x, 300), p.colour, 12))
            << "after " << p.ticks << " ticks at x " << p.x << ": " << rgb_text(pixel_at(p.x, 300));
    }
}

TEST_F(ScreenWipeTest, WipeOutCoversFromTheRightAndStaysBlack) {
    const FrameProbe probes[] = {
        {0, 400, kWhite},                      // the mask waits at the right edge
        {0, 799, kWhite},   {27, 100, kWhite}, // front at 395: the mask's clear edge has entered
        {53, 799, kBlack},                     // front at 5: its covering edge reaches the right border
        {53, 100, kWhite},  {80, 500, kBlack}, // front at -400: black from x 399 to the right
        {80, 799, kBlack},  {107, 0, kBlack},  // done: all black
        {107, 400, kBlack}, {107, 799, kBlack}, {300, 0, kBlack}, // and it stays black, frame after frame
        {300, 799, kBlack},
    };
    SCRNWIPE_start_wipe_out();
    expect_probes(probes);
    EXPECT_EQ(scrnwipe_state, SCRNWIPE_IDLE);
}

TEST_F(ScreenWipeTest, WipeInUncoversFromTheRightAndLeavesTheScreenClear) {
    const FrameProbe probes[] = {
        {0, 0, kBlack},                        // all covered at the start
        {0, 799, kBlack},   {27, 300, kBlack}, // front at 395: black left of it
        {27, 396, kBlack},                     // the white edge of the mask
        {53, 799, kWhite},                     // front at 5: the mask's clear edge at the right border
        {80, 700, kWhite},                     // front at -400: the right half is clear
        {107, 0, kWhite},                      // done: nothing covers the screen
        {107, 799, kWhite}, {200, 400, kWhite},
    };
    SCRNWIPE_start_wipe_in();
    expect_probes(probes);
}

TEST_F(ScreenWipeTest, WideScreenWipeOutEndsAllBlack) {
    common_aspect_ratio = 1920.0f / 1080.0f;
    common_effective_display_width = kWidth169;
    SCRNWIPE_start_wipe_out();
    ASSERT_EQ(ticks_until_idle(1000), 143);
    white_frame();
    COMMON_to_ortho();
    SCRNWIPE_draw();
    for (int x : {0, 200, 400, 600, 799})
        EXPECT_TRUE(near_colour(pixel_at(x, 300), kBlack)) << x << ": " << rgb_text(pixel_at(x, 300));
}

TEST_F(ScreenWipeTest, MissingMasksAreReportedTwiceAndClamped) {
    ScratchDir dir;
    GLuint old_in = scrnwipe_in_gfx, old_out = scrnwipe_out_gfx;
    const std::string err = capture_stderr([] { SCRNWIPE_load(); });
    for (const char *path : {"./gfx/transition/wipe_in.pcx", "./gfx/transition/wipe_out.pcx"}) {
        SCOPED_TRACE(path);
        EXPECT_NE(err.find(std::string("\033[31msrc/screenwipe.cpp, SCRNWIPE_load(), line ")), std::string::npos)
            << err;
        EXPECT_NE(err.find(std::string("missing asset: ") + path), std::string::npos) << err;
        EXPECT_NE(err.find(std::string("missing image: ") + path), std::string::npos) << err;
    }
    EXPECT_NE(scrnwipe_in_gfx, 0u);
    EXPECT_NE(scrnwipe_out_gfx, scrnwipe_in_gfx);
    for (GLuint tex : {scrnwipe_in_gfx, scrnwipe_out_gfx}) {
        COMMON_bind_texture(tex);
        GLint wrap_s = 0, wrap_t = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
        EXPECT_EQ(wrap_s, GL_CLAMP_TO_EDGE);
        EXPECT_EQ(wrap_t, GL_CLAMP_TO_EDGE);
    }
    SCRNWIPE_unload();
    EXPECT_EQ(scrnwipe_in_gfx, 0u);
    scrnwipe_in_gfx = old_in;
    scrnwipe_out_gfx = old_out;
}
