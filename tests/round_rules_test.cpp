// round_rules_test.cpp -- the round's rules with no display: the playing
// phase's tick (clock, turn, charge, matches and their time, win or loss), the
// board's events wired to the round, and the snapshot that takes a step back.
#include "harness.h"

#include "announcements.h"
#include "gameclock.h"
#include "particles.h"
#include "puzgrid_boards.h"
#include "round_rules.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class RoundRulesTest : public ::testing::Test {
  protected:
    // Runs once for each suite, and TurnChargeTest inherits it, so the headless start is called
    // again when both suites run in one process.
    static void SetUpTestSuite() { harness_start_headless(); }
    void SetUp() override {
        puzgrid_set_difficulty_level(COMMON_DIFFICULTY_HARD);
        clear_board();
        RNDRULE_reset();
        // Connects the board's events to the round; without it a removal would not reach the
        // effects and announcements that the tests count.
        RNDRULE_wire_board();
        GMCLK_reset(GMCLK_ROUND_START);
        PARTICLE_init();
        // The tests count live records over whole pools, so leftovers from an earlier test would
        // spoil the counts.
        std::memset(ancmt_time_lost_pool, 0, sizeof ancmt_time_lost_pool);
        std::memset(ancmt_combo_pool, 0, sizeof ancmt_combo_pool);
    }
    // Detaches the round, so that boards in later tests do not send their events to it.
    void TearDown() override { puzgrid_set_event_handler(nullptr); }
    // Ticks as the game does in play: the board's clock, then the play tick.
    static int tick(int turn = RNDRULE_TURN_NONE, int *still = nullptr) {
        puzgrid_animate();
        return RNDRULE_play_tick(turn, still);
    }
    // A record is in use while its timer is above zero; the comparison adds 1 or 0.
    static int live(const ancmt_record *pool, int n) {
        int count = 0;
        for (int i = 0; i < n; ++i)
            count += pool[i].timer > 0;
        return count;
    }
    static int live_particles(const prtcl_particle *pool) {
        int count = 0;
        for (int i = 0; i < PARTICLE_POOL_SIZE; ++i)
            count += pool[i].life > 0;
        return count;
    }
};

} // namespace

TEST_F(RoundRulesTest, ClockCountsEveryTickAndTheBoardStillStaysStill) {
    int still = 0;
    for (int t = 0; t < GMCLK_TICKS_PER_UNIT; ++t)
        EXPECT_EQ(tick(RNDRULE_TURN_NONE, &still), RNDRULE_IN_PLAY);
    // The flag began at 0, so the -1 was written by the play tick: nothing on the empty board
    // moved.
    EXPECT_EQ(still, -1);
    EXPECT_EQ(GMCLK_get_time_remaining(), GMCLK_ROUND_START - 1);
}

struct ChargeCase {
    const char *name;
    const char *top; // the block at (4, 6): this row over "23"
    int turn;
    // The whole charge: 1 for the turn itself, plus 3 when the block holds the princess, making 4.
    int charged; // tenths
    int variant; // of the time-lost announcement
};

class TurnChargeTest : public RoundRulesTest, public ::testing::WithParamInterface<ChargeCase> {};

TEST_P(TurnChargeTest, ATurnCostsATenthAndThePrincessThreeMore) {
    const ChargeCase &c = GetParam();
    lay(4, 6, {c.top, "23"});
    // The reticle names the block by its lower right cell: a block laid at (4, 6) covers columns 4
    // and 5 and rows 6 and 7, so it is aimed at with (5, 7).
    puzgrid_aim_reticle(5, 7);
    int still = 0;
    tick(c.turn, &still);
    EXPECT_EQ(still, 0);
    // A negative clock means the board is moving. The slide still has its full length because
    // tick() animates the board before the turn is taken.
    EXPECT_EQ(puzgrid_animation_clock, -PUZGRID_SLIDE_TICKS);
    EXPECT_EQ(GMCLK_get_time_remaining(), GMCLK_ROUND_START - c.charged);
    // Exactly one live record is required first, so the loop below checks that one wherever it
    // sits in the pool.
    ASSERT_EQ(live(ancmt_time_lost_pool, ANCMT_TIME_LOST_RECORDS), 1);
    for (const ancmt_record &r : ancmt_time_lost_pool) {
        if (r.timer > 0) {
            EXPECT_EQ(r.value, c.variant);
        }
    }
}

// The four gems differ, so the turn makes no match whose time would hide the charge. The two cases
// also turn in opposite directions.
INSTANTIATE_TEST_SUITE_P(Blocks, TurnChargeTest,
                         ::testing::Values(ChargeCase{"Gems", "01", RNDRULE_TURN_COUNTER_CLOCKWISE, 1, 0},
                                           ChargeCase{"Princess", "0P", RNDRULE_TURN_CLOCKWISE, 4, -1}),
                         CaseName());

TEST_F(RoundRulesTest, TurnWhileTheBoardMovesIsIgnoredAndFree) {
    lay(4, 6, {"01", "23"});
    puzgrid_aim_reticle(5, 7);
    tick(RNDRULE_TURN_COUNTER_CLOCKWISE);
    const int after_first = GMCLK_get_time_remaining();
    // Taken after the first turn, so these are the gems as already turned; a second turn would
    // move them again.
    const signed char before[] = {(signed char)gem_at(4, 6), (signed char)gem_at(5, 6)};
    tick(RNDRULE_TURN_COUNTER_CLOCKWISE);
    EXPECT_EQ(GMCLK_get_time_remaining(), after_first);
    EXPECT_EQ(gem_at(4, 6), before[0]);
    EXPECT_EQ(gem_at(5, 6), before[1]);
}

TEST_F(RoundRulesTest, MatchGivesItsTimeWithTheBoardsEffects) {
    lay(6, 9, {"3", "3", "3"});
    int still = 0;
    EXPECT_EQ(tick(RNDRULE_TURN_NONE, &still), RNDRULE_IN_PLAY);
    EXPECT_EQ(still, 0);
    EXPECT_EQ(puzgrid_combo_length, 1);
    // 4 x 1 + 12 tenths for the removal at combo 1.
    EXPECT_EQ(GMCLK_get_time_remaining(), GMCLK_ROUND_START + RNDRULE_REMOVAL_GAIN + RNDRULE_REMOVAL_GAIN_PER_LINK);
    EXPECT_EQ(live(ancmt_combo_pool, ANCMT_COMBO_RECORDS), 0) << "a first link shows no combo picture";
    // The wiring hands the removal to the board's own effects: 5 hearts and 3
    // sparks a gem, and the first fall step's sparks over the refilled top.
    EXPECT_EQ(live_particles(prtcl_heart_pool), 3 * 5);
    EXPECT_GE(live_particles(prtcl_spark_pool), 3 * 3);
}

TEST_F(RoundRulesTest, PlayTickEndsTheRoundAtTheExitOrAtZero) {
    lay(7, 7, {"E", "P"});
    EXPECT_EQ(tick(), RNDRULE_WON);
    // Takes the winning pair away, which would otherwise win again before the clock ran out. The
    // empty board has no matches to give time back either.
    clear_board();
    GMCLK_reset(1);
    int outcome = RNDRULE_IN_PLAY;
    // One unit is left, so the loss has to come within one unit's worth of ticks; the loop stops
    // at the first outcome so that a later tick cannot replace it.
    for (int t = 0; t < GMCLK_TICKS_PER_UNIT && outcome == RNDRULE_IN_PLAY; ++t)
        outcome = tick();
    EXPECT_EQ(outcome, RNDRULE_LOST);
}

TEST_F(RoundRulesTest, NoOutcomeWhileTheBoardMoves) {
    lay(7, 8, {"E", "P"});
    puzgrid_animation_clock = -5;
    // Calls the play tick directly, because tick() would first advance the board's clock from -5.
    // The board is the same in both calls, so the clock alone decides between in play and won.
    EXPECT_EQ(RNDRULE_play_tick(RNDRULE_TURN_NONE), RNDRULE_IN_PLAY);
    puzgrid_animation_clock = 0;
    EXPECT_EQ(RNDRULE_play_tick(RNDRULE_TURN_NONE), RNDRULE_WON);
}

TEST_F(RoundRulesTest, SnapshotsTakeAStepBack) {
    lay(6, 9, {"3", "3", "3"});
    puzgrid_snapshot board;
    gmclk_snapshot clock;
    rndrule_snapshot rules;
    // The state is split over three modules, and a step back needs all three saved at the same
    // moment and restored together.
    puzgrid_save(&board);
    GMCLK_save(&clock);
    RNDRULE_save(&rules);
    std::srand(5);
    tick();
    // Makes sure the tick really changed the rules' state, so that finding 0 after the restore
    // proves something.
    ASSERT_NE(rndrule_needs_collapsing, 0);
    // A copy, since the replay writes over puzgrid_gems.
    std::vector<signed char> first(puzgrid_gems, puzgrid_gems + PUZGRID_CELLS);
    const int time_first = GMCLK_get_time_remaining();

    puzgrid_restore(&board);
    GMCLK_restore(&clock);
    RNDRULE_restore(&rules);
    EXPECT_EQ(rndrule_needs_collapsing, 0);
    EXPECT_EQ(GMCLK_get_time_remaining(), GMCLK_ROUND_START);
    // The same seed as before the first tick, so the replay draws the same random numbers and the
    // refilled cells can be compared one by one.
    std::srand(5);
    tick();
    EXPECT_EQ(std::vector<signed char>(puzgrid_gems, puzgrid_gems + PUZGRID_CELLS), first);
    EXPECT_EQ(GMCLK_get_time_remaining(), time_first);
}
