// gameclock_test.cpp -- the round clock's hourglass, time and gain notes drawn
// on the real display (its counting is in gameclock_rules_test.cpp).
#include "harness.h"
#include "pixels.h"
#include "textures.h"

#include "gameclock.h"
#include "gameplay.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

void ticks(int n) {
    for (int i = 0; i < n; ++i)
        GMCLK_tick();
}

int note_with_text(const char *text) {
    for (int i = 0; i < GMCLK_NOTES; ++i)
        if (gmclk_announcement_pool[i].timer > 0 && std::strcmp(gmclk_announcement_pool[i].text, text) == 0)
            return i;
    return -1;
}

class GameClockTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { harness_start(); }
    void SetUp() override { GMCLK_reset(GMCLK_ROUND_START); }
};

// ---- drawing -------------------------------------------------------------------

class GameClockDrawTest : public GameClockTest {
  protected:
    void SetUp() override {
        GameClockTest::SetUp();
        stand_ins_.put(gmclk_sandtop_gfx, solid_texture(255, 0, 0));
        stand_ins_.put(gmclk_sandbot_gfx, solid_texture(0, 0, 255));
        stand_ins_.put(gmclk_hourglass_gfx, solid_texture(0, 0, 0, 0)); // a clear glass shows the sand as it is
        stand_ins_.put(common_gamefont, solid_texture(255, 255, 255));  // every glyph a full square
    }
    void TearDown() override { stand_ins_.undo(); }
    static Rgb at(int x, int y) { return pixel_at(x, y); }
    StandInTextures stand_ins_;
};

struct SandCase {
    int tenths;
    float top_surface;    // y where the top sand begins
    float bottom_surface; // y where the bottom sand begins (288: none)
};

class GameClockSandTest : public GameClockDrawTest, public ::testing::WithParamInterface<SandCase> {};

TEST_P(GameClockSandTest, SandSurfacesFollowTheTimeLeft) {
    const SandCase &c = GetParam();
    GMCLK_reset(c.tenths);
    begin_frame();
    GMCLK_draw();
    const int x = 800 - 96; // the middle of the glass
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0};
    EXPECT_TRUE(near_colour(at(x, int(c.top_surface) - 2), black)) << "above the top sand";
    EXPECT_TRUE(near_colour(at(x, int(c.top_surface) + 2), red)) << "top sand";
    EXPECT_TRUE(near_colour(at(x, 158), red)) << "top sand reaches the middle";
    if (c.bottom_surface < 286) {
        EXPECT_TRUE(near_colour(at(x, int(c.bottom_surface) - 2), red)) << "just above the bottom sand";
        EXPECT_TRUE(near_colour(at(x, int(c.bottom_surface) + 2), blue)) << "bottom sand";
        EXPECT_TRUE(near_colour(at(x, 286), blue));
    } else {
        EXPECT_TRUE(near_colour(at(x, 286), red)) << "no bottom sand at all";
    }
    EXPECT_TRUE(near_colour(at(800 - 162, 200), black)) << "left of the glass";
    EXPECT_TRUE(near_colour(at(800 - 30, 200), black)) << "right of the glass";
}

INSTANTIATE_TEST_SUITE_P(Times, GameClockSandTest,
                         ::testing::Values(SandCase{0, 145.5f, 174.5f}, SandCase{300, 74.56f, 245.44f},
                                           SandCase{480, 32.0f, 288.0f}, SandCase{600, 32.0f, 288.0f}));

struct TimeColourCase {
    int tenths;
    Rgb colour; // at alpha 192 over black
};

class GameClockTimeColourTest : public GameClockDrawTest, public ::testing::WithParamInterface<TimeColourCase> {};

TEST_P(GameClockTimeColourTest, TimeTextTurnsRedAsTimeRunsOut) {
    GMCLK_reset(GetParam().tenths);
    begin_frame();
    GMCLK_draw();
    EXPECT_TRUE(near_colour(at(800 - 184 + 8, 300), GetParam().colour)) << GetParam().tenths;
}

INSTANTIATE_TEST_SUITE_P(Times, GameClockTimeColourTest,
                         ::testing::Values(TimeColourCase{300, {192, 192, 192}}, TimeColourCase{101, {192, 192, 192}},
                                           TimeColourCase{100, {192, 120, 120}}, TimeColourCase{51, {192, 120, 120}},
                                           TimeColourCase{50, {192, 48, 48}}, TimeColourCase{0, {192, 48, 48}}));

// A note slides in from the right edge to 200 units from it, but its text never
// leaves the screen: it starts where the whole text fits (every glyph of the
// test font is a full square: a note of n characters is 20 n + 8 units wide).
// On an 800-wide screen it stops 12 units right of the board's frame (which
// ends at 106 + 512) instead.
struct NoteCase {
    const char *name;
    float width; // of the logical screen
    const char *text;
    int ticks;  // since the note was spawned
    float left; // where its first glyph starts
};

class GameClockNoteTest : public GameClockDrawTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(GameClockNoteTest, NoteStaysInsideTheScreen) {
    const NoteCase &c = GetParam();
    const ScopedScreenWidth screen(c.width);
    GMCLK_spawn_announcement(c.text);
    const int row = note_with_text(c.text);
    ASSERT_GE(row, 0);
    GMCLK_should_count_down = 0;
    ticks(c.ticks);
    begin_frame();
    GMCLK_draw();
    const float to_pixels = 800.0f / c.width;
    const int y = 344 + 28 * row + 10;
    int first = -1, last = -1;
    for (int x = 0; x < 800; ++x) {
        if (near_colour(at(x, y), {255, 255, 255})) {
            last = x;
            if (first < 0)
                first = x;
        }
    }
    const float text_width = 20.0f * float(std::strlen(c.text)) + 8;
    EXPECT_NEAR(first, c.left * to_pixels, 1.5) << "where the note starts";
    EXPECT_NEAR(last - first + 1, text_width * to_pixels, 2) << "the whole text is on the screen";
}

INSTANTIATE_TEST_SUITE_P(Notes, GameClockNoteTest,
                         ::testing::Values(NoteCase{"FreshGainNoteStartsWhereItFits", 800, "+1.6 sec", 0, 632},
                                           NoteCase{"GainNoteHeldWhileItWouldLeaveTheScreen", 800, "+1.6 sec", 10, 632},
                                           NoteCase{"GainNoteAtRestClearOfTheBoardFrame", 800, "+1.6 sec", 29, 630},
                                           NoteCase{"CutLongNoteStartsWhereItFits", 800, "+10.0 se", 0, 632},
                                           NoteCase{"ShortNoteKeepsItsSlideWhereItFits", 800, "+1", 10, 730},
                                           NoteCase{"ShortNoteAtTheEdgeStartsWhereItFits", 800, "+1", 0, 752},
                                           NoteCase{"WideScreenGainNoteStartsWhereItFits", 960, "+1.6 sec", 0, 792},
                                           NoteCase{"WideScreenGainNoteAtRest", 960, "+1.6 sec", 29, 760}),
                         CaseName());

TEST_F(GameClockDrawTest, NoteFadesOverItsLastTicks) {
    GMCLK_add(16);
    const int row = note_with_text("+1.6 sec");
    ASSERT_GE(row, 0);
    const int y = 344 + 28 * row + 10;
    GMCLK_should_count_down = 0;
    ticks(120 - 32); // 32 ticks left: alpha 128
    begin_frame();
    GMCLK_draw();
    EXPECT_TRUE(near_colour(at(630 + 4, y), {128, 128, 128}));
    EXPECT_TRUE(near_colour(at(630 - 4, y), {0, 0, 0}));

    ticks(32);
    begin_frame();
    GMCLK_draw();
    EXPECT_TRUE(near_colour(at(630 + 4, y), {0, 0, 0})) << "gone after 120 ticks";
}

TEST_F(GameClockDrawTest, HourglassKeepsItsDistanceFromTheRightEdgeOnAWideScreen) {
    {
        const ScopedScreenWidth wide(960);
        begin_frame(); // 960 units across the 800 pixels
        GMCLK_draw();
    }
    // The glass spans x 800 .. 928 of 960 units: pixels 667 .. 773.
    EXPECT_TRUE(near_colour(pixel_at(720, 200), {255, 0, 0}));
    EXPECT_TRUE(near_colour(pixel_at(650, 200), {0, 0, 0}));
    EXPECT_TRUE(near_colour(pixel_at(790, 200), {0, 0, 0}));
}

// The notes at rest never cover the board's gold frame, at the window's width
// and on wide full screens: drawn with the generated frame where a round rests
// it, the frame's rightmost gold lies left of the notes' first pixel.
class GameClockNoteClearOfFrameTest : public GameClockDrawTest, public ::testing::WithParamInterface<float> {};

TEST_P(GameClockNoteClearOfFrameTest, NotesAtRestKeepClearOfTheBoardFrame) {
    const ScopedScreenWidth screen(GetParam());
    const LoadedPictures art({"./gfx/puzzle/puzzle-border.tga"});
    const auto &[border] = art.textures();
    const int rows_top = 344, rows_bottom = 344 + 28 * GMCLK_NOTES;
    auto extent = [&](bool rightmost) {
        int found = rightmost ? -1 : 800;
        for (int y = rows_top; y < rows_bottom; ++y)
            for (int x = 0; x < 800; ++x)
                if (!near_colour(at(x, y), {0, 0, 0}, 8))
                    found = rightmost ? std::max(found, x) : std::min(found, x);
        return found;
    };

    begin_frame();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    COMMON_draw_sprite(border, float(GAMEPLAY_board_rest_x()), 48, 1, 512, 512);
    const int frame_right = extent(true);
    ASSERT_GT(frame_right, 300) << "the frame is drawn";

    for (int i = 0; i < GMCLK_NOTES; ++i)
        GMCLK_add(16 + i);
    GMCLK_should_count_down = 0;
    ticks(40); // every note at rest
    begin_frame();
    GMCLK_draw();
    const int notes_left = extent(false);
    EXPECT_GT(notes_left, frame_right + 2) << "screen " << GetParam() << " units wide";
    EXPECT_LT(notes_left, 800) << "the notes are drawn";
    EXPECT_TRUE(near_colour(at(799, rows_top + 10), {0, 0, 0})) << "the notes end on the screen";
}

// 4:3 (the window), 16:10, 16:9 and 21:9 full screens.
INSTANTIATE_TEST_SUITE_P(Widths, GameClockNoteClearOfFrameTest, ::testing::Values(800.0f, 960.0f, 1066.6666f, 1400.0f));

TEST_F(GameClockTest, GeneratedHourglassShowsSandAtTheStartOfARound) {
    GMCLK_load();
    GMCLK_reset(300);
    begin_frame();
    GMCLK_draw();
    save_frame_ppm("gameclock_hourglass.ppm");
    // Something is drawn inside the glass: sand or frame.
    const Rgb mid_top = pixel_at(800 - 96, 120), mid_bottom = pixel_at(800 - 96, 270);
    EXPECT_GT(mid_top.r + mid_top.g + mid_top.b, 60);
    EXPECT_GT(mid_bottom.r + mid_bottom.g + mid_bottom.b, 60);
    GMCLK_unload();
}

// With no time left the top bulb is empty: drawn with the real sand, the upper
// bulb looks exactly as with no top sand at all; at 30.0 seconds it does not.
TEST_F(GameClockTest, GeneratedHourglassTopBulbIsEmptyAtZero) {
    GMCLK_load();
    const GLuint real_sand = gmclk_sandtop_gfx;
    const GLuint no_sand = solid_texture(0, 0, 0, 0);
    auto top_bulb_differs = [&](int tenths) {
        std::vector<Rgb> with, without;
        for (GLuint sand : {real_sand, no_sand}) {
            const TextureSwap swap(gmclk_sandtop_gfx, sand);
            GMCLK_reset(tenths);
            begin_frame();
            GMCLK_draw();
            std::vector<Rgb> &column = sand == real_sand ? with : without;
            for (int y = 40; y < 160; y += 2)
                for (int x = 800 - 120; x <= 800 - 72; x += 4)
                    column.push_back(pixel_at(x, y));
        }
        int differ = 0;
        for (size_t i = 0; i < with.size(); ++i)
            differ += !near_colour(with[i], without[i], 4);
        return differ;
    };
    EXPECT_EQ(top_bulb_differs(0), 0) << "sand left in the top bulb at 0.0 s";
    EXPECT_GT(top_bulb_differs(300), 100) << "the top sand shows at 30.0 s";
    glDeleteTextures(1, &no_sand);
    GMCLK_unload();
}

} // namespace

// The sand is drawn as the part of each picture that is not clear: at every
// amount of time, over a busy background, the glass shows what the whole
// strips show (the same pictures loaded again, whose parts are not known).
TEST_F(GameClockTest, SandDrawnAsItsInkShowsWhatTheWholeStripsShow) {
    GMCLK_load();
    const auto draw = [](int tenths) {
        GMCLK_reset(tenths);
        begin_frame();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        for (int stripe = 0; stripe < 30; ++stripe) {
            glColor3ub(GLubyte(200 - 6 * stripe), GLubyte(50 + 5 * stripe), GLubyte(30 * stripe % 256));
            glRectf(0, float(stripe * 10), 800, float(stripe * 10 + 10));
        }
        GMCLK_draw();
        return frame_pixels();
    };
    for (int tenths : {0, 1, 77, 240, 300, 479, 480}) {
        SCOPED_TRACE(tenths);
        const std::vector<Rgb> parts = draw(tenths);
        StandInTextures whole;
        whole.put(gmclk_sandtop_gfx,
                  COMMON_load_sized_texture("./gfx/timer/sand-top.tga", 128, 128, GL_REPEAT, COMMON_ANYWHERE));
        whole.put(gmclk_sandbot_gfx,
                  COMMON_load_sized_texture("./gfx/timer/sand-bottom.tga", 128, 128, GL_REPEAT, COMMON_ANYWHERE));
        const std::vector<Rgb> strips = draw(tenths);
        whole.undo();
        EXPECT_LE(largest_difference(parts, strips), 1);
    }
    GMCLK_unload();
}
