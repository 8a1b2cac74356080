// puzgrid_rules_test.cpp -- the board's rules with no display, no sound and no
// round: the events a turn, a removal and a refill hand out, level maps read
// from their colours, and the board's snapshot, restored whole.
#include "harness.h"

#include "particles.h"
#include "puzgrid_boards.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Shared by the tests in this file and emptied in SetUp(), so an index into it counts from the
// start of the test or from the last clear().
std::vector<puzgrid_event> g_events;

// Stores a copy of the event, so the list does not depend on how long the board keeps the one it
// points to.
void record_event(const puzgrid_event *event) { g_events.push_back(*event); }

class BoardRulesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { harness_start_headless(); }
    void SetUp() override {
        puzgrid_set_difficulty_level(COMMON_DIFFICULTY_HARD);
        clear_board();
        g_events.clear();
        // Set last, after the board is cleared, so that nothing from the preparation can get into
        // the list.
        puzgrid_set_event_handler(record_event);
    }
    // The handler is global to the board, so it is taken out again and other tests do not go on
    // filling this list.
    void TearDown() override { puzgrid_set_event_handler(nullptr); }
    static void settle() {
        while (puzgrid_animation_clock < 0)
            puzgrid_animate();
    }
};

// A level map's pixels: all white (open, and monster rows that keep their
// settings), with the given cells set.
struct MapPixels {
    // Pixels lie row after row, so (x, y) is at y times the width plus x. The rows below the
    // board's 15 carry the monster settings.
    int colours[PUZGRID_MAP_W * PUZGRID_MAP_H];
    MapPixels() {
        for (int &c : colours)
            c = PUZGRID_MAP_WHITE;
    }
    // Returns the map itself so that calls can be chained. Nothing checks the range, so x and y
    // must lie within the map.
    MapPixels &set(int x, int y, int colour) {
        colours[y * PUZGRID_MAP_W + x] = colour;
        return *this;
    }
};

} // namespace

// ---- events ----------------------------------------------------------------------

TEST_F(BoardRulesTest, TurnHandsOutOneEventNamingThePrincess) {
    for (const bool with_princess : {false, true}) {
        // This must also bring the clock back to 0: the first pass ends in the middle of a slide,
        // and the second turn would otherwise be refused.
        clear_board();
        g_events.clear();
        lay(4, 6, {with_princess ? "0P" : "01", "23"});
        puzgrid_aim_reticle(5, 7);
        puzgrid_rotate_reticled_gems(0);
        ASSERT_EQ(g_events.size(), 1u);
        EXPECT_EQ(g_events[0].kind, PUZGRID_EVENT_TURN);
        // The event names the top-left cell of the block, one less each way than the reticle at
        // (5, 7), which is the lower-right cell.
        EXPECT_EQ(g_events[0].x, 4);
        EXPECT_EQ(g_events[0].y, 6);
        EXPECT_EQ(g_events[0].princess, with_princess ? -1 : 0);
    }
}

TEST_F(BoardRulesTest, RefusedTurnHandsOutNothing) {
    lay(4, 6, {"0#", "23"});
    puzgrid_aim_reticle(5, 7);
    puzgrid_rotate_reticled_gems(1);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(puzgrid_animation_clock, 0);
}

TEST_F(BoardRulesTest, RemovalNamesEveryCellInReadingOrderThenTheCount) {
    lay(6, 2, {"3", "3", "3"});
    lay(9, 4, {"111"});
    puzgrid_combo_length = 2;
    ASSERT_EQ(puzgrid_check_for_matches(), 2);
    ASSERT_EQ(puzgrid_remove_matched_gems(), 6);
    // Reading order goes row by row, so the column at x = 6 comes first with rows 2, 3 and 4, and
    // row 4 then goes on with the line from x = 9.
    const struct { int x, y, colour; } want[] = {{6, 2, 3}, {6, 3, 3}, {6, 4, 3}, {9, 4, 1}, {10, 4, 1}, {11, 4, 1}};
    ASSERT_EQ(g_events.size(), 7u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(g_events[i].kind, PUZGRID_EVENT_GEM_REMOVED) << i;
        EXPECT_EQ(g_events[i].x, want[i].x) << i;
        EXPECT_EQ(g_events[i].y, want[i].y) << i;
        EXPECT_EQ(g_events[i].colour, want[i].colour) << i;
    }
    EXPECT_EQ(g_events[6].kind, PUZGRID_EVENT_REMOVAL_DONE);
    // The closing event counts cells, 6 here, not the 2 lines. Its combo is the value after the
    // check has raised 2 to 3.
    EXPECT_EQ(g_events[6].count, 6);
    EXPECT_EQ(g_events[6].combo, 3);
}

TEST_F(BoardRulesTest, RefillNamesTheNewGemsAndWhereTheyCameFrom) {
    lay(3, 0, {"-"});       // the top row: a gem drops in from above
    lay(8, 5, {"#", "-"});  // under a wall: filled at once
    lay(12, 9, {"E", "-"}); // under the exit: filled at once
    std::srand(7);
    // Three gems appear but none falls, so the result is 0; the events come in the order of their
    // rows, 0, 6 and 10.
    EXPECT_EQ(puzgrid_collapse_gems(), 0);
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[0].kind, PUZGRID_EVENT_DROPPED_IN);
    EXPECT_EQ(g_events[0].x, 3);
    EXPECT_EQ(g_events[0].y, 0);
    EXPECT_EQ(g_events[0].colour, gem_at(3, 0));
    EXPECT_EQ(g_events[1].kind, PUZGRID_EVENT_FILLED);
    EXPECT_EQ(g_events[1].x, 8);
    EXPECT_EQ(g_events[1].y, 6);
    EXPECT_EQ(g_events[1].colour, gem_at(8, 6));
    EXPECT_EQ(g_events[2].kind, PUZGRID_EVENT_FILLED);
    EXPECT_EQ(g_events[2].x, 12);
    EXPECT_EQ(g_events[2].y, 10);
    for (const puzgrid_event &e : g_events) {
        EXPECT_GE(e.colour, 0);
        // The difficulty value doubles as the number of gem colours, so a new colour must lie from
        // 0 up to one below it.
        EXPECT_LT(e.colour, COMMON_DIFFICULTY_HARD);
    }
}

TEST_F(BoardRulesTest, WithNoHandlerTheRulesSpawnNothingElsewhere) {
    puzgrid_set_event_handler(nullptr);
    PARTICLE_init();
    lay(6, 2, {"3", "3", "3"});
    ASSERT_EQ(puzgrid_check_for_matches(), 1);
    ASSERT_EQ(puzgrid_remove_matched_gems(), 3);
    while (puzgrid_collapse_gems())
        settle();
    // Hearts and sparks come only by way of the handler. With none set, a whole removal and
    // collapse must leave both pools empty.
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i) {
        EXPECT_LE(prtcl_heart_pool[i].life, 0);
        EXPECT_LE(prtcl_spark_pool[i].life, 0);
    }
    for (int y = 0; y < PUZGRID_H; ++y)
        for (int x = 0; x < PUZGRID_W; ++x)
            ASSERT_NE(gem_at(x, y), PUZGRID_GEM_EMPTY) << "the board fills up all the same";
}

// ---- level maps from their colours ---------------------------------------------------

struct ReadMapCase {
    const char *name;
    // Starts take neighbouring columns from 1 on, so thirteen reach column 13 and still fit; exits
    // take every second column.
    int starts, exits; // laid along row 3 from column 1, and along row 9
    bool playable;
};

class ReadMapTest : public BoardRulesTest, public ::testing::WithParamInterface<ReadMapCase> {};

TEST_P(ReadMapTest, OneStartAndAtMostOneExit) {
    const ReadMapCase &c = GetParam();
    MapPixels map;
    map.set(0, 0, PUZGRID_MAP_WALL);
    for (int i = 0; i < c.starts; ++i)
        map.set(1 + i, 3, PUZGRID_MAP_START);
    for (int i = 0; i < c.exits; ++i)
        map.set(1 + 2 * i, 9, PUZGRID_MAP_EXIT);
    // A wall that the new map does not have, as the wall at (0, 0) is one that the old board does
    // not have. Together they show whether the map was taken over whole or not at all.
    set_wall(9, 9, PUZGRID_CELL_WALL);
    EXPECT_EQ(puzgrid_read_map(map.colours), c.playable ? -1 : 0);
    // A refused map changes nothing: the loader then plays the default board.
    EXPECT_EQ(wall_at(9, 9), c.playable ? PUZGRID_CELL_OPEN : PUZGRID_CELL_WALL);
    EXPECT_EQ(wall_at(0, 0), c.playable ? PUZGRID_CELL_WALL : PUZGRID_CELL_OPEN);
}

INSTANTIATE_TEST_SUITE_P(Maps, ReadMapTest,
                         ::testing::Values(ReadMapCase{"OneStartOneExit", 1, 1, true},
                                           ReadMapCase{"OneStartNoExit", 1, 0, true},
                                           ReadMapCase{"NoStart", 0, 1, false}, ReadMapCase{"TwoStarts", 2, 1, false},
                                           ReadMapCase{"ThirteenStarts", 13, 1, false},
                                           ReadMapCase{"TwoExits", 1, 2, false}),
                         CaseName());

TEST_F(BoardRulesTest, PixelsTheImageLacksReadAsOpenCellsAndNoMonsters) {
    MapPixels map;
    // The start is needed for the map to be accepted at all. The missing pixel in row 16 makes the
    // turns between monsters 0, where white would have kept the 3.
    map.set(2, 2, PUZGRID_MAP_START).set(14, 14, PUZGRID_MAP_NO_PIXEL).set(5, 16, PUZGRID_MAP_NO_PIXEL);
    puzgrid_max_monsters = puzgrid_turns_between_monsters = 3;
    ASSERT_EQ(puzgrid_read_map(map.colours), -1);
    EXPECT_EQ(wall_at(14, 14), PUZGRID_CELL_OPEN);
    EXPECT_EQ(puzgrid_max_monsters, 3) << "a white count row keeps the setting";
    EXPECT_EQ(puzgrid_turns_between_monsters, 0);
}

// ---- snapshot and reset --------------------------------------------------------------

namespace {

// Empties the top row again and again and lets it refill: the refill spreads
// new gems from their left neighbours with its private counter.
std::vector<signed char> refill_top_rows(unsigned seed, int rounds) {
    // Fixes the general random numbers, so two runs with one seed can differ only through what the
    // board keeps for itself.
    std::srand(seed);
    std::vector<signed char> seen;
    for (int r = 0; r < rounds; ++r) {
        for (int x = 0; x < PUZGRID_W; ++x)
            set_gem(x, 0, PUZGRID_GEM_EMPTY);
        // A refill of the top row alone starts no slide, so the collapse of the next round is not
        // held back by a moving board.
        puzgrid_collapse_gems();
        for (int k = 0; k < 3; ++k)
            puzgrid_animate(); // the shine's pace and colour move on too
        for (int x = 0; x < PUZGRID_W; ++x)
            seen.push_back((signed char)gem_at(x, 0));
        // Each round adds the 15 gems of the row and then the shine's colour, so a counter that
        // was not restored shows up in the comparison.
        seen.push_back((signed char)puzgrid_shine_anim_colour);
    }
    return seen;
}

} // namespace

TEST_F(BoardRulesTest, RestoredBoardReplaysAlikeWithItsPrivateCounters) {
    puzgrid_set_difficulty_level(COMMON_DIFFICULTY_EASY); // few colours: the spread is needed often
    refill_top_rows(3, 40);                               // the counters are well under way
    puzgrid_snapshot saved;
    puzgrid_save(&saved);
    // This run moves the private counters on from where they were saved; without the restore
    // below, the second run would start from other values despite the same seed.
    const std::vector<signed char> first = refill_top_rows(11, 60);
    puzgrid_restore(&saved);
    const std::vector<signed char> again = refill_top_rows(11, 60);
    EXPECT_EQ(first, again);
}

TEST_F(BoardRulesTest, RestoredBoardIsTheWholeBoard) {
    lay(2, 2, {"S#E", "012"});
    puzgrid_aim_reticle(9, 4);
    // This and the following values differ from those of a freshly reset board, so a field the
    // snapshot left out would be noticed after the reset.
    puzgrid_max_monsters = 2;
    puzgrid_combo_length = 4;
    puzgrid_square_matched = -1;
    puzgrid_animation_clock = -7;
    puzgrid_snapshot saved;
    puzgrid_save(&saved);

    puzgrid_reset();
    // Changed separately, because puzgrid_reset() leaves the difficulty alone and the restore
    // would otherwise have nothing to bring back.
    puzgrid_set_difficulty_level(COMMON_DIFFICULTY_MEDIUM);
    puzgrid_restore(&saved);

    EXPECT_EQ(wall_at(2, 2), PUZGRID_CELL_START);
    EXPECT_EQ(wall_at(3, 2), PUZGRID_CELL_WALL);
    EXPECT_EQ(wall_at(4, 2), PUZGRID_CELL_EXIT);
    // The start cell brought the princess with it, so this checks the gems as well as the kinds of
    // cell.
    EXPECT_EQ(gem_at(2, 2), PUZGRID_GEM_PRINCESS);
    EXPECT_EQ(gem_at(4, 3), 2);
    EXPECT_EQ(puzgrid_difficulty, COMMON_DIFFICULTY_HARD);
    EXPECT_EQ(puzgrid_reticle_x, 9);
    EXPECT_EQ(puzgrid_reticle_y, 4);
    EXPECT_EQ(puzgrid_cursor_is_inside, -1);
    EXPECT_EQ(puzgrid_max_monsters, 2);
    EXPECT_EQ(puzgrid_combo_length, 4);
    EXPECT_EQ(puzgrid_square_matched, -1);
    EXPECT_EQ(puzgrid_animation_clock, -7);
}

TEST_F(BoardRulesTest, ResetGivesAnOpenEmptyBoardAtRest) {
    // Covers the three special kinds of cell, two gems and a hole, so the reset has something of
    // each sort to wipe out.
    lay(0, 0, {"S#E", "3-1"});
    puzgrid_aim_reticle(4, 4);
    puzgrid_combo_length = 3;
    puzgrid_animation_clock = -3;
    puzgrid_reset();
    for (int y = 0; y < PUZGRID_H; ++y)
        for (int x = 0; x < PUZGRID_W; ++x) {
            ASSERT_EQ(wall_at(x, y), PUZGRID_CELL_OPEN);
            ASSERT_EQ(gem_at(x, y), PUZGRID_GEM_EMPTY);
            ASSERT_EQ(anim_at(x, y), PUZGRID_ANIM_REST);
        }
    EXPECT_EQ(puzgrid_animation_clock, 0);
    EXPECT_EQ(puzgrid_combo_length, 0);
    EXPECT_EQ(puzgrid_cursor_is_inside, 0);
    // The shine goes back to its opening wait as well, so a reset board does not carry on an
    // earlier board's timing.
    EXPECT_EQ(puzgrid_shine_anim_clock, PUZGRID_SHINE_FIRST_WAIT);
    EXPECT_EQ(puzgrid_difficulty, COMMON_DIFFICULTY_HARD) << "the difficulty is the round's, not the board's";
}
