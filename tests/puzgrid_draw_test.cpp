// puzgrid_draw_test.cpp -- the board on screen: slide offsets, the shine, the
// princess, walls with their shading, the exit, the reticle, read back from
// the pixels of a real GL frame; and a dealt level drawn with the real art.
#include "harness.h"

#include "backgrounds.h"
#include "pixels.h"
#include "puzgrid_boards.h"
#include "round_start_anim.h"

#include <GL/gl.h>
#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The flat colours are chosen to differ clearly from one another, so a single pixel tells which
// picture covers it.
const Rgb kBack{20, 20, 60};
const Rgb kGemColours[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
const Rgb kPrincess{250, 130, 30};
const Rgb kDoor{90, 60, 20};
const int kFrameX = 106, kFrameY = 48;

// Green rises by 20 a frame, from 10 to 230 over the twelve frames, so a pixel also tells which
// frame was drawn and the value still fits a byte.
Rgb shine_colour(int frame) { return Rgb{200, 10 + 20 * frame, 90}; }

// Centre of cell (x, y) on screen with the frame at (106, 48).
int centre_x(int x) { return kFrameX + 16 + 32 * x + 16; }
// The 16 in front is the width of the frame, the one at the end half a cell. Cell (7, 7) is
// centred on x = 106 + 16 + 224 + 16 = 362 and y = 304.
int centre_y(int y) { return kFrameY + 16 + 32 * y + 16; }

// One full set of the board's texture handles. Two sets are kept, the real art and the flat
// pictures, and tests switch between them by copying handles into the board's globals.
struct Handles {
    GLuint wall, exit, sign, border, back, reticle;
    GLuint gems[PUZGRID_GEM_IMAGES], shine[PUZGRID_SHINE_FRAMES], idle[PUZGRID_IDLE_FRAMES];
};

Handles take_handles() {
    Handles h{puzgrid_wall_gfx,
              puzgrid_exit_gfx,
              puzgrid_exit_sign_gfx,
              puzgrid_border_gfx,
              puzgrid_borderbg_gfx,
              puzgrid_reticle_gfx,
              {},
              {},
              {}};
    std::copy(puzgrid_gem_gfx, puzgrid_gem_gfx + PUZGRID_GEM_IMAGES, h.gems);
    std::copy(puzgrid_shine_gfx, puzgrid_shine_gfx + PUZGRID_SHINE_FRAMES, h.shine);
    std::copy(puzgrid_princess_idle_gfx, puzgrid_princess_idle_gfx + PUZGRID_IDLE_FRAMES, h.idle);
    return h;
}

// Copies handles only: no texture is created or deleted here, so the set replaced must still be
// held elsewhere.
void put_handles(const Handles &h) {
    puzgrid_wall_gfx = h.wall;
    puzgrid_exit_gfx = h.exit;
    puzgrid_exit_sign_gfx = h.sign;
    puzgrid_border_gfx = h.border;
    puzgrid_borderbg_gfx = h.back;
    puzgrid_reticle_gfx = h.reticle;
    std::copy(h.gems, h.gems + PUZGRID_GEM_IMAGES, puzgrid_gem_gfx);
    std::copy(h.shine, h.shine + PUZGRID_SHINE_FRAMES, puzgrid_shine_gfx);
    std::copy(h.idle, h.idle + PUZGRID_IDLE_FRAMES, puzgrid_princess_idle_gfx);
}

Handles g_real, g_plain;

} // namespace

// Draws with plain one-colour pictures, so every pixel says what covers it.
class BoardDrawTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        harness_start();
        puzgrid_load_assets();
        // The real handles have to be saved before any test puts the flat ones in their place.
        g_real = take_handles();
        ScratchDir dir;
        g_plain.back = solid_texture(64, 64, kBack.r, kBack.g, kBack.b);
        // Alpha 0 makes the border invisible, so it cannot tint the cells being tested.
        g_plain.border = solid_texture(64, 64, 0, 0, 0, 0);
        g_plain.wall = solid_texture(32, 32, 255, 255, 255);
        g_plain.exit = solid_texture(32, 32, kDoor.r, kDoor.g, kDoor.b);
        g_plain.sign = solid_texture(64, 32, 255, 255, 255);
        g_plain.reticle = solid_texture(64, 64, 255, 255, 255);
        for (int c = 0; c < PUZGRID_GEM_IMAGES; ++c)
            g_plain.gems[c] = solid_texture(32, 32, kGemColours[c].r, kGemColours[c].g, kGemColours[c].b);
        for (int f = 0; f < PUZGRID_SHINE_FRAMES; ++f)
            g_plain.shine[f] = solid_texture(32, 32, shine_colour(f).r, shine_colour(f).g, shine_colour(f).b);
        // One texture serves as every idle frame, so the princess looks the same whatever point
        // her loop has reached. Tests of the loop itself need the real art.
        const GLuint princess = solid_texture(32, 64, kPrincess.r, kPrincess.g, kPrincess.b);
        for (GLuint &t : g_plain.idle)
            t = princess;
    }
    static void TearDownTestSuite() {
        // The real handles go back first, so that unloading finds in the globals what loading put
        // there.
        put_handles(g_real);
        puzgrid_unload_assets();
    }
    void SetUp() override {
        // Repeated before each test because some tests switch to the real art and leave it in
        // place.
        put_handles(g_plain);
        clear_board();
        // clear_board leaves quiet gems in the cells; these are emptied so that a cell a test does
        // not fill shows the plain back.
        for (int i = 0; i < PUZGRID_CELLS; ++i)
            puzgrid_gems[i] = PUZGRID_GEM_EMPTY;
        puzgrid_shine_anim_clock = 50; // no shine unless a test asks
        puzgrid_set_difficulty_level(COMMON_DIFFICULTY_HARD);
        // With -1 the reticle may be drawn; 0 stands for a countdown still running, as the reticle
        // cases use it.
        RNDSTRT_done = -1;
    }
    static void draw_board() {
        begin_frame();
        puzgrid_draw(kFrameX, kFrameY);
    }
};

// A slide code and clock with the offset they should give, in screen units from the gem's own
// cell.
struct SlideCase {
    const char *name;
    int code, clock;
    int dx, dy;
};

class SlideTest : public BoardDrawTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideTest, GemIsDrawnAtItsSlideOffset) {
    const SlideCase c = GetParam();
    set_gem(7, 7, 2);
    // A slide covers 2 units a tick: clock -15 puts the gem 30 units away and -14 puts it 28 away.
    // The code picks the side it comes from.
    puzgrid_animations[7 * 15 + 7] = (unsigned char)c.code;
    puzgrid_animation_clock = c.clock;
    draw_board();
    EXPECT_TRUE(near_colour(pixel_at(centre_x(7) + c.dx, centre_y(7) + c.dy), kGemColours[2]));
    // Its own cell is bare (the offset is 28 or more, the half cell 16).
    EXPECT_TRUE(near_colour(pixel_at(centre_x(7), centre_y(7)), kBack));
}

INSTANTIATE_TEST_SUITE_P(Codes, SlideTest,
                         ::testing::Values(SlideCase{"FromBelow", 1, -15, 0, 30}, SlideCase{"FromRight", 2, -15, 30, 0},
                                           SlideCase{"FromLeft", 3, -15, -30, 0},
                                           SlideCase{"FromAbove", 4, -15, 0, -30},
                                           SlideCase{"FromRightOneTickLater", 2, -14, 28, 0}),
                         CaseName());

TEST_F(BoardDrawTest, SlidingGemReachesItsCellWhenTheClockReturnsToZero) {
    set_gem(7, 7, 2);
    puzgrid_animations[7 * 15 + 7] = PUZGRID_ANIM_FROM_RIGHT;
    puzgrid_animation_clock = -15;
    for (int tick = 1; tick <= 15; ++tick) {
        // The clock counts up to 0 and the code stays set until the last tick. Tick 1 gives clock
        // -14 and offset 28, tick 14 gives -1 and 2, and tick 15 clears the code with the gem at
        // home.
        puzgrid_animate();
        EXPECT_EQ(puzgrid_animation_clock, -15 + tick);
        EXPECT_EQ(anim_at(7, 7), tick < 15 ? PUZGRID_ANIM_FROM_RIGHT : PUZGRID_ANIM_REST) << "tick " << tick;
        draw_board();
        const int offset = 2 * (15 - tick);
        ASSERT_TRUE(near_colour(pixel_at(centre_x(7) + offset, centre_y(7)), kGemColours[2])) << "tick " << tick;
    }
    EXPECT_TRUE(near_colour(pixel_at(centre_x(7), centre_y(7)), kGemColours[2]));
}

TEST_F(BoardDrawTest, PrincessStandsTwentyEightUnitsAboveHerCell) {
    set_gem(7, 7, PUZGRID_GEM_PRINCESS);
    // A gem in the cell below shows that the princess, whose feet reach into it, is drawn on top.
    set_gem(7, 8, 1);
    draw_board();
    // Her picture is 64 high and starts 28 above the cell, so it covers top - 28 to top + 35. The
    // points sit just inside and just outside those limits.
    const int left = kFrameX + 16 + 7 * 32, top = kFrameY + 16 + 7 * 32;
    EXPECT_TRUE(near_colour(pixel_at(left + 16, top - 26), kPrincess));
    EXPECT_TRUE(near_colour(pixel_at(left + 16, top - 31), kBack));
    EXPECT_TRUE(near_colour(pixel_at(left + 16, top + 34), kPrincess)); // 4 units into the cell below
    EXPECT_TRUE(near_colour(pixel_at(left + 16, top + 40), kGemColours[1]));
    EXPECT_TRUE(near_colour(pixel_at(left - 3, top + 16), kBack));
    EXPECT_TRUE(near_colour(pixel_at(left + 34, top + 16), kBack));
}

TEST_F(BoardDrawTest, PrincessSlidesWithHerCell) {
    set_gem(7, 7, PUZGRID_GEM_PRINCESS);
    puzgrid_animations[7 * 15 + 7] = PUZGRID_ANIM_FROM_ABOVE;
    puzgrid_animation_clock = -15;
    draw_board();
    const int left = kFrameX + 16 + 7 * 32, top = kFrameY + 16 + 7 * 32;
    // The 30 units of slide add to her usual 28, so the picture starts at top - 58 and ends at top
    // + 5. This leaves the middle of her own cell bare.
    EXPECT_TRUE(near_colour(pixel_at(left + 16, top - 28 - 30 + 2), kPrincess));
    EXPECT_TRUE(near_colour(pixel_at(left + 16, top + 16), kBack));
}

TEST_F(BoardDrawTest, ShineCoversGemsOfItsColourOnly) {
    // The wall is given gem 2 underneath, the very colour that shines, to show that the wall still
    // hides it. The other cells hold colours 3, 4 and 0 and the princess, none of which may shine.
    lay(2, 2, {"2324", "#2.0", "....", "..P."}, 2);
    puzgrid_shine_anim_clock = 5;
    puzgrid_shine_anim_colour = 2;
    draw_board();
    EXPECT_TRUE(near_colour(pixel_at(centre_x(2), centre_y(2)), shine_colour(5)));
    EXPECT_TRUE(near_colour(pixel_at(centre_x(4), centre_y(2)), shine_colour(5)));
    EXPECT_TRUE(near_colour(pixel_at(centre_x(3), centre_y(3)), shine_colour(5)));
    EXPECT_TRUE(near_colour(pixel_at(centre_x(3), centre_y(2)), kGemColours[3]));
    EXPECT_TRUE(near_colour(pixel_at(centre_x(5), centre_y(2)), kGemColours[4]));
    EXPECT_TRUE(near_colour(pixel_at(centre_x(5), centre_y(3)), kGemColours[0]));
    EXPECT_TRUE(near_colour(pixel_at(centre_x(4), centre_y(5)), kPrincess));
    EXPECT_TRUE(near_colour(pixel_at(centre_x(2), centre_y(3)), {255, 255, 255}, 12)); // the wall, not its gem
}

TEST_F(BoardDrawTest, NoShineOutsideItsTwelveFrames) {
    lay(2, 2, {"2"});
    puzgrid_shine_anim_colour = 2;
    // Frames run from 0 to 11, so 12 is the first clock value without a shine and 40 lies well
    // inside the pause.
    for (int clock : {12, 40}) {
        puzgrid_shine_anim_clock = clock;
        draw_board();
        EXPECT_TRUE(near_colour(pixel_at(centre_x(2), centre_y(2)), kGemColours[2])) << clock;
    }
}

TEST_F(BoardDrawTest, ShineStepsEverySecondTickAndPicksANewColour) {
    puzgrid_shine_anim_clock = 30;
    // Twenty ticks take the clock from 30 to 20, one step down for every two ticks.
    for (int tick = 0; tick < 20; ++tick)
        puzgrid_shine_tick();
    EXPECT_EQ(puzgrid_shine_anim_clock, 20);
    puzgrid_shine_anim_clock = 0;
    // Two ticks hold exactly one step, whichever half of the pair the stepping is in. That step
    // leaves 0 and draws a new pause of 100 to 199 and a new colour from 0 to 5.
    puzgrid_shine_tick();
    puzgrid_shine_tick();
    EXPECT_GE(puzgrid_shine_anim_clock, 100);
    EXPECT_LE(puzgrid_shine_anim_clock, 199);
    EXPECT_GE(puzgrid_shine_anim_colour, 0);
    EXPECT_LT(puzgrid_shine_anim_colour, 6);
}

TEST_F(BoardDrawTest, PrincessIdleLoopShowsEachFrameForFourDraws) {
    // The flat set uses one handle for all idle frames, which would hide every change of picture.
    put_handles(g_real); // 24 different frames
    std::vector<GLuint> shown;
    // A full loop takes 24 * 4 = 96 draws, so 100 draws show every frame wherever the loop happens
    // to start.
    for (int frame = 0; frame < 100; ++frame) {
        draw_board();
        shown.push_back(puzgrid_player_gfx);
    }
    std::set<GLuint> distinct(shown.begin(), shown.end());
    EXPECT_EQ(distinct.size(), 24u);
    // After the first change, each picture holds for exactly four draws.
    size_t first = 1;
    while (first < shown.size() && shown[first] == shown[0])
        ++first;
    ASSERT_LE(first, 4u);
    for (size_t i = first; i + 4 <= shown.size(); i += 4) {
        EXPECT_TRUE(shown[i] == shown[i + 1] && shown[i] == shown[i + 2] && shown[i] == shown[i + 3]) << i;
        // The last full group may have nothing after it to compare with.
        if (i + 4 < shown.size()) {
            EXPECT_NE(shown[i], shown[i + 4]) << i;
        }
    }
}

// ---- walls ------------------------------------------------------------------------

struct ShadeCase {
    const char *name;
    std::vector<std::string> picture; // laid at (left, top)
    int left, top;
    int x, y; // the wall looked at
    // Expected brightness of the top-left, top-right, bottom-right and bottom-left corners: 1 is
    // full light and D is the darkest.
    float tl, tr, br, bl;
};

class WallShadeTest : public BoardDrawTest, public ::testing::WithParamInterface<ShadeCase> {};

TEST_P(WallShadeTest, CornersDarkenOnlyInsideWallMasses) {
    const ShadeCase c = GetParam();
    lay(c.left, c.top, c.picture);
    // The shading comes back clockwise from the top-left corner, so index 2 is bottom-right and
    // index 3 bottom-left.
    float corners[4];
    puzgrid_wall_shading(c.x, c.y, corners);
    EXPECT_NEAR(corners[0], c.tl, 1e-5);
    EXPECT_NEAR(corners[1], c.tr, 1e-5);
    EXPECT_NEAR(corners[2], c.br, 1e-5);
    EXPECT_NEAR(corners[3], c.bl, 1e-5);
}

// The darkest value, reached when all twelve ring cells are walls: 1 - 0.867 * 12 / 12 = 0.133.
constexpr float D = 0.133f;
// A corner inside four walls darkens by a twelfth of (1 - D) for each wall in
// the ring of twelve cells around those four.
constexpr float ring(int walls) { return 1.0f - (1.0f - D) * float(walls) / 12.0f; }

// In the 3 by 3 block each corner of the middle wall touches four walls, which leaves five in its
// ring: 1 - 0.867 * 5 / 12 = 0.639. On the left edge the two inner corners have two ring walls
// each, giving 0.856, while the outer corners touch the board's edge and stay at 1. A corner with
// only three walls round it also stays at 1.
INSTANTIATE_TEST_SUITE_P(
    Shapes, WallShadeTest,
    ::testing::Values(
        ShadeCase{"LoneWall", {"#"}, 5, 5, 5, 5, 1, 1, 1, 1},
        ShadeCase{"WallsOnAllEightSides", {"###", "###", "###"}, 5, 5, 6, 6, ring(5), ring(5), ring(5), ring(5)},
        ShadeCase{"DeepInsideALargeMass", {"#####", "#####", "#####", "#####", "#####"}, 5, 5, 7, 7, D, D, D, D},
        ShadeCase{"RightAndBelowButNotDiagonal", {"##", "#."}, 5, 5, 5, 5, 1, 1, 1, 1},
        ShadeCase{"TwoByTwoBlockStaysLit", {"##", "##"}, 5, 5, 5, 5, 1, 1, 1, 1},
        ShadeCase{"OnTheLeftEdge", {"##", "##", "##"}, 0, 5, 0, 6, 1, ring(2), ring(2), 1},
        ShadeCase{"InTheTopRightCorner", {"##", "##"}, 13, 0, 14, 0, 1, 1, 1, 1}),
    CaseName());

TEST_F(BoardDrawTest, WallInsideALargeMassIsDrawnDark) {
    // The mass fills cells (2, 2) to (6, 6). The row of dots keeps the single wall at (2, 8) apart
    // from it.
    lay(2, 2, {"#####", "#####", "#####", "#####", "#####", ".....", "#"});
    draw_board();
    const Rgb inner = pixel_at(centre_x(4), centre_y(4));
    const Rgb lone = pixel_at(centre_x(2), centre_y(8));
    // White art times the darkest shade: 255 * 0.133 is about 34.
    EXPECT_TRUE(near_colour(inner, {34, 34, 34}, 6)) << inner.r;
    EXPECT_TRUE(near_colour(lone, {255, 255, 255}, 6)) << lone.r;
    // An edge wall of the mass: darker toward the inside, bright outside.
    EXPECT_GT(pixel_at(centre_x(2) - 14, centre_y(4)).r, pixel_at(centre_x(2) + 14, centre_y(4)).r + 60);
}

TEST_F(BoardDrawTest, TwoByTwoWallBlockHasNoDarkSpotInItsMiddle) {
    lay(5, 5, {"##", "##"});
    draw_board();
    const int mx = kFrameX + 16 + 32 * 6, my = kFrameY + 16 + 32 * 6; // where the four walls meet
    // One point just inside each of the four walls round the shared corner, and one further out in
    // the lower left wall.
    for (const auto &d : {std::pair{-2, -2}, std::pair{1, -2}, std::pair{-2, 1}, std::pair{1, 1}, std::pair{-12, 6}}) {
        const Rgb p = pixel_at(mx + d.first, my + d.second);
        EXPECT_TRUE(near_colour(p, {255, 255, 255}, 6)) << d.first << "," << d.second << ": " << p.r;
    }
}

TEST_F(BoardDrawTest, ExitDoorCoversItsGemAndTheSignFloatsAbove) {
    // The door covers a gem of colour 3, which would show as yellow if it were drawn over the
    // door.
    lay(7, 9, {"E"}, 3);
    draw_board();
    EXPECT_TRUE(near_colour(pixel_at(centre_x(7), centre_y(9)), kDoor));
    const Rgb sign = pixel_at(centre_x(7), centre_y(9) - 16 - 30);
    // Only clearly brighter than the back is asked for, not an exact colour.
    EXPECT_GT(sign.r, kBack.r + 60);
    EXPECT_GT(sign.g, kBack.g + 60);
    EXPECT_TRUE(near_colour(pixel_at(centre_x(7), centre_y(9) - 16 - 75), kBack));
}

// ---- the exit sign ------------------------------------------------------------------

struct SignCase {
    const char *name;
    int x, y;   // the exit cell
    bool below; // the sign hangs under the door (a door near the top)
};

class ExitSignPlaceTest : public BoardDrawTest, public ::testing::WithParamInterface<SignCase> {};

// Whatever the door's place, the sign (with its glow, at every point of its
// bob) stays inside the board's window: never over the frame or beyond it.
TEST_P(ExitSignPlaceTest, SignStaysInsideTheBoardWindow) {
    const SignCase c = GetParam();
    // The limits concern the real sign and its glow, so the flat rectangle will not do.
    put_handles(g_real);
    lay(c.x, c.y, {"E"});
    draw_board(); // places the board: the sign keeps to its window
    // The window is the 15 by 15 cells without the frame: x from 122 to 601 and y from 64 to 543,
    // with the right and bottom limits exclusive.
    const int win_left = kFrameX + 16, win_top = kFrameY + 16, win_right = win_left + 480, win_bottom = win_top + 480;
    const int door_left = win_left + 32 * c.x, door_top = win_top + 32 * c.y;
    // Both limits start beyond the far side, so the first lit pixel replaces them. A sign_bottom
    // still at -1 means that nothing was drawn.
    int outside = 0, sign_top = COMMON_DISPLAY_H, sign_bottom = -1;
    const int kBobPeriod = 252, kLooks = 12; // signs drawn for a whole bob; frames looked at
    for (int draw = 0; draw < kBobPeriod; ++draw) {
        begin_frame(); // the sign alone on black: every lit pixel is the sign's
        puzgrid_draw_exit_sign(door_left, door_top);
        // Every draw moves the bob on, but only each 21st frame (252 / 12) is read back, which
        // spreads twelve looks evenly over the bob without reading all 252 frames.
        if (draw % (kBobPeriod / kLooks) != 0)
            continue;
        const std::vector<Rgb> frame = frame_pixels();
        for (int y = 0; y < COMMON_DISPLAY_H; ++y)
            for (int x = 0; x < COMMON_DISPLAY_W; ++x) {
                // A difference of 1 from black still counts as unlit.
                if (near_colour(frame[size_t(y) * COMMON_DISPLAY_W + size_t(x)], {0, 0, 0}, 1))
                    continue;
                if (x < win_left || x >= win_right || y < win_top || y >= win_bottom)
                    ++outside;
                sign_top = std::min(sign_top, y);
                sign_bottom = std::max(sign_bottom, y);
            }
    }
    EXPECT_EQ(outside, 0) << "sign pixels over the frame or beyond it";
    ASSERT_GE(sign_bottom, 0) << "no sign drawn";
    // Only the sign's faint glow may reach into the door's row.
    const int kGlow = 8;
    // For a door in the top row door_top is 64, so a sign below it may start no higher than 64 +
    // 32 - 8 = 88.
    if (c.below)
        EXPECT_GE(sign_top, door_top + 32 - kGlow) << "the sign hangs under the door";
    else
        EXPECT_LT(sign_bottom, door_top + kGlow) << "the sign floats above the door";
}

// Rows 1 and 2 mark where the sign changes sides: there is room above the door from the third row
// on. Columns 0, 13 and 14 test the left and right limits.
INSTANTIATE_TEST_SUITE_P(Doors, ExitSignPlaceTest,
                         ::testing::Values(SignCase{"TopRow", 13, 0, true}, SignCase{"SecondRow", 7, 1, true},
                                           SignCase{"ThirdRow", 7, 2, false}, SignCase{"Middle", 7, 7, false},
                                           SignCase{"TopLeftCorner", 0, 0, true}, SignCase{"LeftEdge", 0, 4, false},
                                           SignCase{"RightEdge", 14, 9, false}),
                         CaseName());

// ---- the reticle ----------------------------------------------------------------------

struct ReticleCase {
    const char *name;
    std::vector<std::string> block; // laid at (4, 4): the block of reticle (5, 5)
    // Written straight into the cursor flag: -1 for a cursor on the board, 0 for one off it.
    int inside;
    int countdown_done;
    int look; // 0 not drawn, 1 dim, 2 bright
};

class ReticleDrawTest : public BoardDrawTest, public ::testing::WithParamInterface<ReticleCase> {};

TEST_P(ReticleDrawTest, LiveReticleGlowsDeadOneIsDim) {
    const ReticleCase c = GetParam();
    lay(4, 4, c.block);
    // The board is drawn first, both to place it on the screen and to give the reticle something
    // to blend with.
    draw_board();
    // The point (284, 226) lies 2 units inside cell (5, 5), which makes (4, 4) to (5, 5) the
    // reticle's block.
    puzgrid_move_reticle(kFrameX + 16 + 5 * 32 + 2, kFrameY + 16 + 5 * 32 + 2);
    // Set after the move so that the case's own value is the one in force when the reticle is
    // drawn.
    puzgrid_cursor_is_inside = c.inside;
    RNDSTRT_done = c.countdown_done;
    const Rgb under = pixel_at(282, 196); // inside the frame of the reticle, over the gem row 4
    puzgrid_draw_reticle();
    const Rgb p = pixel_at(282, 196);
    // The highest and lowest channel give value and saturation whatever the hue is, so the checks
    // do not depend on the reticle's colour at this moment.
    const int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
    if (c.look == 0) {
        EXPECT_TRUE(near_colour(p, under, 0));
    } else if (c.look == 1) {
        // A value of 0.6 is 0.6 * 255 = 153.
        EXPECT_NEAR(hi, 153, 3); // value 0.6, ordinary blending hides what is under it
        EXPECT_GE(lo, 118);
    } else {
        EXPECT_EQ(hi, 255);
        // At full value, a saturation of 0.6 leaves the lowest channel at (1 - 0.6) * 255 = 102.
        // What lies beneath can only raise it, as the reticle is added.
        EXPECT_GE(lo, 102); // saturation 0.6, added to the board
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, ReticleDrawTest,
                         ::testing::Values(ReticleCase{"FreeBlock", {"00", "00"}, -1, -1, 2},
                                           ReticleCase{"WallInBlock", {"0#", "00"}, -1, -1, 1},
                                           ReticleCase{"ExitInBlock", {"00", "E0"}, -1, -1, 1},
                                           ReticleCase{"CursorOffBoard", {"00", "00"}, 0, -1, 1},
                                           ReticleCase{"BeforeTheCountdownEnds", {"00", "00"}, -1, 0, 0}),
                         CaseName());

// ---- the real thing --------------------------------------------------------------------

TEST_F(BoardDrawTest, DealtLevelLooksLikeAGameBoard) {
    put_handles(g_real);
    puzgrid_set_difficulty_level(COMMON_DIFFICULTY_HARD);
    // The map goes in before the deal, so the gems are dealt for this level's cells.
    puzgrid_load_map("./lvl/06.pcx");
    puzgrid_randomize_puzzle();
    puzgrid_shine_anim_clock = 6;
    puzgrid_shine_anim_colour = 3;
    begin_frame();
    // The background is drawn first because the board has to end up on top of it.
    BKGRND_load();
    BKGRND_draw();
    puzgrid_draw(kFrameX, kFrameY);
    puzgrid_move_reticle(kFrameX + 16 + 4 * 32 + 2, kFrameY + 16 + 9 * 32 + 2);
    puzgrid_draw_reticle();
    ASSERT_TRUE(save_frame_ppm("board-dealt-level.ppm"));
    BKGRND_unload();
    // Gems of every colour show different pictures; walls look like neither.
    std::set<std::tuple<int, int, int>> gem_looks;
    for (int y = 0; y < PUZGRID_H; ++y)
        for (int x = 0; x < PUZGRID_W; ++x)
            if (wall_at(x, y) == PUZGRID_CELL_OPEN) {
                const Rgb p = pixel_at(centre_x(x), centre_y(y));
                // Dividing by 16 merges nearly equal shades, so two looks differ only when some
                // channel falls in another band of 16 levels.
                gem_looks.insert({p.r / 16, p.g / 16, p.b / 16});
            }
    EXPECT_GE(gem_looks.size(), 6u);
    // A point 6 units into the 16-unit frame on its left side, about halfway down.
    const Rgb frame = pixel_at(kFrameX + 6, kFrameY + 256);
    EXPECT_GT(frame.r + frame.g + frame.b, 120) << "the frame should be visible";
}

// A still board is copied from the frame after it was drawn alike twice, and
// then drawn from the copy with the same pixels; a changed gem is drawn anew.
TEST_F(BoardDrawTest, StillBoardIsDrawnFromItsCopyUntilAGemChanges) {
    set_gem(3, 4, 1);
    set_gem(9, 2, 5);
    // The counter runs on from test to test, so only its growth from here is compared.
    const long copies = puzgrid_cache_copies;
    draw_board();
    const std::vector<Rgb> drawn = frame_pixels();
    draw_board();
    EXPECT_EQ(puzgrid_cache_copies, copies + 1); // drawn alike twice: copied
    for (int frame = 0; frame < 2; ++frame) {
        begin_frame(); // the copy alone brings the board back
        puzgrid_draw(kFrameX, kFrameY);
        EXPECT_TRUE(frame_pixels() == drawn) << "frame " << frame;
    }
    EXPECT_EQ(puzgrid_cache_copies, copies + 1); // not copied again
    // Only this gem changes. The other one is checked as well, because the new drawing has to
    // bring back the whole board and not just the changed cell.
    set_gem(3, 4, 2);
    draw_board();
    EXPECT_TRUE(near_colour(pixel_at(centre_x(3), centre_y(4)), kGemColours[2]));
    EXPECT_TRUE(near_colour(pixel_at(centre_x(9), centre_y(2)), kGemColours[5]));
}

// Where gems move on a board kept as a copy, the board is drawn partly from
// the copy and partly anew; every pixel must be the one the board drawn
// wholly anew gives. The real pictures make any seam show.
struct PartlyCopiedCase {
    const char *name;
    void (*change)();
    float screen_width = 0; // logical units across; 0: the window's own
};

// On the full screen of a 16:9 desktop a unit is 3/4 of a pixel across, and
// strips meet between pixels.
const float kWideScreen = 600.0f * 16 / 9;

void gem_comes_in_from_above() {
    set_anim(4, 0, PUZGRID_ANIM_FROM_ABOVE); // top row, fifth column
    puzgrid_animation_clock = -15;
}

// The gem under the level's door (-1 without a door): the door is drawn over it.
int door_gem() {
    for (int i = 0; i < PUZGRID_CELLS; ++i)
        if (puzgrid_walls[i] == PUZGRID_CELL_EXIT)
            return puzgrid_gems[i];
    return -1;
}

// A gem whose right-hand neighbour is a gem too, as index of its cell.
int gem_beside_a_gem() {
    const auto is_gem = [](int i) {
        return puzgrid_walls[i] == PUZGRID_CELL_OPEN && puzgrid_gems[i] >= 0 && puzgrid_gems[i] < PUZGRID_GEM_IMAGES;
    };
    for (int i = 0; i < PUZGRID_CELLS; ++i)
        if (i % PUZGRID_W < PUZGRID_W - 1 && is_gem(i) && is_gem(i + 1))
            return i;
    return 0;
}

const PartlyCopiedCase kPartlyCopied[] = {
    {"GemChangesInOneColumn", [] { set_gem(4, 9, (puzgrid_gems[9 * PUZGRID_W + 4] + 1) % PUZGRID_GEM_IMAGES); }},
    // Drawn above the board, outside the copy's box.
    {"GemComesInFromAboveTheBoard", gem_comes_in_from_above},
    {"GemComesInFromAboveOnAWideScreen", gem_comes_in_from_above, kWideScreen},
    // A gem drawn half over the still column beside its own.
    {"GemSlidesAcrossIntoAStillColumn",
     [] {
         puzgrid_animations[gem_beside_a_gem()] = PUZGRID_ANIM_FROM_RIGHT;
         puzgrid_animation_clock = -9;
     }},
    {"BlockTurns",
     [] {
         set_anim(6, 7, PUZGRID_ANIM_FROM_RIGHT);
         set_anim(6, 8, PUZGRID_ANIM_FROM_ABOVE);
         set_anim(7, 8, PUZGRID_ANIM_FROM_LEFT);
         set_anim(7, 7, PUZGRID_ANIM_FROM_BELOW);
         puzgrid_animation_clock = -9;
     }},
    {"ShineOverTheCopyWhileAGemFalls",
     [] {
         puzgrid_shine_anim_clock = 6;
         puzgrid_shine_anim_colour = door_gem();
         set_anim(11, 3, PUZGRID_ANIM_FROM_ABOVE);
         puzgrid_animation_clock = -5;
     }},
    {"ShineOverTheWholeCopy",
     [] {
         puzgrid_shine_anim_clock = 3;
         puzgrid_shine_anim_colour = (door_gem() + 1) % PUZGRID_GEM_IMAGES;
     }},
};

class PartlyCopiedTest : public BoardDrawTest, public ::testing::WithParamInterface<PartlyCopiedCase> {
  protected:
    void SetUp() override {
        BoardDrawTest::SetUp();
        put_handles(g_real);
        puzgrid_load_map("./lvl/06.pcx");
        puzgrid_randomize_puzzle();
        puzgrid_shine_anim_clock = 50;
        // What is drawn over the board changes from frame to frame: the
        // princess held still, the exit sign clear.
        puzgrid_hold_idle = 1;
        puzgrid_exit_sign_gfx = g_plain.border;
    }
    void TearDown() override { puzgrid_hold_idle = 0; }
    // The frame as the board drawn wholly anew gives it: drawn elsewhere
    // first, nothing of the copy fits.
    static std::vector<Rgb> drawn_anew() {
        begin_frame();
        puzgrid_draw(kFrameX + 32, kFrameY);
        draw_board();
        return frame_pixels();
    }
    // The case's change, drawn partly from the copy, then all from it; the
    // copies made by the framebuffer blit when blits says so.
    static void check(const PartlyCopiedCase &c, int blits) {
        // This machine's driver has the framebuffer blit: the two ways are both tried.
        ASSERT_EQ(COMMON_frame_blits(), blits);
        ScopedScreenWidth width(c.screen_width > 0 ? c.screen_width : common_effective_display_width);
        ASSERT_GE(door_gem(), 0);
        draw_board();
        const long copies = puzgrid_cache_copies;
        draw_board();
        ASSERT_EQ(puzgrid_cache_copies, copies + 1); // still: copied whole
        c.change();
        // Three frames alike: what moves is never copied.
        std::vector<std::vector<Rgb>> partly;
        for (int frame = 0; frame < 3; ++frame) {
            draw_board();
            partly.push_back(frame_pixels());
        }
        const std::vector<Rgb> anew = drawn_anew();
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_TRUE(partly[frame] == anew) << "frame " << frame;

        // Once all stands still again, the strips drawn anew are copied too, and
        // the whole board comes from the copy.
        std::fill(puzgrid_animations, puzgrid_animations + PUZGRID_CELLS, (unsigned char)PUZGRID_ANIM_REST);
        puzgrid_shine_anim_clock = 50;
        draw_board(); // after drawn_anew, the copy is of nothing here: drawn anew
        draw_board(); // alike twice: copied
        const long settled = puzgrid_cache_copies;
        draw_board();
        EXPECT_EQ(puzgrid_cache_copies, settled); // from the copy: nothing copied
        const std::vector<Rgb> copied = frame_pixels();
        EXPECT_TRUE(copied == drawn_anew());
    }
};

// The same with the copies made as a driver without the framebuffer blit
// makes them: the frame copied into a texture, the texture drawn as a quad.
class PartlyCopiedByTexturesTest : public PartlyCopiedTest {
  protected:
    static void SetUpTestSuite() {
        COMMON_use_frame_blits(0);
        PartlyCopiedTest::SetUpTestSuite(); // the board's copy made anew
    }
    static void TearDownTestSuite() {
        PartlyCopiedTest::TearDownTestSuite();
        COMMON_use_frame_blits(1);
    }
};

TEST_P(PartlyCopiedTest, PixelsAreThoseOfTheBoardDrawnAnew) { check(GetParam(), 1); }
TEST_P(PartlyCopiedByTexturesTest, PixelsAreThoseOfTheBoardDrawnAnew) { check(GetParam(), 0); }

INSTANTIATE_TEST_SUITE_P(Changes, PartlyCopiedTest, ::testing::ValuesIn(kPartlyCopied), CaseName());
INSTANTIATE_TEST_SUITE_P(Changes, PartlyCopiedByTexturesTest, ::testing::ValuesIn(kPartlyCopied), CaseName());

// Nothing of the galaxy is drawn where the board's opaque back covers it;
// every other pixel is the one the whole galaxy gives it.
TEST_F(BoardDrawTest, GalaxyIsNotDrawnUnderTheBoard) {
    BKGRND_load();
    for (bkgrnd_star &star : bkgrnd_stars)
        star.y = -100; // out of sight: the galaxy alone
    // The right and bottom limits are exclusive, as the pixel test further down assumes.
    const COMMON_pixel_box hidden = puzgrid_hidden_box(kFrameX, kFrameY);
    EXPECT_EQ(hidden.x0, kFrameX);
    EXPECT_EQ(hidden.y0, kFrameY);
    EXPECT_EQ(hidden.x1, kFrameX + PUZGRID_FRAME_SIZE);
    EXPECT_EQ(hidden.y1, kFrameY + PUZGRID_FRAME_SIZE);
    begin_frame();
    // An empty frame serves as the reference, so "drawn" means different from the cleared frame,
    // whatever colour that is.
    const std::vector<Rgb> cleared = frame_pixels();
    BKGRND_draw();
    const std::vector<Rgb> whole = frame_pixels();
    begin_frame();
    BKGRND_draw_around(hidden);
    const std::vector<Rgb> around = frame_pixels();
    BKGRND_unload();
    int galaxy_under_board = 0, wrong_outside = 0, drawn_under_board = 0;
    for (int y = 0; y < COMMON_DISPLAY_H; ++y)
        for (int x = 0; x < COMMON_DISPLAY_W; ++x) {
            const size_t i = size_t(y) * COMMON_DISPLAY_W + size_t(x);
            const bool under = x >= hidden.x0 && x < hidden.x1 && y >= hidden.y0 && y < hidden.y1;
            if (!under)
                wrong_outside += !(around[i] == whole[i]);
            else {
                drawn_under_board += !(around[i] == cleared[i]);
                galaxy_under_board += !(whole[i] == cleared[i]);
            }
        }
    EXPECT_EQ(wrong_outside, 0);
    EXPECT_EQ(drawn_under_board, 0);
    // Without this, a galaxy that drew nothing at all would pass the two checks above. More than
    // half of the hidden box must have had something to leave out.
    EXPECT_GT(galaxy_under_board, PUZGRID_FRAME_SIZE * PUZGRID_FRAME_SIZE / 2); // there was galaxy to skip
}
