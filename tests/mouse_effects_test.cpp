// mouse_effects_test.cpp -- the cursor, its rainbow trail and the shock rings:
// their logic, and what they draw read back from the frame.
#include "harness.h"
#include "pixels.h"
#include "textures.h"

#include "mouse_effects.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The largest channel gives a colour's brightness whatever its hue, so points of the rainbow trail
// can be compared with each other.
int brightest_channel(Rgb c) { return std::max({c.r, c.g, c.b}); }

} // namespace

// The pictures and the white texture are loaded once for the whole suite, while the effect state
// is put back before each test. Tests do not count on a particular ring slot after that: they read
// mefx_curr_shockring or set it themselves.
class MouseEffectsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        harness_start();
        MEFX_load();
        white_ = solid_texture_loaded({255, 255, 255});
    }
    // white_ comes from the fixture, not from MEFX_load, so it needs its own delete.
    static void TearDownTestSuite() {
        MEFX_unload();
        glDeleteTextures(1, &white_);
    }
    void SetUp() override {
        MEFX_reset(0, 0);
        mefx_cursor_size = MEFX_CURSOR_SIZE;
    }
    static GLuint white_;
    // Tests put white_ in either slot; the real pictures come back afterwards.
    TextureSwap cursor_{mefx_cursor_gfx}, ring_{mefx_shocrking_gfx};
};
GLuint MouseEffectsTest::white_ = 0;

TEST_F(MouseEffectsTest, ClickSqueezesCursorWhichRecoversInSevenTicks) {
    MEFX_spawn_shockring(100, 100);
    EXPECT_EQ(mefx_cursor_size, MEFX_CURSOR_SQUEEZED);
    // Each tick gives back one unit, and the seventh lands on the full size.
    for (int tick = 1; tick <= 6; ++tick) {
        MEFX_tick(0, 0);
        EXPECT_EQ(mefx_cursor_size, MEFX_CURSOR_SQUEEZED + tick);
    }
    MEFX_tick(0, 0);
    EXPECT_EQ(mefx_cursor_size, MEFX_CURSOR_SIZE);
    MEFX_tick(0, 0);
    EXPECT_EQ(mefx_cursor_size, MEFX_CURSOR_SIZE) << "the cursor never grows past its size";
}

TEST_F(MouseEffectsTest, ClickWhileSqueezedStartsTheRecoveryAgain) {
    MEFX_spawn_shockring(100, 100);
    for (int tick = 0; tick < 4; ++tick)
        MEFX_tick(0, 0);
    // Four ticks up from the squeezed size of 25. The second click has to drop it back to 25 and
    // not merely pause the growth.
    ASSERT_EQ(mefx_cursor_size, 29);
    MEFX_spawn_shockring(100, 100);
    EXPECT_EQ(mefx_cursor_size, MEFX_CURSOR_SQUEEZED);
    for (int tick = 0; tick < 7; ++tick)
        MEFX_tick(0, 0);
    EXPECT_EQ(mefx_cursor_size, MEFX_CURSOR_SIZE);
}

TEST_F(MouseEffectsTest, RingStartsSmallAndBrightAndTakesTheNextSlot) {
    // Read before the spawn, because the spawn moves the index on to the following slot.
    const int slot = mefx_curr_shockring;
    MEFX_spawn_shockring(120, 340);
    const mefx_shockring &ring = mefx_shockring_pool[slot];
    EXPECT_FLOAT_EQ(ring.x, 120);
    EXPECT_FLOAT_EQ(ring.y, 340);
    EXPECT_FLOAT_EQ(ring.intensity, 1.0125f);
    EXPECT_FLOAT_EQ(ring.radius, 0.1f);
    EXPECT_EQ(mefx_curr_shockring, (slot + 1) % MEFX_SHOCKRINGS);
}

TEST_F(MouseEffectsTest, Ring129OverwritesTheOldestEvenWhileAlive) {
    // Starting at slot 0 makes ring i land in slot i with x equal to i. After a full round the
    // index is back at 0, so the next spawn hits the oldest ring.
    mefx_curr_shockring = 0;
    for (int i = 0; i < MEFX_SHOCKRINGS; ++i)
        MEFX_spawn_shockring(float(i), 0);
    // One tick changes the rings from their starting values, so finding 1.0125 in slot 0 later
    // shows that the slot was really filled anew.
    MEFX_tick(0, 0);
    ASSERT_GT(mefx_shockring_pool[0].intensity, 0.5f) << "the oldest ring is still alive";
    MEFX_spawn_shockring(999, 7);
    EXPECT_FLOAT_EQ(mefx_shockring_pool[0].x, 999);
    EXPECT_FLOAT_EQ(mefx_shockring_pool[0].y, 7);
    EXPECT_FLOAT_EQ(mefx_shockring_pool[0].intensity, 1.0125f);
    EXPECT_FLOAT_EQ(mefx_shockring_pool[1].x, 1) << "the second oldest is untouched";
    EXPECT_EQ(mefx_curr_shockring, 1);
}

TEST_F(MouseEffectsTest, RingLives406TicksAndGrowsToJustUnder467) {
    mefx_curr_shockring = 5;
    MEFX_spawn_shockring(0, 0);
    const mefx_shockring &ring = mefx_shockring_pool[5];
    int ticks = 0;
    // The limit of 1000 ends the loop even if the ring never fades; the count check then fails
    // instead of the test hanging.
    while (ring.intensity > 0.0001f && ticks < 1000) {
        MEFX_tick(0, 0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 406);
    EXPECT_GT(ring.radius, 466.0f);
    EXPECT_LT(ring.radius, 467.0f);
    const float radius = ring.radius;
    MEFX_tick(0, 0);
    EXPECT_FLOAT_EQ(ring.radius, radius) << "a dead ring no longer grows";
}

TEST_F(MouseEffectsTest, TrailKeepsTheLast64PositionsNewestBeforeTheSlot) {
    for (int i = 0; i < 70; ++i)
        MEFX_tick(float(i), float(2 * i));
    // Adding the length minus one steps back one slot without going negative when the index is 0.
    const int newest = (mefx_curr_point + MEFX_TRAIL_POINTS - 1) % MEFX_TRAIL_POINTS;
    EXPECT_FLOAT_EQ(mefx_trail_points[newest].x, 69);
    // 70 positions went into 64 slots, so 0 to 5 are overwritten and the oldest left is number 6,
    // at (6, 12).
    EXPECT_FLOAT_EQ(mefx_trail_points[mefx_curr_point].x, 6) << "the slot to write holds the oldest point";
    EXPECT_FLOAT_EQ(mefx_trail_points[mefx_curr_point].y, 12);
}

TEST_F(MouseEffectsTest, ResetPutsTheWholeTrailAtOnePointAndKillsRings) {
    // A live ring and a trail point elsewhere give the reset something to clear.
    MEFX_spawn_shockring(5, 5);
    MEFX_tick(10, 10);
    MEFX_reset(300, 200);
    for (const mefx_point &p : mefx_trail_points) {
        EXPECT_FLOAT_EQ(p.x, 300);
        EXPECT_FLOAT_EQ(p.y, 200);
    }
    for (const mefx_shockring &ring : mefx_shockring_pool)
        EXPECT_FLOAT_EQ(ring.intensity, 0);
}

TEST_F(MouseEffectsTest, FirstRingIsDrawnFullWhiteAndFadesWithItsIntensity) {
    // With a plain white texture the whole square shows the ring's own colour, so a single pixel
    // is enough to read its intensity.
    mefx_shocrking_gfx = white_;
    mefx_cursor_gfx = white_;
    const struct {
        float intensity;
        int grey;
    } cases[] = {
        {1.0125f, 255}, {1.0f, 255}, {0.75f, 143}, {0.5f, 64}, {0.25f, 16}}; // grey squared: additive by source colour
    for (const auto &c : cases) {
        MEFX_reset(700, 560); // trail and cursor out of the way
        const int slot = mefx_curr_shockring;
        MEFX_spawn_shockring(300, 250);
        mefx_shockring_pool[slot].intensity = c.intensity;
        mefx_shockring_pool[slot].radius = 40; // a grown ring, so it covers pixels
        begin_frame();
        MEFX_draw();
        EXPECT_TRUE(near_colour(pixel_at(300, 250), {c.grey, c.grey, c.grey}, 3)) << "intensity " << c.intensity;
        // Radius 40 is half the side, so the square ends at (340, 290), and the two samples lie
        // one pixel either side of that corner.
        EXPECT_TRUE(near_colour(pixel_at(339, 289), {c.grey, c.grey, c.grey}, 3)) << "inside the corner";
        EXPECT_TRUE(near_colour(pixel_at(341, 291), {0, 0, 0}, 3)) << "outside the square";
    }
}

TEST_F(MouseEffectsTest, CursorHotSpotIsFourUnitsInAndSqueezeShrinksIt) {
    mefx_cursor_gfx = white_;
    mefx_shocrking_gfx = white_;
    const struct { int size; } cases[] = {{MEFX_CURSOR_SIZE}, {MEFX_CURSOR_SQUEEZED}};
    for (const auto &c : cases) {
        MEFX_reset(200, 150);
        mefx_cursor_size = c.size;
        begin_frame();
        MEFX_draw();
        // The mouse is at (200, 150), and four units less on both axes gives the top left corner.
        // That corner stays put when the size changes: at size 25 the last lit column is 220 and
        // 221 is dark.
        const int left = 196, top = 146;
        EXPECT_TRUE(near_colour(pixel_at(left, top), {255, 255, 255}, 3)) << c.size;
        EXPECT_TRUE(near_colour(pixel_at(left + c.size - 1, top + c.size - 1), {255, 255, 255}, 3)) << c.size;
        EXPECT_TRUE(near_colour(pixel_at(left - 1, top + 5), {0, 0, 0}, 3)) << c.size;
        EXPECT_TRUE(near_colour(pixel_at(left + c.size, top + c.size), {0, 0, 0}, 3)) << c.size;
    }
}

TEST_F(MouseEffectsTest, TrailRunsFromDarkAtItsOldEndToBrightAtTheCursor) {
    // A straight trail along a row, 8 units a point, the cursor at its right end.
    const float row = 300.5f, start = 40;
    // Exactly one full trail is written, so no point from the reset remains and point k lies at x
    // = 40 + 8k.
    for (int k = 0; k < MEFX_TRAIL_POINTS; ++k)
        MEFX_tick(start + 8.0f * float(k), row);
    begin_frame();
    MEFX_draw();
    int previous = -1;
    // The last sample, at x = 520, stays left of the cursor, whose edge is at 540.
    for (int k : {4, 16, 28, 40, 52, 60}) {
        const Rgb c = pixel_at(int(start) + 8 * k, 300);
        const int level = brightest_channel(c);
        // The brightest channel carries the HSV value k / 64; blended by its own
        // colour onto black it lands squared.
        const float value = float(k) / MEFX_TRAIL_POINTS;
        // Point 40 has value 0.625, which gives 255 * 0.39 = 99; point 4 rounds down to 0, which
        // is why previous starts at -1.
        const int expected = int(255 * value * value);
        EXPECT_NEAR(level, expected, 12) << "point " << k;
        EXPECT_GT(level, previous) << "point " << k;
        previous = level;
    }
    const Rgb newest_end = pixel_at(int(start) + 8 * 60, 300);
    // The smallest channel shows how pale the colour is: a fully saturated hue would have one near
    // 0.
    EXPECT_GT(std::min({newest_end.r, newest_end.g, newest_end.b}), 100) << "pale, near white at the cursor";
    EXPECT_TRUE(near_colour(pixel_at(int(start) + 8 * 30, 290), {0, 0, 0}, 3)) << "a thin line";
}

TEST_F(MouseEffectsTest, MissingImagesAreReportedInRedWithCapitalM) {
    std::string err;
    // The images must be released first, since the load is run again here with no files to find.
    MEFX_unload();
    {
        ScratchDir empty;
        err = capture_stderr([] { MEFX_load(); });
        EXPECT_NE(mefx_cursor_gfx, 0u) << "the placeholder stands in";
    }
    for (const char *path : {"./gfx/mouse/cursor.tga", "./gfx/mouse/shockring.pcx"}) {
        // The expected text stops before the line number, so edits to the source file do not break
        // the test. The escape code in front turns the terminal text red.
        EXPECT_NE(err.find(std::string("\033[31msrc/mouse_effects.cpp, MEFX_load(), line ")), std::string::npos) << err;
        EXPECT_NE(err.find(std::string("Missing asset: ") + path), std::string::npos) << err;
        EXPECT_NE(err.find(std::string("missing image: ") + path), std::string::npos) << err;
    }
    MEFX_unload();
    MEFX_load(); // the real images again
    // The reload made new textures, and the ones the swaps remember were released by the first
    // unload. Keeping the current ones prevents dead textures from being put back for later tests.
    cursor_.keep_current();
    ring_.keep_current();
}
