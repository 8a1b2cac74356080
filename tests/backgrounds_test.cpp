// backgrounds_test.cpp -- the scrolling galaxy and the falling stars: hand-over,
// scatter and respawn rules, the missing-asset check, and what is drawn.
#include "harness.h"
#include "pixels.h"
#include "textures.h"

#include "backgrounds.h"

#include <GL/gl.h>
#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <string>

namespace {

// The width of a 16:9 screen 600 units high, about 1066.67; int(kWide) is 1066.
const float kWide = 600.0f * 16.0f / 9.0f;

// Mean difference per channel (0..255) between two rows of a drawn frame.
double row_step(const std::vector<Rgb> &frame, int y0, int y1) {
    // The sum runs over three channels of each pixel in the row, hence the divisor: two rows that
    // differ by 2 in every channel give 2.0. The frame is stored row by row.
    double sum = 0.0;
    for (int x = 0; x < COMMON_DISPLAY_W; ++x) {
        const Rgb a = frame[size_t(y0) * COMMON_DISPLAY_W + x], b = frame[size_t(y1) * COMMON_DISPLAY_W + x];
        sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    return sum / (3.0 * COMMON_DISPLAY_W);
}

} // namespace

// The pictures are loaded once for the whole suite, so a test that unloads them must load them
// again before it ends. The scroll offset and picture numbers are reset before each test.
class BackgroundsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        harness_start();
        BKGRND_load();
    }
    static void TearDownTestSuite() { BKGRND_unload(); }
    void SetUp() override {
        common_effective_display_width = 800.0f;
        bkgrnd_galaxy_scroll_amt = 0;
        bkgrnd_curr_image = bkgrnd_prev_image = bkgrnd_next_image = 0;
    }
    // The width is a global that other suites read too, so a wide value must not outlast the test
    // that set it.
    void TearDown() override { common_effective_display_width = 800.0f; }
};

TEST_F(BackgroundsTest, HandOverComesOnlyPastTheScreenWidth) {
    for (float w : {800.0f, kWide}) {
        common_effective_display_width = w;
        bkgrnd_curr_image = 2;
        bkgrnd_prev_image = 4;
        bkgrnd_next_image = 3;
        // The scroll moves a quarter unit a tick, which a float holds exactly at both widths, so
        // the first tick lands on W itself. The second goes past it: current 2 becomes previous,
        // next 3 becomes current, and the offset restarts at 0.
        bkgrnd_galaxy_scroll_amt = w - 0.25f;
        BKGRND_tick_galaxy();
        EXPECT_FLOAT_EQ(bkgrnd_galaxy_scroll_amt, w) << "an offset of exactly W stays";
        EXPECT_EQ(bkgrnd_curr_image, 2);
        EXPECT_EQ(bkgrnd_prev_image, 4);
        BKGRND_tick_galaxy();
        EXPECT_FLOAT_EQ(bkgrnd_galaxy_scroll_amt, 0) << w;
        EXPECT_EQ(bkgrnd_curr_image, 3) << w;
        EXPECT_EQ(bkgrnd_prev_image, 2) << w;
        EXPECT_EQ(bkgrnd_next_image, 3) << "the next picture stays set";
    }
}

TEST_F(BackgroundsTest, OneFullScrollTakes3201TicksAtWidth800) {
    // 800 / 0.25 = 3200 ticks reach the width, and one more passes it. The limit of 5000 ends the
    // loop if the hand-over never comes.
    int ticks = 0;
    while (bkgrnd_curr_image == 0 && ticks < 5000) {
        bkgrnd_next_image = 1;
        BKGRND_tick_galaxy();
        ++ticks;
    }
    EXPECT_EQ(ticks, 3201);
}

TEST_F(BackgroundsTest, NextImageIsTakenRoundTheSixPictures) {
    // Negative numbers wrap upwards, so -1 gives 5. A bare % would not do, as -1 % 6 is -1 in C++
    // and would index before the array.
    const struct { int next, index; } cases[] = {{0, 0}, {1, 1}, {5, 5}, {6, 0}, {7, 1}, {13, 1}, {-1, 5}, {-6, 0}};
    for (const auto &c : cases) {
        BKGRND_set_next(c.next);
        EXPECT_EQ(bkgrnd_next_image, c.index) << c.next;
    }
}

TEST_F(BackgroundsTest, StarsFallBy1OverDepthAndRespawnAboveTheScreenAt600) {
    // The cases sit on either side of the edge, judged after the step: 599.4 + 1/2 = 599.9 stays,
    // 599.5 + 1/2 = 600 respawns, and 599.7 + 1/3 is just past 600.
    const struct {
        float y;
        int depth;
        bool respawns;
    } cases[] = {
        {598.5f, 1, false}, {599.0f, 1, true},  {599.4f, 2, false},
        {599.5f, 2, true},  {599.6f, 3, false}, {599.7f, 3, true},
    };
    for (const auto &c : cases) {
        // The stars are shared by the whole suite, so they are saved here and put back at the end
        // of each case. The checks between are EXPECT, which lets a failed one still reach the
        // restore.
        bkgrnd_star saved[BKGRND_STARS];
        std::copy(std::begin(bkgrnd_stars), std::end(bkgrnd_stars), saved);
        for (bkgrnd_star &s : bkgrnd_stars)
            s = {10, 0.0f, 1};
        bkgrnd_stars[7] = {333, c.y, c.depth};
        BKGRND_tick_stars();
        const bkgrnd_star &s = bkgrnd_stars[7];
        if (c.respawns) {
            EXPECT_FLOAT_EQ(s.y, -23.0f) << c.y << " depth " << c.depth;
            EXPECT_GE(s.depth, 1);
            EXPECT_LE(s.depth, 3);
        } else {
            EXPECT_FLOAT_EQ(s.y, c.y + 1.0f / float(c.depth)) << c.y << " depth " << c.depth;
            EXPECT_EQ(s.x, 333);
            EXPECT_EQ(s.depth, c.depth);
        }
        EXPECT_FLOAT_EQ(bkgrnd_stars[0].y, 1.0f) << "the others fell a unit";
        std::copy(std::begin(saved), std::end(saved), bkgrnd_stars);
    }
}

TEST_F(BackgroundsTest, RespawnCoversTheWholeWidthWhileTheScatterCoversOnly800) {
    common_effective_display_width = kWide;
    // A fixed seed makes std::rand() give the same sequence on each run.
    std::srand(7);
    BKGRND_reset_stars();
    bool depth_seen[4] = {};
    for (const bkgrnd_star &s : bkgrnd_stars) {
        EXPECT_GE(s.x, 0);
        EXPECT_LT(s.x, 800) << "the first scatter stays within 800 units";
        EXPECT_GE(s.y, 0);
        EXPECT_LT(s.y, 600);
        ASSERT_GE(s.depth, 1);
        ASSERT_LE(s.depth, 3);
        depth_seen[s.depth] = true;
    }
    EXPECT_TRUE(depth_seen[1] && depth_seen[2] && depth_seen[3]);

    int beyond_800 = 0, respawns = 0;
    for (int round = 0; round < 4; ++round) {
        // Even the slowest star, at depth 3, moves a third of a unit, so from 599.9 each one
        // passes 600 and respawns in the next tick.
        for (bkgrnd_star &s : bkgrnd_stars)
            s.y = 599.9f;
        BKGRND_tick_stars();
        for (const bkgrnd_star &s : bkgrnd_stars) {
            ++respawns;
            EXPECT_GE(s.x, 0);
            EXPECT_LT(s.x, int(kWide));
            beyond_800 += s.x >= 800;
        }
    }
    // The strip beyond 800 is about a quarter of the width, 266 of 1066, so an even spread puts
    // about a quarter of the respawns there. Asking for an eighth leaves room for chance.
    EXPECT_GT(beyond_800, respawns / 8) << "respawned stars reach the right-hand part";
    BKGRND_reset_stars();
}

TEST_F(BackgroundsTest, MissingGalaxiesAreReportedBeforeTheLoaderReportsThem) {
    BKGRND_unload();
    const std::string err = capture_stderr_without_data([] { BKGRND_load(); });
    for (int n = 1; n <= BKGRND_IMAGES; ++n) {
        const std::string path = "./gfx/background/bgscroll" + std::to_string(n) + ".tga";
        const size_t ours = err.find("missing asset: " + path);
        const size_t loader = err.find("missing image: " + path);
        ASSERT_NE(ours, std::string::npos) << err;
        EXPECT_NE(loader, std::string::npos) << err;
        EXPECT_LT(ours, loader) << "the pre-check comes first";
    }
    // The newline directly before the path leaves no place for a colour code such as the red one
    // that other reports start with.
    EXPECT_NE(err.find("\nsrc/backgrounds.cpp, BKGRND_load(), line "), std::string::npos) << "plain header: " << err;
    EXPECT_EQ(err.find("missing asset: ./gfx/background/star.tga"), std::string::npos) << "no pre-check for the star";
    EXPECT_NE(err.find("missing image: ./gfx/background/star.tga"), std::string::npos);
    BKGRND_unload();
    // Loads the real pictures again, because the tests that follow share them.
    BKGRND_load();
}

TEST_F(BackgroundsTest, OnlyTheGalaxiesToBeShownAreUploadedAndTheyAreTheRightPictures) {
    BKGRND_unload();
    BKGRND_load(); // the current, previous and next pictures are all the first
    EXPECT_NE(bkgrnd_gfx[0], 0u);
    for (int i = 1; i < BKGRND_IMAGES; ++i)
        EXPECT_EQ(bkgrnd_gfx[i], 0u) << "galaxy " << i + 1 << " is not shown yet";
    // Choosing a next picture uploads it at that moment, and slot 2 stays empty because nothing
    // has asked for it. The name is needed well before the hand-over shows the picture.
    BKGRND_set_next(1); // as the menu does
    ASSERT_NE(bkgrnd_gfx[1], 0u);
    EXPECT_EQ(bkgrnd_gfx[2], 0u);

    // With the same picture as current and previous, both parts of the frame come from slot 1, so
    // the comparison with file 2 covers the whole screen.
    bkgrnd_curr_image = bkgrnd_prev_image = 1;
    bkgrnd_galaxy_scroll_amt = 300;
    begin_frame();
    BKGRND_draw_galaxy();
    const std::vector<Rgb> uploaded = frame_pixels();
    StandInTextures stand_ins;
    stand_ins.put(bkgrnd_gfx[1], COMMON_load_texture("./gfx/background/bgscroll2.tga", COMMON_FULL_SIZE_ONLY));
    begin_frame();
    BKGRND_draw_galaxy();
    EXPECT_TRUE(frame_pixels() == uploaded) << "the picture of file 2 is in slot 1";
}

// Wherever the picture coming in above meets the one going out below, the
// two rows either side of the join differ no more than neighbouring rows of
// the pictures themselves: no line crawls down the screen, for any two of the
// six (the menu shows 1 over 1, 2 over 1 and 2 over 2; the rest may come).
TEST_F(BackgroundsTest, TheJoinOfAnyTwoGalaxiesShowsNoStep) {
    // Pictures are uploaded only when chosen, and the loop below sets the current and previous
    // numbers directly, which would skip that upload.
    for (int i = 0; i < BKGRND_IMAGES; ++i)
        BKGRND_set_next(i); // every picture uploaded
    BKGRND_set_next(0);
    const int join = 300; // the scroll offset: the coming picture ends on the row above
    bkgrnd_galaxy_scroll_amt = float(join);
    for (int above = 0; above < BKGRND_IMAGES; ++above) {
        for (int below = 0; below < BKGRND_IMAGES; ++below) {
            bkgrnd_curr_image = above;
            bkgrnd_prev_image = below;
            begin_frame();
            BKGRND_draw_galaxy(); // the stars fall across the join: left out
            const std::vector<Rgb> frame = frame_pixels();
            // The pictures' own change from row to row, away from the join.
            double own = 0.0;
            int pairs = 0;
            for (int y = 20; y < COMMON_DISPLAY_H - 20; y += 10) {
                // Leaves out rows 290, 300 and 310, so the join cannot raise the average it is
                // measured against.
                if (std::abs(y - join) < 20)
                    continue;
                own += row_step(frame, y, y + 1);
                ++pairs;
            }
            own /= pairs;
            const double step = row_step(frame, join - 1, join);
            // The half added at the end keeps very smooth pictures from failing on rounding alone:
            // with an own change of 2.0 the join may reach 3.5, with 0 still 0.5.
            EXPECT_LE(step, own * 1.5 + 0.5) << "galaxy " << above + 1 << " over galaxy " << below + 1 << ": step "
                                             << step << " at the join, " << own << " between neighbouring rows";
        }
    }
    bkgrnd_curr_image = bkgrnd_prev_image = 0;
    bkgrnd_galaxy_scroll_amt = 0;
}

TEST_F(BackgroundsTest, GalaxyMovesDownByTheOffsetWithTheComingPictureAbove) {
    StandInTextures stand_ins;
    stand_ins.put(bkgrnd_gfx[1], solid_texture_loaded({200, 0, 0})); // coming in from the top
    stand_ins.put(bkgrnd_gfx[2], solid_texture_loaded({0, 0, 200})); // going out at the bottom
    bkgrnd_curr_image = 1;
    bkgrnd_prev_image = 2;
    // At an offset of 150 the coming picture fills rows 0 to 149 and the going one starts at row
    // 150, so the probes at 149 and 150 pin the join to the pixel.
    bkgrnd_galaxy_scroll_amt = 150;
    begin_frame();
    BKGRND_draw_galaxy();
    EXPECT_TRUE(near_colour(pixel_at(400, 149), {200, 0, 0}));
    EXPECT_TRUE(near_colour(pixel_at(10, 0), {200, 0, 0}));
    EXPECT_TRUE(near_colour(pixel_at(400, 150), {0, 0, 200}));
    EXPECT_TRUE(near_colour(pixel_at(799, 599), {0, 0, 200}));
}

TEST_F(BackgroundsTest, StarsAreDrawnAdditivelyWithTheSizeAndGreyOfTheirDepth) {
    StandInTextures stand_ins;
    stand_ins.put(bkgrnd_star_gfx, solid_texture_loaded({255, 255, 255}));
    bkgrnd_star saved[BKGRND_STARS];
    std::copy(std::begin(bkgrnd_stars), std::end(bkgrnd_stars), saved);
    // On black the greys come out as 195, 143 and 99. Two overlapping stars reach 255 at depths 1
    // and 2, so only depth 3, with 198, shows the sum below the limit.
    const struct { int depth, size, grey; } cases[] = {{1, 20, 223}, {2, 17, 191}, {3, 14, 159}};
    for (const auto &c : cases) {
        // Source factor source colour: a grey g lands on black as g * g / 255.
        const int lit = c.grey * c.grey / 255;
        for (bkgrnd_star &s : bkgrnd_stars)
            s = {0, -100.0f, 1}; // off screen
        bkgrnd_stars[0] = {300, 200.0f, c.depth};
        // Shifted by half a star, which leaves the left half to the first star alone. At size 20
        // the probe at 309, 219 is its bottom row, and 300, 220 is just below it.
        bkgrnd_stars[1] = {300 + c.size / 2, 200.0f, c.depth}; // overlapping: light adds up
        begin_frame();
        BKGRND_draw_stars();
        EXPECT_TRUE(near_colour(pixel_at(300, 200), {lit, lit, lit}, 3)) << c.depth;
        EXPECT_TRUE(near_colour(pixel_at(299 + c.size / 2, 199 + c.size), {lit, lit, lit}, 3)) << c.depth;
        EXPECT_TRUE(near_colour(pixel_at(300, 200 + c.size), {0, 0, 0}, 3)) << c.depth;
        const int both = std::min(255, 2 * lit);
        EXPECT_TRUE(near_colour(pixel_at(300 + c.size / 2, 205), {both, both, both}, 4))
            << "light adds up, " << c.depth;
    }
    std::copy(std::begin(saved), std::end(saved), bkgrnd_stars);
}

// ---- the galaxy's copies --------------------------------------------------------------

namespace {

const COMMON_pixel_box kBoard = {144, 48, 656, 560}; // the round's hidden box in the window
const COMMON_pixel_box kNothingHidden = {0, 0, 0, 0};

// The galaxy alone (the stars out of sight), frame after frame from the
// scroll offset start, one tick each, every every-th frame kept; drawn whole
// every frame when whole.
std::vector<std::vector<Rgb>> galaxy_frames(float start, int ticks, int every, const COMMON_pixel_box &hidden,
                                            bool whole) {
    for (bkgrnd_star &star : bkgrnd_stars)
        star.y = -100;
    bkgrnd_galaxy_scroll_amt = start;
    BKGRND_forget_copies();
    std::vector<std::vector<Rgb>> frames;
    for (int t = 0; t < ticks; ++t) {
        if (whole)
            BKGRND_forget_copies();
        begin_frame();
        BKGRND_draw_around(hidden);
        if (t % every == 0)
            frames.push_back(frame_pixels());
        BKGRND_tick_galaxy(); // the stars stay where they are
    }
    return frames;
}

} // namespace

// Drawn from its copies, the galaxy shows in every frame the pixels that
// drawing it whole gives, over the whole screen and round the board, in the
// window and on a wide screen, through a hand-over from one picture to another,
// and over hundreds of rows (the copies' rows wrap round, their stocks of rows
// above the screen run out and are drawn again); the copies made by the
// framebuffer blit (this machine's driver has it) and as a driver without it
// makes them.
TEST_F(BackgroundsTest, CopiesShowThePixelsOfTheWholeGalaxyFrameAfterFrame) {
    BKGRND_set_next(1);
    for (const int blits : {1, 0}) {
        SCOPED_TRACE(blits ? "framebuffer blits" : "texture copies");
        BKGRND_drop_copies();
        COMMON_use_frame_blits(blits);
        ASSERT_EQ(COMMON_frame_blits(), blits);
        const struct {
            float width, start;
            int ticks, every;
            COMMON_pixel_box hidden;
            const char *what;
        } cases[] = {
            {800.0f, 37.0f, 30, 1, kNothingHidden, "menu"},     {800.0f, 410.5f, 30, 1, kBoard, "round"},
            {kWide, 1.25f, 30, 1, kNothingHidden, "wide menu"}, {800.0f, 795.0f, 30, 1, kNothingHidden, "hand-over"},
            {800.0f, 20.0f, 1600, 37, kBoard, "a long round"},
        };
        for (const auto &c : cases) {
            const ScopedScreenWidth width(c.width);
            bkgrnd_curr_image = 1;
            bkgrnd_prev_image = 0;
            bkgrnd_next_image = 1;
            const std::vector<std::vector<Rgb>> copied = galaxy_frames(c.start, c.ticks, c.every, c.hidden, false);
            bkgrnd_curr_image = 1;
            bkgrnd_prev_image = 0;
            const std::vector<std::vector<Rgb>> whole = galaxy_frames(c.start, c.ticks, c.every, c.hidden, true);
            // A copy's rows were drawn at other offsets: a texture coordinate may
            // round the other way, by a step of one.
            for (size_t f = 0; f < copied.size(); ++f)
                ASSERT_LE(largest_difference(copied[f], whole[f], {c.hidden.x0, c.hidden.y0, c.hidden.x1, c.hidden.y1}),
                          1)
                    << c.what << ", frame " << f * size_t(c.every);
        }
    }
    BKGRND_drop_copies();
    COMMON_use_frame_blits(1);
}

// The galaxy is drawn whole once for each quarter pixel of the scroll, then
// only as rows come in, across a hand-over too; other pictures, a new width,
// forgetting or dropping the copies, or the round's part of the screen (once
// the board stands still) and back make it anew.
TEST_F(BackgroundsTest, GalaxyIsDrawnWholeOnlyToMakeACopy) {
    bkgrnd_curr_image = bkgrnd_prev_image = 0;
    BKGRND_set_next(1);
    bkgrnd_galaxy_scroll_amt = 790;
    BKGRND_forget_copies();
    const long before = bkgrnd_galaxy_fills;
    auto run = [](int ticks, const COMMON_pixel_box &hidden) {
        for (int t = 0; t < ticks; ++t) {
            begin_frame();
            BKGRND_draw_around(hidden);
            BKGRND_tick_galaxy();
        }
    };
    run(41, kNothingHidden); // 790 to 800 a quarter at a time, then the hand-over
    EXPECT_EQ(bkgrnd_galaxy_fills, before + 4) << "one copy a quarter pixel";
    ASSERT_EQ(bkgrnd_curr_image, 1);
    run(400, kNothingHidden);
    EXPECT_EQ(bkgrnd_galaxy_fills, before + 4) << "the hand-over and a hundred rows, none drawn whole";
    bkgrnd_curr_image = 2;
    run(4, kNothingHidden);
    EXPECT_EQ(bkgrnd_galaxy_fills, before + 8) << "another picture";
    const COMMON_pixel_box sliding = {100, 48, 612, 560};
    run(1, sliding);
    run(1, kBoard);
    EXPECT_EQ(bkgrnd_galaxy_fills, before + 8) << "the board still moving";
    run(400, kBoard);
    EXPECT_EQ(bkgrnd_galaxy_fills, before + 12) << "the round's part";
    run(5, kNothingHidden);
    EXPECT_EQ(bkgrnd_galaxy_fills, before + 16) << "the menu's again";
    {
        const ScopedScreenWidth wide(kWide);
        run(4, kNothingHidden);
        EXPECT_EQ(bkgrnd_galaxy_fills, before + 20) << "a new width";
    }
    BKGRND_forget_copies();
    run(8, kNothingHidden);
    EXPECT_EQ(bkgrnd_galaxy_fills, before + 24);
    BKGRND_drop_copies();
    run(8, kNothingHidden);
    EXPECT_EQ(bkgrnd_galaxy_fills, before + 28) << "dropped, made again";
}
