// puzgrid_play_test.cpp -- the board in play, wired as in a round: the reticle,
// rotations and swaps, the match check, removal with its sounds and bursts, and
// the collapse (the rules alone, with no display, are in puzgrid_rules_test.cpp).
#include "harness.h"

#include "announcements.h"
#include "gameclock.h"
#include "particles.h"
#include "pixels.h"
#include "puzgrid_boards.h"
#include "round_rules.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// The fixture loads the sounds once for the suite, while SetUp() gives each test a fresh board,
// empty particle pools and stopped sounds. A test that unloads or replaces the assets must load
// them again before it ends, because the later tests share them.
class BoardPlayTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        harness_start();
        puzgrid_load_assets();
    }
    static void TearDownTestSuite() { puzgrid_unload_assets(); }
    void SetUp() override {
        puzgrid_set_difficulty_level(COMMON_DIFFICULTY_HARD);
        clear_board();
        PARTICLE_init();
        stop_board_sounds();
        RNDRULE_wire_board(); // the turn's charge, the sounds and the bursts, as in a round
        // No board is drawn in most tests, so the origin of cell (0, 0) is put in by hand. It is
        // the same origin the first reticle test expects of a board drawn at (106, 48).
        PUZGRID_GEM_HPOS = 122;
        PUZGRID_GEM_VPOS = 64;
    }
    // Puts the reticle over the block whose lower-right cell is (rx, ry).
    static void aim(int rx, int ry) {
        // Three pixels past the corner of cell (rx, ry) is enough to land in that cell: with rx =
        // 5 the mouse is at 122 + 160 + 3 = 285, and (285 - 122) / 32 gives 5.
        puzgrid_move_reticle(PUZGRID_GEM_HPOS + 32 * rx + 3, PUZGRID_GEM_VPOS + 32 * ry + 3);
        // A failed ASSERT here leaves only this helper, not the test that called it, so one bad
        // aim can be followed by further failures in the same test.
        ASSERT_EQ(puzgrid_reticle_x, rx);
        ASSERT_EQ(puzgrid_reticle_y, ry);
        // True is -1 and false is 0 in the board's flags, so the comparison is with -1 and not
        // with 1.
        ASSERT_EQ(puzgrid_cursor_is_inside, -1);
    }
    // The clock is negative while gems slide and puzgrid_animate() brings it towards 0, so this
    // returns with the board at rest. On a board already at rest it does nothing.
    static void settle() {
        while (puzgrid_animation_clock < 0)
            puzgrid_animate();
    }
    // Copies all the cells, walls' hidden colours included, so that a later comparison shows a
    // change anywhere on the board and not just in the block under test.
    static std::vector<signed char> gems() {
        return std::vector<signed char>(puzgrid_gems, puzgrid_gems + PUZGRID_CELLS);
    }
};

// ---- the reticle ------------------------------------------------------------------

TEST_F(BoardPlayTest, MouseOverBoardDrawnAt106x48PicksBlockNearestTheCorner) {
    begin_frame();
    puzgrid_draw(106, 48);
    EXPECT_EQ(PUZGRID_GEM_HPOS, 122);
    EXPECT_EQ(PUZGRID_GEM_VPOS, 64);
    // The reticle is the whole quotient of the distance from the origin: (266 - 122) / 32 is 4.5
    // and (216 - 64) / 32 is 4.75, and both give 4.
    puzgrid_move_reticle(250 + 16, 200 + 16);
    EXPECT_EQ(puzgrid_reticle_x, 4); // columns 3 and 4
    EXPECT_EQ(puzgrid_reticle_y, 4); // rows 3 and 4
    EXPECT_EQ(puzgrid_cursor_is_inside, -1);
}

// The reticle names the lower-right cell of a two-by-two block, so its range on a board of 15 by
// 15 is 1 to 14 each way; 0 would leave the block without a left column or an upper row.
struct ClampCase {
    const char *name;
    int x, y;   // relative to cell (0, 0)
    int rx, ry; // expected reticle, from a start at (6, 9)
};

// BoardPlayTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class ReticleClampTest : public BoardPlayTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ReticleClampTest, OutsideTheBoardClampsOnlyTheCoordinateThatLeft) {
    // The start at (6, 9) differs from the column and row the mouse points at in the table, so an
    // expected 6 or 9 proves that this coordinate was left alone.
    aim(6, 9);
    const ClampCase c = GetParam();
    puzgrid_move_reticle(PUZGRID_GEM_HPOS + c.x, PUZGRID_GEM_VPOS + c.y);
    EXPECT_EQ(puzgrid_cursor_is_inside, 0);
    EXPECT_EQ(puzgrid_reticle_x, c.rx);
    EXPECT_EQ(puzgrid_reticle_y, c.ry);
}

// In the second case 5 / 32 is column 0, which is on the board but has no column to its left: x
// clamps to 1, and y keeps 9 although the mouse is on row 6. In the last case both coordinates
// leave, so both clamp.
INSTANTIATE_TEST_SUITE_P(Points, ReticleClampTest,
                         ::testing::Values(ClampCase{"TenLeftOfColumnZeroAtRowSix", -10, 6 * 32 + 5, 1, 9},
                                           ClampCase{"InColumnZero", 5, 6 * 32 + 5, 1, 9},
                                           ClampCase{"RightOfBoardAlongRowFive", 15 * 32 + 40, 5 * 32 + 5, 14, 9},
                                           ClampCase{"FarAboveColumnTwo", 2 * 32 + 5, -200, 6, 1},
                                           ClampCase{"BelowBoard", 7 * 32, 15 * 32 + 3, 6, 14},
                                           ClampCase{"FarLowerLeft", -500, 900, 1, 14}),
                         CaseName());

TEST_F(BoardPlayTest, ReticleStaysPutWhileTheMouseMovesOutsideToTheRight) {
    aim(5, 5);
    // Here 600 / 32 is 18, past the last column, so x goes to 14 and the row stays at 5.
    puzgrid_move_reticle(PUZGRID_GEM_HPOS + 600, PUZGRID_GEM_VPOS + 5 * 32);
    // The mouse is now level with row 11, but as long as it is off to the side the row is not
    // followed.
    puzgrid_move_reticle(PUZGRID_GEM_HPOS + 600, PUZGRID_GEM_VPOS + 11 * 32);
    EXPECT_EQ(puzgrid_reticle_x, 14);
    EXPECT_EQ(puzgrid_reticle_y, 5);
}

// With the reticle at (7, 7) the block covers columns and rows 6 and 7. Its lower-right cell is
// the middle one of 15, since a two-by-two block cannot be centred on an odd board.
TEST_F(BoardPlayTest, ResetPutsReticleNextToCentre) {
    aim(2, 13);
    puzgrid_reset_reticle();
    EXPECT_EQ(puzgrid_reticle_x, 7);
    EXPECT_EQ(puzgrid_reticle_y, 7);
}

// ---- rotation --------------------------------------------------------------------

struct TurnCase {
    const char *name;
    // Zero turns the block counter-clockwise; the table checks with 7 that each of the values 1
    // and 7 turns it the other way.
    int clockwise;
    // The block before is  0 1 / 2 3 ; after, reading top-left, top-right,
    // bottom-left, bottom-right:
    int tl, tr, bl, br;
    // The codes tell where a turned gem slides in from: 1 from below, 2 from the right, 3 from the
    // left, 4 from above. Counter-clockwise, gem 1 goes from top right to top left, so code_tl is
    // 2.
    int code_tl, code_tr, code_bl, code_br;
};

class RotationTableTest : public BoardPlayTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(RotationTableTest, GemsMoveAndSlideFromWhereTheyCame) {
    const TurnCase c = GetParam();
    // Four different colours make the origin of each gem readable from the result; with a repeated
    // colour a wrong turn could pass.
    lay(4, 6, {"01", "23"});
    aim(5, 7);
    puzgrid_rotate_reticled_gems(c.clockwise);
    EXPECT_EQ(gem_at(4, 6), c.tl);
    EXPECT_EQ(gem_at(5, 6), c.tr);
    EXPECT_EQ(gem_at(4, 7), c.bl);
    EXPECT_EQ(gem_at(5, 7), c.br);
    EXPECT_EQ(anim_at(4, 6), c.code_tl);
    EXPECT_EQ(anim_at(5, 6), c.code_tr);
    EXPECT_EQ(anim_at(4, 7), c.code_bl);
    EXPECT_EQ(anim_at(5, 7), c.code_br);
    // A turn sets the clock to -15, which gives the slide 15 ticks before the board is at rest
    // again.
    EXPECT_EQ(puzgrid_animation_clock, -15);
    EXPECT_TRUE(sample_is_playing(puzgrid_rotate_smp));
}

// In the clockwise row gem 2 rises to the top left (code 1), 0 goes right (3), 3 goes left (2) and
// 1 drops (4).
INSTANTIATE_TEST_SUITE_P(Directions, RotationTableTest,
                         ::testing::Values(TurnCase{"CounterClockwise", 0, 1, 3, 0, 2, 2, 1, 4, 3},
                                           TurnCase{"Clockwise", 1, 2, 0, 3, 1, 1, 3, 2, 4},
                                           TurnCase{"AnyNonZeroIsClockwise", 7, 2, 0, 3, 1, 1, 3, 2, 4}),
                         CaseName());

// Each case breaks a single condition for a turn and leaves the others met, so a case that fails
// points at the one check concerned.
struct RefusalCase {
    const char *name;
    std::vector<std::string> block; // laid at (4, 6), the reticle block
    int clock;
    int inside;
    int rx; // reticle column handed over (5 is the block)
};

class RotationRefusalTest : public BoardPlayTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RotationRefusalTest, BoardUntouched) {
    const RefusalCase c = GetParam();
    lay(4, 6, c.block, 2);
    aim(5, 7);
    // The globals are written directly, and after aim(), because moving the mouse clamps the
    // reticle to 1 to 14 and could not produce the 0 and 15 of the last two cases.
    puzgrid_reticle_x = c.rx;
    puzgrid_cursor_is_inside = c.inside;
    puzgrid_animation_clock = c.clock;
    // The combo and the time left start at values a turn would alter or could charge against, so a
    // refusal that came too late, after the combo was reset, would show.
    puzgrid_combo_length = 3;
    GMCLK_reset(300);
    const std::vector<signed char> before = gems();
    // Both directions are tried on the same board; this works only because the first refusal must
    // leave it as it was.
    puzgrid_rotate_reticled_gems(0);
    puzgrid_rotate_reticled_gems(1);
    EXPECT_EQ(gems(), before);
    EXPECT_EQ(puzgrid_animation_clock, c.clock);
    EXPECT_EQ(puzgrid_combo_length, 3);
    EXPECT_EQ(gmclk_time_remaining, 300);
    EXPECT_FALSE(sample_is_playing(puzgrid_rotate_smp));
}

// Reticle columns 0 and 15 would need columns -1 and 15. Cells lie row after row in one array, so
// such an index would reach a cell of a neighbouring row instead of failing by itself.
INSTANTIATE_TEST_SUITE_P(Blocks, RotationRefusalTest,
                         ::testing::Values(RefusalCase{"WallTopLeft", {"#1", "23"}, 0, -1, 5},
                                           RefusalCase{"WallTopRight", {"0#", "23"}, 0, -1, 5},
                                           RefusalCase{"WallBottomLeft", {"01", "#3"}, 0, -1, 5},
                                           RefusalCase{"WallBottomRight", {"01", "2#"}, 0, -1, 5},
                                           RefusalCase{"ExitInBlock", {"0E", "23"}, 0, -1, 5},
                                           RefusalCase{"BoardStillMoving", {"01", "23"}, -1, -1, 5},
                                           RefusalCase{"CursorOffBoard", {"01", "23"}, 0, 0, 5},
                                           RefusalCase{"ReticleOffTheLeftEdge", {"01", "23"}, 0, -1, 0},
                                           RefusalCase{"ReticleOffTheRightEdge", {"01", "23"}, 0, -1, 15}),
                         CaseName());

TEST_F(BoardPlayTest, SecondClickDuringTheSlideIsRefused) {
    lay(4, 6, {"01", "23"});
    aim(5, 7);
    puzgrid_rotate_reticled_gems(0);
    const std::vector<signed char> after_first = gems();
    // The clock goes from -15 to -1 in these 14 ticks, and a turn asked for after each of them
    // must be refused. The fifteenth tick, below the loop, brings it to 0 and the same request is
    // then accepted.
    for (int tick = 0; tick < 14; ++tick) {
        puzgrid_animate();
        puzgrid_rotate_reticled_gems(0);
        ASSERT_EQ(gems(), after_first) << "tick " << tick;
    }
    puzgrid_animate();
    EXPECT_EQ(puzgrid_animation_clock, 0);
    puzgrid_rotate_reticled_gems(0);
    EXPECT_NE(gems(), after_first);
}

// Each turn needs the board at rest, hence settle() after each one; without it the following turns
// would be refused and the comparison with the start would mean nothing.
TEST_F(BoardPlayTest, FourTurnsOrATurnBackRestoreTheBoard) {
    lay(8, 2, {"01", "23"});
    aim(9, 3);
    const std::vector<signed char> start = gems();
    for (int turn = 0; turn < 4; ++turn) {
        puzgrid_rotate_reticled_gems(0);
        // The four gems differ, so the first three turns must each leave a board unlike the start;
        // the fourth is checked after the loop.
        if (turn < 3) {
            EXPECT_NE(gems(), start);
        }
        settle();
    }
    EXPECT_EQ(gems(), start);
    puzgrid_rotate_reticled_gems(0);
    settle();
    puzgrid_rotate_reticled_gems(1);
    settle();
    EXPECT_EQ(gems(), start);
}

// Times are in tenths of a second: from 300, which is 30.0 s, a charge of three tenths leaves 297.
struct ChargeCase {
    const char *name;
    std::vector<std::string> block;
    int clock_after; // from 30.0 s
    int announcement;
};

class PrincessChargeTest : public BoardPlayTest, public ::testing::WithParamInterface<ChargeCase> {};

TEST_P(PrincessChargeTest, TurningThePrincessCostsThreeTenthsMore) {
    lay(4, 6, GetParam().block);
    aim(5, 7);
    GMCLK_reset(300);
    // Clears announcements left by earlier tests, so that the count below holds only what this
    // turn has added.
    for (ancmt_record &r : ancmt_time_lost_pool)
        r.timer = 0;
    puzgrid_combo_length = 4;
    puzgrid_rotate_reticled_gems(0);
    // An accepted turn ends the running combo, here from 4 to 0, whether or not there is a charge.
    EXPECT_EQ(puzgrid_combo_length, 0);
    EXPECT_EQ(puzgrid_animation_clock, -15);
    EXPECT_EQ(gmclk_time_remaining, GetParam().clock_after);
    int shown = 0;
    for (const ancmt_record &r : ancmt_time_lost_pool)
        if (r.timer > 0) {
            ++shown;
            EXPECT_EQ(r.value, GetParam().announcement);
        }
    // One announcement appears in each case, even with nothing charged, when its value is 0. A
    // check for the absence of a record would therefore be wrong for plain gems.
    EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(Blocks, PrincessChargeTest,
                         ::testing::Values(ChargeCase{"PlainGems", {"01", "23"}, 300, 0},
                                           ChargeCase{"StartCellWithoutHer", {"01", "2S"}, 297, -1},
                                           ChargeCase{"PrincessOnOpenCell", {"P1", "23"}, 297, -1}),
                         CaseName());

TEST_F(BoardPlayTest, StartCellTurnsLikeAnyOther) {
    lay(4, 6, {"0S", "23"});
    // lay() puts the princess on a start cell, so she is replaced here by gem 1 to leave the
    // cell's kind as the only thing that is special about it.
    set_gem(5, 6, 1); // she has left; the start cell holds a gem
    aim(5, 7);
    puzgrid_rotate_reticled_gems(1);
    // The block was 0 1 over 2 3, so clockwise the 0 moves right into the start cell and the 1
    // drops out of it.
    EXPECT_EQ(gem_at(5, 6), 0);
    EXPECT_EQ(gem_at(5, 7), 1);
}

// ---- swap ---------------------------------------------------------------------------

struct SwapCase {
    const char *name;
    // Directions are 1 for up, 2 for left, 3 for right and 4 for down; other numbers are refused.
    int x, y, direction;
    int nx, ny; // the neighbour, when the swap is done
    // The cell at (x, y) gets the direction number as its code and the neighbour gets 5 minus it:
    // up gives 1 here and 4 there, left gives 2 and 3.
    int code_here, code_there;
};

class SwapTest : public BoardPlayTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SwapTest, ExchangesWithTheNeighbour) {
    const SwapCase c = GetParam();
    // The two colours are set outright, so the exchange can be told from whatever the cleared
    // board holds in these cells.
    set_gem(c.x, c.y, 1);
    set_gem(c.nx, c.ny, 4);
    EXPECT_EQ(puzgrid_swap_gems(c.x, c.y, c.direction), -1);
    EXPECT_EQ(gem_at(c.x, c.y), 4);
    EXPECT_EQ(gem_at(c.nx, c.ny), 1);
    EXPECT_EQ(anim_at(c.x, c.y), c.code_here);
    EXPECT_EQ(anim_at(c.nx, c.ny), c.code_there);
    // Unlike a turn, a swap writes the animation codes but leaves the clock at 0, so the board
    // still counts as at rest afterwards.
    EXPECT_EQ(puzgrid_animation_clock, 0);
}

INSTANTIATE_TEST_SUITE_P(Directions, SwapTest,
                         ::testing::Values(SwapCase{"Up", 3, 3, 1, 3, 2, 1, 4}, SwapCase{"Left", 3, 3, 2, 2, 3, 2, 3},
                                           SwapCase{"Right", 3, 3, 3, 4, 3, 3, 2},
                                           SwapCase{"Down", 3, 3, 4, 3, 4, 4, 1},
                                           SwapCase{"DownIntoLastRow", 0, 13, 4, 0, 14, 4, 1}),
                         CaseName());

struct SwapRefusalCase {
    const char *name;
    int x, y, direction;
    int clock;
};

class SwapRefusalTest : public BoardPlayTest, public ::testing::WithParamInterface<SwapRefusalCase> {};

TEST_P(SwapRefusalTest, ReturnsZeroAndChangesNothing) {
    const SwapRefusalCase c = GetParam();
    // Cell (7, 6) ends up in the middle, with a wall above it, the start cell on its left and the
    // exit on its right. The three cases from (7, 6) each run into one of them.
    lay(6, 5, {".#.", "S.E", "..."});
    puzgrid_animation_clock = c.clock;
    const std::vector<signed char> before = gems();
    EXPECT_EQ(puzgrid_swap_gems(c.x, c.y, c.direction), 0);
    EXPECT_EQ(gems(), before);
    // A refusal must also leave the codes at rest; a code written before the check would make a
    // gem slide that never moved.
    for (int i = 0; i < PUZGRID_CELLS; ++i)
        ASSERT_EQ(puzgrid_animations[i], 0);
}

// The edge cases ask for a neighbour just off each of the four sides. WhileMoving names a swap
// between two ordinary cells, so the clock of -3 is the only ground for refusing it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwapRefusalTest,
    ::testing::Values(SwapRefusalCase{"UpFromRowZero", 4, 0, 1, 0}, SwapRefusalCase{"LeftFromColumnZero", 0, 9, 2, 0},
                      SwapRefusalCase{"RightFromColumnFourteen", 14, 4, 3, 0},
                      SwapRefusalCase{"DownFromRowFourteen", 2, 14, 4, 0}, SwapRefusalCase{"IntoWall", 7, 6, 1, 0},
                      SwapRefusalCase{"IntoStartCell", 7, 6, 2, 0}, SwapRefusalCase{"IntoExit", 7, 6, 3, 0},
                      SwapRefusalCase{"WhileMoving", 2, 2, 4, -3}, SwapRefusalCase{"DirectionZero", 3, 3, 0, 0},
                      SwapRefusalCase{"DirectionFive", 3, 3, 5, 0}, SwapRefusalCase{"NegativeDirection", 3, 3, -1, 0}),
    CaseName());

// The kind of the neighbour decides, not the kind of the cell swapped from. The wall at (3, 3)
// hides colour 1, which changes places with the 4 below, while a swap into a wall is refused
// above.
TEST_F(BoardPlayTest, SwapOutOfAWallIsAllowed) {
    lay(3, 3, {"#", "4"}, 1);
    EXPECT_EQ(puzgrid_swap_gems(3, 3, 4), -1);
    EXPECT_EQ(gem_at(3, 3), 4);
    EXPECT_EQ(gem_at(3, 4), 1);
}

// ---- the match check and removal ------------------------------------------------------

struct MatchCase {
    const char *name;
    std::vector<std::string> picture; // laid at (4, 4)
    int under;                        // the colour under walls and the exit
    // The count takes each run of three and each square by itself: a row of four holds 2 runs, a
    // row of five 3, and a two-by-three block has 2 rows and 2 squares, so 4. The removed figure
    // counts cells, so a cell shared by two lines counts once.
    int count, tally, both, square, four, removed;
};

class MatchTest : public BoardPlayTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(MatchTest, CountsTallyFlagsAndRemoval) {
    const MatchCase c = GetParam();
    lay(4, 4, c.picture, c.under);
    EXPECT_EQ(puzgrid_check_for_matches(), c.count);
    // The expected tallies fit a count that goes up when a line's colour differs from that of the
    // line before, starting from 0. Colour 2 then 0 gives 2, but 0 then 2 gives 1, and a lone
    // square adds nothing.
    EXPECT_EQ(puzgrid_num_colours_matched, c.tally);
    EXPECT_EQ(puzgrid_multi_directions_matched, c.both);
    EXPECT_EQ(puzgrid_square_matched, c.square);
    EXPECT_EQ(puzgrid_four_or_more_matched, c.four);
    // A check that finds something raises the combo by one, however many lines it finds; a check
    // that finds nothing leaves it alone.
    EXPECT_EQ(puzgrid_combo_length, c.count ? 1 : 0);
    EXPECT_EQ(puzgrid_remove_matched_gems(), c.removed);
    int empty = 0;
    for (int i = 0; i < PUZGRID_CELLS; ++i) {
        // Removal has to clear its marks as it goes, or the next removal would take gems that have
        // since fallen into these cells.
        ASSERT_EQ(puzgrid_remove[i], 0);
        empty += puzgrid_gems[i] == PUZGRID_GEM_EMPTY;
    }
    // Counts the whole board, so it also proves that no gem outside the picture vanished. For this
    // the cleared board must itself hold no matches and no empty cells.
    EXPECT_EQ(empty, c.removed);
}

// In the three cut cases the colour under the wall or exit equals that of the line or square, so
// only the cell's kind keeps them from matching.
INSTANTIATE_TEST_SUITE_P(
    Examples, MatchTest,
    ::testing::Values(
        MatchCase{"VerticalThreeOfColourThree", {"3", "3", "3"}, 0, 1, 1, 0, 0, 0, 3},
        MatchCase{"RowOfFourOfColourTwo", {"2222"}, 0, 2, 1, 0, 0, 1, 4},
        MatchCase{"RowOfFourOfColourZero", {"0000"}, 0, 2, 0, 0, 0, 0, 4},
        MatchCase{"RowOfFive", {"44444"}, 0, 3, 1, 0, 0, 1, 5},
        MatchCase{"TwoSeparateLinesOfColourOne", {"111", "...", "...", ".111"}, 0, 2, 1, 0, 0, 1, 6},
        MatchCase{
            "LineAcrossAndLineDownInTwoColours", {"111..", ".....", "....4", "....4", "....4"}, 0, 2, 2, -1, 0, 0, 6},
        MatchCase{"ColourTwoThenZero", {"222", "...", "000"}, 0, 2, 2, 0, 0, 0, 6},
        MatchCase{"ColourZeroThenTwo", {"000", "...", "222"}, 0, 2, 1, 0, 0, 0, 6},
        MatchCase{"LWithCornerStartingBothLines", {"555", "5..", "5.."}, 0, 2, 1, -1, 0, 0, 5},
        MatchCase{"LWithCornerAtTheBottom", {"..3", "..3", "333"}, 0, 2, 1, -1, 0, 0, 5},
        MatchCase{"LoneSquare", {"22", "22"}, 0, 1, 0, 0, -1, 0, 4},
        MatchCase{"TwoByThreeBlock", {"111", "111"}, 0, 4, 1, 0, -1, 1, 6},
        MatchCase{"LineCutByWall", {"33#", "...", "3", "3", "#"}, 3, 0, 0, 0, 0, 0, 0},
        MatchCase{"LineCutByExit", {"11E"}, 1, 0, 0, 0, 0, 0, 0},
        MatchCase{"SquareCutByWall", {"2#", "22"}, 2, 0, 0, 0, 0, 0, 0},
        MatchCase{"ThreePrincessesNeverMatch", {"PPP"}, 0, 0, 0, 0, 0, 0, 0},
        MatchCase{"NothingToFind", {"0101", "1010"}, 0, 0, 0, 0, 0, 0, 0}),
    CaseName());

TEST_F(BoardPlayTest, MatchCheckWaitsForTheBoardToRest) {
    lay(4, 4, {"333"});
    puzgrid_animation_clock = -1;
    EXPECT_EQ(puzgrid_check_for_matches(), 0);
    EXPECT_EQ(puzgrid_combo_length, 0);
    puzgrid_animation_clock = 0;
    EXPECT_EQ(puzgrid_check_for_matches(), 1);
    // The marks from the check are in place, but removal also waits for the board to rest, so
    // nothing is taken and the 3 is still there.
    puzgrid_animation_clock = -1;
    EXPECT_EQ(puzgrid_remove_matched_gems(), 0);
    EXPECT_EQ(gem_at(4, 4), 3);
}

TEST_F(BoardPlayTest, RemovalBurstsHeartsAndSparksOfTheGemsColour) {
    lay(6, 2, {"4", "4", "4"});
    puzgrid_check_for_matches();
    ASSERT_EQ(puzgrid_remove_matched_gems(), 3);
    int hearts = 0, sparks = 0;
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i) {
        // Both pools have the same size and are walked with one index; a particle whose life is
        // not above 0 is a free slot.
        for (const prtcl_particle *p : {&prtcl_heart_pool[i], &prtcl_spark_pool[i]}) {
            if (p->life <= 0)
                continue;
            (p == &prtcl_heart_pool[i] ? hearts : sparks) += 1;
            EXPECT_EQ(p->image, 4);
            EXPECT_GE(p->life, 223);
            EXPECT_LE(p->life, 254);
            EXPECT_FLOAT_EQ(p->x, float(PUZGRID_GEM_HPOS + 6 * 32));
            // The three gems lay on rows 2, 3 and 4, which are 64, 96 and 128 pixels below the
            // origin; each particle must start at one of them.
            EXPECT_TRUE(p->y == float(PUZGRID_GEM_VPOS + 64) || p->y == float(PUZGRID_GEM_VPOS + 96) ||
                        p->y == float(PUZGRID_GEM_VPOS + 128));
            EXPECT_LE(std::abs(p->xv), 3.47f);
            EXPECT_LE(std::abs(p->yv), 3.47f);
        }
    }
    // Each removed gem gives 5 hearts and 3 sparks, so three gems give 15 and 9.
    EXPECT_EQ(hearts, 15);
    EXPECT_EQ(sparks, 9);
}

// The chime follows the combo after the check: 4 before becomes 5 and plays the fifth, and 11
// becomes 12 and still plays the fifth, the highest there is.
struct ChimeCase {
    int combo_before; // the check raises it by one
    int chime;        // 1 .. 5
};

class ChimeTest : public BoardPlayTest, public ::testing::WithParamInterface<ChimeCase> {};

TEST_P(ChimeTest, RemovalChimeRisesWithTheCombo) {
    SAMPLE *const chimes[] = {puzgrid_match1_smp, puzgrid_match2_smp, puzgrid_match3_smp, puzgrid_match4_smp,
                              puzgrid_match5_smp};
    lay(2, 2, {"333"});
    // Set before the check, because the check is what raises the combo that the removal then
    // reads.
    puzgrid_combo_length = GetParam().combo_before;
    ASSERT_EQ(puzgrid_check_for_matches(), 1);
    ASSERT_EQ(puzgrid_remove_matched_gems(), 3);
    // All five are looked at, so a second chime sounding together with the right one would fail
    // too.
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(sample_is_playing(chimes[k - 1]), k == GetParam().chime) << "match" << k;
}

INSTANTIATE_TEST_SUITE_P(Combos, ChimeTest,
                         ::testing::Values(ChimeCase{0, 1}, ChimeCase{1, 2}, ChimeCase{2, 3}, ChimeCase{3, 4},
                                           ChimeCase{4, 5}, ChimeCase{5, 5}, ChimeCase{11, 5}));

TEST_F(BoardPlayTest, RemovalWithNoComboIsSilent) {
    // Marks cell (3, 3) by hand, at row times 15 plus column. Without puzgrid_check_for_matches()
    // the combo stays 0, a state in which the gem is removed but no chime is picked.
    puzgrid_remove[3 * 15 + 3] = 1;
    puzgrid_combo_length = 0;
    EXPECT_EQ(puzgrid_remove_matched_gems(), 1);
    for (SAMPLE *s :
         {puzgrid_match1_smp, puzgrid_match2_smp, puzgrid_match3_smp, puzgrid_match4_smp, puzgrid_match5_smp})
        EXPECT_FALSE(sample_is_playing(s));
}

TEST_F(BoardPlayTest, MissingChimeIsReportedAndLeavesThatComboSilent) {
    std::string err;
    {
        // The scratch directory lasts only for this block, so the load inside it finds no sounds
        // and the reload at the end of the test finds the usual ones.
        ScratchDir dir; // no snd/ here
        err = capture_stderr([] {
            puzgrid_unload_assets();
            puzgrid_load_assets();
        });
    }
    EXPECT_NE(err.find("src/puzgrid.cpp, puzgrid_load_assets(), line "), std::string::npos) << err;
    EXPECT_NE(err.find("missing sound: ./snd/match3.wav"), std::string::npos) << err;
    EXPECT_NE(err.find("missing sound: ./snd/rotate.wav"), std::string::npos) << err;
    lay(2, 2, {"333"});
    // The check raises this to 3, which picks the third chime, one of those reported missing.
    puzgrid_combo_length = 2;
    puzgrid_check_for_matches();
    EXPECT_EQ(puzgrid_remove_matched_gems(), 3); // plays the silent stand-in, no crash
    EXPECT_TRUE(puzgrid_match3_smp != nullptr);
    EXPECT_EQ(puzgrid_match3_smp->len, 1u);
    // Puts the real sounds back, since the suite loads them only once and later tests listen for
    // them.
    puzgrid_unload_assets();
    capture_stderr([] { puzgrid_load_assets(); });
}

// ---- the collapse ----------------------------------------------------------------------

TEST_F(BoardPlayTest, ColumnAboveAHoleFallsOneCellPerStep) {
    // Rows 0 to 4 hold gems, rows 5 and 6 are holes and row 7 is a gem that has no hole beneath it
    // and must not move.
    lay(4, 0, {"0", "1", "2", "3", "4", "-", "-", "5"});
    EXPECT_EQ(puzgrid_collapse_gems(), -1);
    EXPECT_EQ(puzgrid_animation_clock, -15);
    // One cell down: the hole two deep is now one deep, and the top refilled.
    EXPECT_EQ(gem_at(4, 1), 0);
    EXPECT_EQ(gem_at(4, 5), 4);
    EXPECT_EQ(gem_at(4, 6), PUZGRID_GEM_EMPTY);
    EXPECT_EQ(gem_at(4, 7), 5);
    EXPECT_GE(gem_at(4, 0), 0);
    EXPECT_LT(gem_at(4, 0), 6);
    // Row 6 is included although it is still empty: the hole moved down there along with the gems
    // above it and got the same code.
    for (int y = 0; y <= 6; ++y)
        EXPECT_EQ(anim_at(4, y), PUZGRID_ANIM_FROM_ABOVE) << "row " << y;
    EXPECT_EQ(anim_at(4, 7), 0);
    // A call during the slide also returns -1, so the result means that the board is not yet at
    // rest, not that this call moved something.
    EXPECT_EQ(puzgrid_collapse_gems(), -1); // still moving: nothing changes
    EXPECT_EQ(gem_at(4, 6), PUZGRID_GEM_EMPTY);
    settle();
    EXPECT_EQ(puzgrid_collapse_gems(), -1);
    // After the second step the 4 has fallen from row 4 to row 6 and the 0 from row 0 to row 2,
    // two rows in two steps.
    EXPECT_EQ(gem_at(4, 6), 4);
    EXPECT_EQ(gem_at(4, 2), 0);
    settle();
    // Zero means that no gem fell. The top cell was refilled within each step, so by now no hole
    // is left.
    EXPECT_EQ(puzgrid_collapse_gems(), 0);
    for (int i = 0; i < PUZGRID_CELLS; ++i)
        ASSERT_NE(puzgrid_gems[i], PUZGRID_GEM_EMPTY);
}

TEST_F(BoardPlayTest, PrincessFallsLikeAGem) {
    lay(9, 8, {"P", "-", "-"});
    puzgrid_collapse_gems();
    EXPECT_EQ(gem_at(9, 9), PUZGRID_GEM_PRINCESS);
    settle();
    puzgrid_collapse_gems();
    EXPECT_EQ(gem_at(9, 10), PUZGRID_GEM_PRINCESS);
}

TEST_F(BoardPlayTest, GemInLastRowLandsWithoutSliding) {
    lay(2, 13, {"4", "-"});
    puzgrid_collapse_gems();
    EXPECT_EQ(gem_at(2, 14), 4);
    // The last row is the exception to the sliding code: the gem is moved there, but its code
    // stays at rest.
    EXPECT_EQ(anim_at(2, 14), 0);
}

// The value in fell is what decides the expected result: filling a hole under a blocker is not a
// fall, so both cases expect 0 although a new gem has appeared.
struct RefillCase {
    const char *name;
    std::vector<std::string> column; // laid at (6, 4)
    int hole_y;                      // the hole under the blocker
    bool fell;
    int life_min, life_max; // of the sparks at the hole
};

class BlockerRefillTest : public BoardPlayTest, public ::testing::WithParamInterface<RefillCase> {};

TEST_P(BlockerRefillTest, HoleUnderABlockerIsRefilledAtOnce) {
    const RefillCase c = GetParam();
    lay(6, 4, c.column, 2);
    EXPECT_EQ(puzgrid_collapse_gems(), c.fell ? -1 : 0);
    const int g = gem_at(6, c.hole_y);
    EXPECT_GE(g, 0);
    EXPECT_LT(g, 6);
    EXPECT_EQ(gem_at(6, 4), 2); // the blocker keeps its dealt colour
    int sparks = 0;
    // Four sparks mark the refilled hole, in the colour of the new gem. Their life of 178 to 203
    // is shorter than the 223 to 254 of sparks that come with a top-row refill.
    for (const prtcl_particle &p : prtcl_spark_pool) {
        if (p.life <= 0)
            continue;
        ++sparks;
        EXPECT_FLOAT_EQ(p.x, float(PUZGRID_GEM_HPOS + 6 * 32));
        EXPECT_FLOAT_EQ(p.y, float(PUZGRID_GEM_VPOS + 32 * c.hole_y));
        EXPECT_GE(p.life, c.life_min);
        EXPECT_LE(p.life, c.life_max);
        EXPECT_EQ(p.image, g);
        EXPECT_LE(std::abs(p.xv), 1.16f);
    }
    EXPECT_EQ(sparks, 4);
}

INSTANTIATE_TEST_SUITE_P(Blockers, BlockerRefillTest,
                         ::testing::Values(RefillCase{"UnderWall", {"#", "-"}, 5, false, 178, 203},
                                           RefillCase{"UnderExit", {"E", "-"}, 5, false, 178, 203}),
                         CaseName());

// An empty start cell has nothing to hand down, so the hole below it is filled at once, in the
// same step in which the gem above falls into the start cell.
TEST_F(BoardPlayTest, HoleUnderEmptyStartCellIsRefilledAtOnce) {
    lay(6, 4, {"S", "-"});
    set_gem(6, 4, PUZGRID_GEM_EMPTY);
    const int above = gem_at(6, 3);
    puzgrid_collapse_gems();
    EXPECT_NE(gem_at(6, 5), PUZGRID_GEM_EMPTY);
    EXPECT_EQ(gem_at(6, 4), above); // the gem above fell into the start cell
}

TEST_F(BoardPlayTest, HoleUnderStartCellWithAGemWaitsForTheFall) {
    lay(6, 4, {"S", "-"});
    puzgrid_collapse_gems();
    EXPECT_EQ(gem_at(6, 5), PUZGRID_GEM_PRINCESS);
    int sparks = 0;
    // Sparks of a top-row refill start 32 pixels above the origin, so keeping only those below it
    // counts just the refills further down.
    for (const prtcl_particle &p : prtcl_spark_pool)
        sparks += p.life > 0 && p.y > float(PUZGRID_GEM_VPOS);
    EXPECT_EQ(sparks, 0); // nothing was refilled below the top row
}

// The hole beneath the wall gets a new gem, because neither the 1 above the wall nor the wall's
// own colour 4 may move down to fill it.
TEST_F(BoardPlayTest, NothingFallsIntoOrOutOfAWall) {
    lay(3, 6, {"1", "#", "-"}, 4);
    puzgrid_collapse_gems();
    EXPECT_EQ(gem_at(3, 6), 1);
    EXPECT_EQ(gem_at(3, 7), 4);
    EXPECT_NE(gem_at(3, 8), PUZGRID_GEM_EMPTY);
}

TEST_F(BoardPlayTest, TopRowRefillDropsSparksFromAbove) {
    lay(0, 0, {"-1-"});
    // New gems in the top row do not count as a fall, so the result is 0 even though two cells
    // were filled.
    EXPECT_EQ(puzgrid_collapse_gems(), 0);
    EXPECT_GE(gem_at(0, 0), 0);
    EXPECT_GE(gem_at(2, 0), 0);
    EXPECT_EQ(gem_at(1, 0), 1);
    int sparks = 0;
    for (const prtcl_particle &p : prtcl_spark_pool) {
        if (p.life <= 0)
            continue;
        ++sparks;
        EXPECT_FLOAT_EQ(p.y, float(PUZGRID_GEM_VPOS - 32));
        EXPECT_TRUE(p.x == float(PUZGRID_GEM_HPOS) || p.x == float(PUZGRID_GEM_HPOS + 64));
        EXPECT_GE(p.life, 223);
        EXPECT_LE(p.life, 254);
    }
    // Two refilled cells with four sparks each; the gem at column 1 was never missing and gets
    // none.
    EXPECT_EQ(sparks, 8);
}

TEST_F(BoardPlayTest, ChainFromRotationToRestDrivenLikeThePlayingPhase) {
    // 1 1 . 1 on row 9 and a 1 waiting below the gap: one turn makes a line.
    lay(5, 9, {"1102", "3245"});
    set_gem(7, 10, 1);
    // The block is 0 2 over 1 5 in columns 7 and 8. Clockwise it becomes 1 0 over 5 2, and row 9
    // then starts 1 1 1 from column 5.
    aim(8, 10);
    puzgrid_rotate_reticled_gems(1); // the 1 at (7,10) rises into (7,9)
    ASSERT_EQ(gem_at(7, 9), 1);
    EXPECT_EQ(puzgrid_check_for_matches(), 0); // same tick: still moving
    settle();
    ASSERT_GE(puzgrid_check_for_matches(), 1);
    EXPECT_EQ(puzgrid_combo_length, 1);
    EXPECT_GE(puzgrid_remove_matched_gems(), 3);
    int steps = 0;
    while (puzgrid_collapse_gems() != 0) {
        settle();
        // The limit turns a collapse that never comes to rest into a failed test instead of an
        // endless loop.
        ASSERT_LT(++steps, 20);
    }
    // A line lying across leaves holes one cell deep, so a single step closes them and the next
    // call returns 0.
    EXPECT_EQ(steps, 1);
    for (int i = 0; i < PUZGRID_CELLS; ++i)
        ASSERT_NE(puzgrid_gems[i], PUZGRID_GEM_EMPTY);
}

// ---- figures ------------------------------------------------------------------------------

TEST_F(BoardPlayTest, BenchmarkMatchCheckOnADealtBoard) {
    puzgrid_load_map("./lvl/10.pcx");
    puzgrid_randomize_puzzle();
    // Leaves no marks from earlier tests, so the timed calls start from a plain board.
    for (int i = 0; i < PUZGRID_CELLS; ++i)
        puzgrid_remove[i] = 0;
    const int kRuns = 20000;
    int found = 0;
    const auto start = std::chrono::steady_clock::now();
    // The check only marks and counts and the removal is never called, so each run sees the same
    // gems.
    for (int run = 0; run < kRuns; ++run)
        found += puzgrid_check_for_matches();
    const double ns =
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()) /
        kRuns;
    std::printf("match check: %.0f ns a call over %d calls (%d lines and squares a call)\n", ns, kRuns, found / kRuns);
    // Equal answers add up to a multiple of the number of runs; a remainder would mean that at
    // least one run counted differently.
    EXPECT_EQ(found % kRuns, 0); // the same board gives the same answer every time
}
