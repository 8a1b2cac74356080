// round_hints_test.cpp -- how to play on level 1: when it is told, which turn
// line each device gets, and where the lines are drawn (read back), clear of
// the board and the hourglass, readable over a bright sky.
#include "harness.h"
#include "pixels.h"
#include "textures.h"

#include "input.h"
#include "round_hints.h"
#include "unlocks.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- when ---------------------------------------------------------------------

struct WantedCase {
    const char *name;
    // One number for each difficulty. In the cases below 1 stands for nothing won yet, and 2 or
    // more for level 1 won at that difficulty.
    unsigned char unlocked[COMMON_DIFFICULTIES]; // easy, medium, hard
    int level;
    bool wanted;
};

class RoundHintsWantedTest : public ::testing::TestWithParam<WantedCase> {};

TEST_P(RoundHintsWantedTest, ToldOnLevelOneUntilItIsFirstWon) {
    const WantedCase &c = GetParam();
    // The copy takes sizeof unlockables bytes from the case, so the case's array has to keep the
    // same size and order of difficulties as unlockables.
    std::memcpy(unlockables, c.unlocked, sizeof unlockables);
    EXPECT_EQ(RNDHINT_wanted(c.level), c.wanted);
}

// A win at a single difficulty is enough to end the hints: {1, 1, 4} gives false although easy and
// medium still stand at 1. All zeros count as nothing won, just like all ones, so the hints show
// before a save has been read. Level 2 gets none even on a first run.
INSTANTIATE_TEST_SUITE_P(Saves, RoundHintsWantedTest,
                         ::testing::Values(WantedCase{"FirstRunLevelOne", {1, 1, 1}, 1, true},
                                           WantedCase{"BeforeTheSaveIsRead", {0, 0, 0}, 1, true},
                                           WantedCase{"FirstRunOtherLevel", {1, 1, 1}, 2, false},
                                           WantedCase{"LevelOneWonAtEasy", {2, 1, 1}, 1, false},
                                           WantedCase{"LevelOneWonAtHardOnly", {1, 1, 4}, 1, false},
                                           WantedCase{"AllLevelsWonAtMedium", {1, 11, 1}, 1, false}),
                         CaseName());

// ---- which turn line ------------------------------------------------------------

struct DeviceCase {
    const char *name;
    // Flags in the form the input module keeps them: 0 for unused, -1 for used.
    int keys_used, pad_used; // input_keys_used, input_pad_used
    RNDHINT_device device;
    const char *turn;
};

// Both the device test and the drawing test run over this table, so the turn text here is also
// what the expected line widths are measured from. The pad row sets both flags, which fixes the
// precedence: a pad in use wins over keys, and the mouse is what remains when neither flag is set.
const DeviceCase kDevices[] = {
    {"Mouse", 0, 0, RNDHINT_MOUSE, "Left click: counter-clockwise, right: clockwise"},
    {"Keys", -1, 0, RNDHINT_KEYS, "Z or Q: counter-clockwise, X or E: clockwise"},
    {"Pad", -1, -1, RNDHINT_PAD, "Pad A: counter-clockwise, pad B: clockwise"},
};

class RoundHintsDeviceTest : public ::testing::TestWithParam<DeviceCase> {
  protected:
    // The flags are globals that outlive a test; clearing them puts the next test back to the
    // mouse.
    void TearDown() override { input_keys_used = input_pad_used = 0; }
};

TEST_P(RoundHintsDeviceTest, TurnLineNamesTheDeviceInUse) {
    const DeviceCase &c = GetParam();
    input_keys_used = c.keys_used;
    input_pad_used = c.pad_used;
    EXPECT_EQ(RNDHINT_device_in_use(), c.device);
    // Asks with the expected device, not the one just returned, so a wrong choice of device and a
    // wrong text fail separately.
    EXPECT_STREQ(RNDHINT_turn_line(c.device), c.turn);
}

INSTANTIATE_TEST_SUITE_P(Devices, RoundHintsDeviceTest, ::testing::ValuesIn(kDevices), CaseName());

// ---- where ----------------------------------------------------------------------

const Rgb kSky = {90, 90, 90};
// The advance is smaller than the glyph, so neighbouring glyph cells overlap by 4 units.
const int kSize = 16, kAdvance = 12; // glyph size, and size + spacing
const int kGoalTop = 5, kTurnTop = 26, kCostTop = 566;
// The middle of the strip from x = 0 to 632, which is 316. The goal and turn lines are centred on
// it rather than on the screen's 400.
const int kTopCentre = (800 - 168) / 2; // left of the hourglass
const int kCostRight = 800 - 16;

// The last glyph takes its full 16 units and each one before it 12. The goal line has 49
// characters: 12 * 48 + 16 = 592, so centred on 316 it runs from 20 to 612. The text must not be
// empty.
int line_width(const char *text) { return kAdvance * int(std::strlen(text) - 1) + kSize; }

class RoundHintsDrawTest : public ParticleArtTest, public ::testing::WithParamInterface<DeviceCase> {
  protected:
    // A solid white font turns each glyph into a full 16 unit square, so a line's outer edges can
    // be checked to the pixel instead of depending on the shape of its first and last letters.
    void SetUp() override { stand_ins_.put(common_gamefont, solid_texture(255, 255, 255)); }
    void TearDown() override { stand_ins_.undo(); }
    StandInTextures stand_ins_;
};

// The first and last x of row y whose pixel is near colour, or (-1, -1).
std::pair<int, int> extent(const std::vector<Rgb> &frame, int y, Rgb colour) {
    // Both ends stay -1 when no pixel matches; the height checks rely on that to tell an empty
    // row.
    int first = -1, last = -1;
    for (int x = 0; x < 800; ++x)
        if (near_colour(frame[size_t(y) * 800 + size_t(x)], colour, 4)) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

TEST_P(RoundHintsDrawTest, LinesAboveAndBelowTheBoard) {
    const DeviceCase &c = GetParam();
    begin_frame();
    fill_screen(kSky);
    RNDHINT_draw(c.device);
    const std::vector<Rgb> frame = frame_pixels();

    // Repeated here only for measuring and for messages, since RNDHINT_draw takes nothing but the
    // device. A change of wording has to be made here too when it changes the length.
    const char *goal = "Bring the princess next to the door - not onto it";
    const char *cost = "A turn costs time - matches give time back";
    const struct {
        const char *line;
        int top, left, right;
        Rgb colour;
    } lines[] = {
        {goal, kGoalTop, kTopCentre - line_width(goal) / 2, kTopCentre + line_width(goal) / 2, {255, 217, 76}},
        {c.turn, kTurnTop, kTopCentre - line_width(c.turn) / 2, kTopCentre + line_width(c.turn) / 2, {255, 255, 255}},
        {cost, kCostTop, kCostRight - line_width(cost), kCostRight, {255, 255, 255}},
    };
    for (const auto &l : lines) {
        // Reads the row through the middle of the glyphs. The last x is inclusive while the
        // expected right edge is exclusive, hence the + 1 below.
        const auto [first, last] = extent(frame, l.top + kSize / 2, l.colour);
        EXPECT_EQ(first, l.left) << l.line;
        EXPECT_EQ(last + 1, l.right) << l.line;
        // Three rows pin the height: no ink just above the top, ink in the sixteenth row, none in
        // the row after it. For the goal line these are y = 4, 20 and 21.
        EXPECT_EQ(extent(frame, l.top - 1, l.colour).first, -1) << l.line << " starts at y = " << l.top;
        EXPECT_NE(extent(frame, l.top + kSize - 1, l.colour).first, -1) << l.line;
        EXPECT_EQ(extent(frame, l.top + kSize, l.colour).first, -1) << l.line << " is " << kSize << " high";
    }

    // Nothing over the board's frame (106 .. 618 x 48 .. 560) nor the hourglass
    // (from 160 to 32 units left of the right edge, from y = 32).
    const PixelBox kept[] = {{106, 48, 618, 560}, {800 - 160, 32, 800 - 32, 288}};
    // Each pixel is compared with the sky colour instead of being searched for ink, so a line's
    // dark panel reaching into a box fails as well. The boxes exclude their right and bottom
    // edges. The assertion ends the test at the first bad pixel, which avoids thousands of
    // messages.
    for (const PixelBox &box : kept)
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x)
                ASSERT_TRUE(near_colour(frame[size_t(y) * 800 + size_t(x)], kSky, 2))
                    << c.name << ": the hints reach (" << x << ", " << y << ")";
}

INSTANTIATE_TEST_SUITE_P(Devices, RoundHintsDrawTest, ::testing::ValuesIn(kDevices), CaseName());

// Over a bright sky, in the real font, each line stands on its dark panel (the
// galaxy's pictures are darker than 211 in 999 of 1000 pixels).
struct SkyCase {
    const char *name;
    Rgb sky;
};

class RoundHintsReadableTest : public ParticleArtTest, public ::testing::WithParamInterface<SkyCase> {};

TEST_P(RoundHintsReadableTest, LinesStandOutFromTheSky) {
    const SkyCase &c = GetParam();
    // Draws the same hints over black or over the sky; the black frame shows the ink by itself and
    // serves as the reference for the contrast.
    auto draw = [&](bool sky) {
        begin_frame();
        if (sky)
            fill_screen(c.sky);
        RNDHINT_draw(RNDHINT_MOUSE);
    };
    draw(false);
    const std::vector<Rgb> alone = frame_pixels();
    draw(true);
    const std::vector<Rgb> frame = frame_pixels();
    const struct {
        const char *line;
        // The boxes are wider than the lines, which is enough because the ink is picked out from
        // the reference frame. The cost line, 508 units wide, spans 276 to 784 inside 200 to 800.
        PixelBox box;
    } lines[] = {{"goal", {0, kGoalTop, 632, kGoalTop + kSize}},
                 {"turn", {0, kTurnTop, 632, kTurnTop + kSize}},
                 {"cost", {200, kCostTop, 800, kCostTop + kSize}}};
    for (const auto &l : lines)
        EXPECT_GE(ink_contrast(alone, frame, l.box), 4.5) << c.name << ": " << l.line;
}

// The dark blue sky is there beside the bright ones so that a panel or text colour tuned for
// bright skies alone does not pass.
INSTANTIATE_TEST_SUITE_P(Skies, RoundHintsReadableTest,
                         ::testing::Values(SkyCase{"Nebula", {190, 180, 210}}, SkyCase{"BrightNebula", {225, 220, 240}},
                                           SkyCase{"NightBlue", {20, 28, 90}}),
                         CaseName());

} // namespace
