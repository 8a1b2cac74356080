// levelsim_test.cpp -- the headless level simulator and its bot: every shipped
// level is won at every difficulty within a few deals, with no display at all.
#include <gtest/gtest.h>

#include "bot.h"
#include "levelsim.h"
#include "puzgrid_rules.h"
#include "round_rules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

const int kDefaultDeals = 10; // LEVELSIM_TEST_DEALS raises it
const int kDifficulties[] = {COMMON_DIFFICULTY_EASY, COMMON_DIFFICULTY_MEDIUM, COMMON_DIFFICULTY_HARD};

int deals_to_try() {
    const char *v = std::getenv("LEVELSIM_TEST_DEALS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : kDefaultDeals;
}

class LevelsimTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        unsetenv("DISPLAY"); // the simulator needs no display
        // The data tree (lvl/) is beside the test program.
        std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe").parent_path());
        ASSERT_TRUE(LSIM_start());
    }
};

} // namespace

TEST_F(LevelsimTest, TheBotWinsEveryShippedLevelAtEveryDifficulty) {
    const int deals = deals_to_try();
    for (int level = 1; level <= LSIM_LEVELS; ++level) {
        for (int colours : kDifficulties) {
            ASSERT_TRUE(LSIM_load_level(level, colours));
            BOT_plan();
            int won_on = 0;
            LsimRound round;
            for (int seed = 1; seed <= deals && !won_on; ++seed) {
                round = BOT_play(unsigned(seed), BOT_THINK_TICKS, BOT_VIEW_CELLS);
                if (round.outcome == RNDRULE_WON)
                    won_on = seed;
            }
            EXPECT_NE(won_on, 0) << "level " << level << " with " << colours << " colours: no win in " << deals
                                 << " deals";
            if (won_on)
                std::printf("level %2d, %d colours: won on deal %d with %.1f s left after %d clicks\n", level, colours,
                            won_on, round.time_left / 10.0, round.clicks);
        }
    }
}

TEST_F(LevelsimTest, ATrialClickIsTakenBack) {
    ASSERT_TRUE(LSIM_load_level(1, COMMON_DIFFICULTY_MEDIUM));
    LsimRound round;
    LSIM_deal(7, &round);
    ASSERT_EQ(LSIM_settle(&round), RNDRULE_IN_PLAY);
    LsimSnapshot before, after;
    LSIM_save(&before);
    // Turn the princess's block: she moves, the clock is charged.
    const int p = LSIM_princess();
    const int x = p % PUZGRID_W + 1, y = p / PUZGRID_W + 1;
    const int links = round.links;
    LSIM_click(x, y, RNDRULE_TURN_CLOCKWISE, 0, &round);
    EXPECT_NE(LSIM_princess(), p);
    if (round.links == links) {
        EXPECT_LT(LSIM_time_left(), before.clock.time_remaining);
    }
    LSIM_restore(&before);
    LSIM_save(&after);
    EXPECT_EQ(std::memcmp(before.board.gems, after.board.gems, sizeof before.board.gems), 0);
    // The whole board comes back, its private counters too (no padding in the record).
    EXPECT_EQ(std::memcmp(&before.board, &after.board, sizeof before.board), 0);
    EXPECT_EQ(LSIM_princess(), p);
    EXPECT_EQ(LSIM_time_left(), before.clock.time_remaining);
    EXPECT_EQ(after.rules.needs_collapsing, before.rules.needs_collapsing);
}

// A fresh deal holds nothing to match: no deal opens with free matches, at
// any difficulty, and the clock has given nothing before the first click.
TEST_F(LevelsimTest, NoDealOpensWithAFreeMatch) {
    for (int colours : kDifficulties) {
        ASSERT_TRUE(LSIM_load_level(1, colours));
        for (unsigned seed = 1; seed <= 40; ++seed) {
            LsimRound round;
            LSIM_deal(seed, &round);
            LSIM_settle(&round);
            EXPECT_EQ(round.opening_links, 0) << colours << " colours, seed " << seed;
            EXPECT_EQ(round.opening_gain, 0) << colours << " colours, seed " << seed;
        }
    }
}

// Matches found before the first click (here laid on the dealt board by hand)
// are counted as the opening, with the time they give.
TEST_F(LevelsimTest, FreeMatchesBeforeTheFirstClickAreCountedWithTheTimeTheyGive) {
    ASSERT_TRUE(LSIM_load_level(1, COMMON_DIFFICULTY_EASY));
    LsimRound round;
    LSIM_deal(1, &round);
    // Three open cells side by side, away from the princess, take colour 0.
    bool laid = false;
    for (int y = 0; y < PUZGRID_H && !laid; ++y)
        for (int x = 0; x + 2 < PUZGRID_W && !laid; ++x) {
            bool open = true;
            for (int i = 0; i < 3; ++i)
                open = open && puzgrid_walls[y * PUZGRID_W + x + i] == PUZGRID_CELL_OPEN &&
                       puzgrid_gems[y * PUZGRID_W + x + i] != PUZGRID_GEM_PRINCESS;
            if (open) {
                for (int i = 0; i < 3; ++i)
                    puzgrid_gems[y * PUZGRID_W + x + i] = 0;
                laid = true;
            }
        }
    ASSERT_TRUE(laid);
    LSIM_settle(&round);
    EXPECT_GE(round.opening_links, 1);
    // The first link alone gives 1.2 s + 0.4 s.
    EXPECT_GE(round.opening_gain, RNDRULE_REMOVAL_GAIN + RNDRULE_REMOVAL_GAIN_PER_LINK);
}
