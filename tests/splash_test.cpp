// splash_test.cpp -- the splash screen: its build lines, the centred picture
// and the sequence of opening wipe, pause, closing wipe and hand-over.
#include "harness.h"
#include "pixels.h"

#include "screenwipe.h"
#include "splash.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>
#include <string>

namespace {

// The colour that stands in for a missing image, so seeing it where the real picture belongs means
// the file was not loaded.
const Rgb kGreen{0, 255, 0};
const Rgb kBlack{0, 0, 0};

std::string rgb_text(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// A tight tolerance, so that a dark part of the picture is less easily taken for black.
bool is_black(Rgb c) { return near_colour(c, kBlack, 4); }

} // namespace

class SplashTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { harness_start(); }
    const ScopedScreenWidth screen_; // the width and ratio each test finds come back after it
};

// The message of a plain report line "src/splash.cpp, SPLASH_init(), line N: message".
std::string message_of(const std::string &line) {
    // Strips the header and the line number, so the tests do not depend on where in the source a
    // report is made. A line of another shape comes back whole inside a "<no ...>" text, which
    // makes the comparison fail and shows the line in the failure message.
    const std::string header = "src/splash.cpp, SPLASH_init(), line ";
    if (line.compare(0, header.size(), header) != 0)
        return "<no header: " + line + ">";
    size_t at = header.size();
    // The cast matters because isdigit is undefined for negative values, which a plain char can
    // hold.
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
        ++at;
    // If no digit was passed, the line number is missing. A line that ends after the digits is
    // caught too, as comparing at the very end of a string finds nothing there to match.
    if (at == header.size() || line.compare(at, 2, ": ") != 0)
        return "<no line number: " + line + ">";
    return line.substr(at + 2);
}

TEST_F(SplashTest, InitWritesTheThreeBuildLines) {
    const std::string err = capture_stderr([] { SPLASH_init(); });
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Four lines for three reports, because the output opens with a line break. Checked with
    // ASSERT since the lines are indexed below.
    ASSERT_EQ(lines.size(), 4u) << err;
    EXPECT_EQ(lines[0], "") << "each report starts on a new line";
    EXPECT_EQ(message_of(lines[1]), "Public Demo #2");
    const std::string build = message_of(lines[2]);
    const std::string prefix = "Build number #0153 at ";
    ASSERT_EQ(build.compare(0, prefix.size(), prefix), 0) << build;
    // The build date and time, as in "Feb 24 2015 22:24:28".
    char month[4] = {};
    int day = 0, year = 0, hour = 0, minute = 0, second = 0, used = 0;
    // %n stores how many characters were read but is not counted in the result, hence 6 for seven
    // stored values.
    EXPECT_EQ(std::sscanf(build.c_str() + prefix.size(), "%3s %d %d %d:%d:%d%n", month, &day, &year, &hour, &minute,
                          &second, &used),
              6)
        << build;
    // The example date has 11 characters, a space follows and the time has 8: 20 in all. With the
    // check on `used` below, this rules out trailing text.
    EXPECT_EQ(build.size(), prefix.size() + 20) << build;
    EXPECT_EQ(size_t(used), build.size() - prefix.size()) << build;
    EXPECT_EQ(message_of(lines[3]), std::string("Will write savegames to ") + common_user_home_path);
    // getline accepts a last line without its line break, so the loop above could not tell.
    EXPECT_EQ(err.back(), '\n') << "the last line is ended";
}

struct CentringCase {
    float aspect;
    int first_column, last_column; // display pixels the picture covers
};

TEST_F(SplashTest, MissingPictureIsAGreenSquareCentredOnTheScreen) {
    // The picture is 512 units square. At width 800 it starts at (800 - 512) / 2 = 144 and its
    // last column is 655. On the wide screen 1066.67 units share 800 pixels, a factor of 0.75, so
    // 277.33 becomes 208 and the 512 units become 384 pixels.
    const CentringCase cases[] = {
        {1.3333334f, 144, 655},        // W = 800: x from 144
        {1920.0f / 1080.0f, 208, 591}, // W = 1066.67: x from 277.33, i.e. display pixel 208
    };
    // Has to exist before the load, which looks for ./gfx relative to the current folder and must
    // not find it.
    ScratchDir dir;
    std::string err = capture_stderr([] { SPLASH_load(); });
    EXPECT_NE(err.find("missing image: ./gfx/splash/splash.tga"), std::string::npos) << err;
    // SPLASH_draw paints the wipe as well, and a direction left by an earlier wipe could cover the
    // square.
    scrnwipe_direction = SCRNWIPE_NONE;
    for (const CentringCase &c : cases) {
        SCOPED_TRACE(c.aspect);
        common_aspect_ratio = c.aspect;
        common_effective_display_width = 600.0f * c.aspect;
        begin_frame();
        SPLASH_draw();
        const struct {
            int x, y;
            Rgb colour;
        } probes[] = {
            {c.first_column + 1, 300, kGreen},
            {c.last_column - 1, 300, kGreen},
            {c.first_column - 2, 300, kBlack},
            {c.last_column + 2, 300, kBlack},
            {400, 44, kGreen},
            {400, 555, kGreen},
            {400, 43, kBlack},
            {400, 556, kBlack},
        };
        // Columns are probed 1 pixel inside and 2 outside, which leaves room for rounding. Rows
        // are probed exactly: the square runs from (600 - 512) / 2 = 44 to 555 at both widths.
        for (const auto &p : probes)
            EXPECT_TRUE(near_colour(pixel_at(p.x, p.y), p.colour))
                << "at " << p.x << "," << p.y << ": " << rgb_text(pixel_at(p.x, p.y));
    }
    SPLASH_unload();
    EXPECT_EQ(splash_gfx, 0u);
}

// The splash runs once a program run, so one test walks the whole sequence.
TEST_F(SplashTest, SequenceWipesInPausesOnceWipesOutAndAsksForTheMenu) {
    using Clock = std::chrono::steady_clock;
    // The front moves 15 units a tick and has to travel 1600: 106 moves make 1590, 107 make 1605.
    const int kOpeningEnds = 108; // tick 1 starts the wipe; it moves on the next 107
    const int kClosingEnds = 108 + 107;
    common_aspect_ratio = 1.3333334f;
    common_effective_display_width = 800.0f;
    SCRNWIPE_load();
    SPLASH_load();
    common_curr_state_done = 0;
    // Starts as something other than the menu, so that the check at the end proves the splash
    // asked for it.
    common_next_state = COMMON_STATE_SPLASH;
    // No key and no click: the whole hold (splash_skip_test cuts it short).
    key[KEY_ESC] = 0;
    mouse_b = 0;

    int long_ticks = 0, done_at = 0;
    double pause_ms = 0;
    bool saw_picture = false;
    for (int tick = 1; tick <= kClosingEnds + 5; ++tick) {
        // The hold blocks inside SPLASH_tick, so the only outward sign of it is how long that call
        // takes. A steady clock is used because a change of the system time would falsify the
        // measurement.
        const Clock::time_point before = Clock::now();
        SPLASH_tick();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
        if (ms >= SPLASH_HOLD_MS) {
            ++long_ticks;
            pause_ms = ms;
            EXPECT_EQ(tick, kOpeningEnds) << "the pause follows the end of the opening wipe";
        }
        if (tick == 1) {
            EXPECT_EQ(scrnwipe_state, SCRNWIPE_RUNNING);
            EXPECT_EQ(scrnwipe_direction, SCRNWIPE_IN);
        }
        // One tick before the opening wipe ends, it must still be the one running.
        if (tick == kOpeningEnds - 1) {
            EXPECT_EQ(scrnwipe_direction, SCRNWIPE_IN);
        }
        // Opening wipe, hold and start of the closing wipe all fall in this one tick. The front is
        // still at 800 because its first move comes in tick 109, and so the closing wipe ends at
        // 108 + 107 = 215.
        if (tick == kOpeningEnds) {
            EXPECT_EQ(scrnwipe_state, SCRNWIPE_RUNNING);
            EXPECT_EQ(scrnwipe_direction, SCRNWIPE_OUT);
            EXPECT_EQ(scrnwipe_hpos, 800);
        }
        // Keeps the first tick with the flag set; the later ticks leave it alone.
        if (common_curr_state_done && !done_at)
            done_at = tick;
        if (tick == 60 || tick == kOpeningEnds || tick == kOpeningEnds + 60 || tick == kClosingEnds) {
            begin_frame();
            SPLASH_draw();
            save_frame_ppm(::testing::TempDir() + "splash_tick_" + std::to_string(tick) + ".ppm"); // to look at
            // The closing wipe has started but not moved, so it hides nothing and the picture can
            // be judged.
            if (tick == kOpeningEnds) {
                // The whole picture shows: neither black nor the placeholder.
                const Rgb centre = pixel_at(400, 300), corner = pixel_at(150, 50);
                saw_picture = !is_black(centre) && !near_colour(centre, kGreen, 40) && !near_colour(corner, kGreen, 40);
                // The picture begins at x 144, so 100 lies in the empty margin.
                EXPECT_TRUE(is_black(pixel_at(100, 300))) << "left of the picture";
            }
            if (tick == kClosingEnds) {
                for (int x : {0, 400, 799})
                    EXPECT_TRUE(is_black(pixel_at(x, 300))) << x << ": " << rgb_text(pixel_at(x, 300));
            }
        }
    }
    key[KEY_ESC] = 0;
    mouse_b = 0;
    EXPECT_EQ(long_ticks, 1) << "exactly one tick holds the picture";
    EXPECT_GE(pause_ms, SPLASH_HOLD_MS);
    EXPECT_TRUE(saw_picture);
    EXPECT_EQ(done_at, kClosingEnds) << "the menu is asked for in the tick the closing wipe ends";
    EXPECT_EQ(common_curr_state_done, -1);
    EXPECT_EQ(common_next_state, COMMON_STATE_MAINMENU);
    EXPECT_EQ(scrnwipe_state, SCRNWIPE_IDLE);

    // The sequence never restarts: later ticks start no wipe.
    common_curr_state_done = 0;
    // With the flag cleared, one more tick must ask for the menu again without going back to the
    // opening wipe.
    SPLASH_tick();
    EXPECT_EQ(scrnwipe_state, SCRNWIPE_IDLE);
    EXPECT_EQ(common_curr_state_done, -1);
    SPLASH_unload();
    SCRNWIPE_unload();
}
