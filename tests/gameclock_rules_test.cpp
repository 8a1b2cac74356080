// gameclock_rules_test.cpp -- the round clock's counting with no display: the
// tenths and the ticks, the cap, charges, the gain notes, and its snapshot.
#include "harness.h"

#include "gameclock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Drives the round clock through GMCLK_add, GMCLK_tick, GMCLK_save and GMCLK_restore, and compares
// the time left, the time elapsed and the pool of gain notes. The clock is global state, so the
// fixture resets it before each test. Times are in tenths of a second, and six ticks make one
// tenth. Clearing GMCLK_should_count_down stops the time while the notes go on ageing.
void ticks(int n) {
    for (int i = 0; i < n; ++i)
        GMCLK_tick();
}

// A pool row counts as live while its timer is above zero.
int live_notes() {
    int n = 0;
    for (const gmclk_note &note : gmclk_announcement_pool)
        n += note.timer > 0;
    return n;
}

// Returns the row of the first live note with this text, or -1. Expired rows are passed over, so
// text left in them cannot match.
int note_with_text(const char *text) {
    for (int i = 0; i < GMCLK_NOTES; ++i)
        if (gmclk_announcement_pool[i].timer > 0 && std::strcmp(gmclk_announcement_pool[i].text, text) == 0)
            return i;
    return -1;
}

} // namespace

class GameClockTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { harness_start_headless(); }
    // Also puts GMCLK_should_count_down back to -1, which some tests leave at 0.
    void SetUp() override { GMCLK_reset(GMCLK_ROUND_START); }
};

TEST_F(GameClockTest, ResetStartsACountingRoundWithoutNotes) {
    // Gives the reset a live note and a changed time to clear.
    GMCLK_add(16);
    GMCLK_reset(300);
    EXPECT_EQ(GMCLK_get_time_remaining(), 300);
    EXPECT_EQ(GMCLK_get_total_time_elapsed(), 0);
    EXPECT_EQ(gmclk_ticks, 0);
    EXPECT_EQ(GMCLK_should_count_down, -1);
    EXPECT_EQ(live_notes(), 0);
}

TEST_F(GameClockTest, CountsATenthEverySixthTick) {
    ticks(5);
    EXPECT_EQ(GMCLK_get_time_remaining(), 300);
    ticks(1);
    EXPECT_EQ(GMCLK_get_time_remaining(), 299);
    EXPECT_EQ(GMCLK_get_total_time_elapsed(), 1);
    // With the 6 ticks already run this makes 1799, which is 299 whole tenths and 5 ticks over, so
    // one tenth is left until the next tick.
    ticks(6 * 299 - 1);
    EXPECT_EQ(GMCLK_get_time_remaining(), 1);
    ticks(1);
    EXPECT_EQ(GMCLK_get_time_remaining(), 0);
    EXPECT_EQ(GMCLK_get_total_time_elapsed(), 300);
    ticks(60);
    EXPECT_EQ(GMCLK_get_time_remaining(), 0);
}

TEST_F(GameClockTest, StoppedClockKeepsItsTimeButNotesStillAge) {
    GMCLK_add(16);
    GMCLK_should_count_down = 0;
    // A note lives 120 ticks, so it is still there after 119 and gone one tick later.
    ticks(119);
    EXPECT_EQ(GMCLK_get_time_remaining(), 316);
    EXPECT_EQ(GMCLK_get_total_time_elapsed(), 0);
    EXPECT_EQ(live_notes(), 1);
    ticks(1);
    EXPECT_EQ(live_notes(), 0);
    EXPECT_EQ(gmclk_ticks, GMCLK_TICKS_PER_UNIT) << "a standing clock holds its tick count at one unit";
}

struct AddCase {
    const char *name;
    int start, amount, remaining;
    const char *note; // nullptr: no note
};

class GameClockAddTest : public GameClockTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(GameClockAddTest, AddsCapsAndShowsGains) {
    const AddCase &c = GetParam();
    GMCLK_reset(c.start);
    GMCLK_add(c.amount);
    EXPECT_EQ(GMCLK_get_time_remaining(), c.remaining);
    if (c.note) {
        EXPECT_EQ(live_notes(), 1);
        EXPECT_GE(note_with_text(c.note), 0) << "expected note " << c.note;
    } else {
        EXPECT_EQ(live_notes(), 0);
    }
}

// The amounts are tenths, so 16 reads "+1.6 sec". At 470 the sum of 486 is capped to 480, yet the
// note shows the full gain. "+10.0 sec" has nine characters and is cut to eight. Charges make no
// note and have no lower limit in GMCLK_add.
INSTANTIATE_TEST_SUITE_P(Amounts, GameClockAddTest,
                         ::testing::Values(AddCase{"PlainMatch", 300, 16, 316, "+1.6 sec"},
                                           AddCase{"Charge", 300, -1, 299, nullptr},
                                           AddCase{"PrincessCharge", 300, -3, 297, nullptr},
                                           AddCase{"CappedStillShowsTheGain", 470, 16, 480, "+1.6 sec"},
                                           AddCase{"AtTheCap", 480, 2, 480, "+0.2 sec"},
                                           AddCase{"LongTextIsCut", 100, 100, 200, "+10.0 se"},
                                           AddCase{"ChargeBelowZero", 0, -1, -1, nullptr}),
                         CaseName());

TEST_F(GameClockTest, ChargeBelowZeroIsCorrectedByTheNextTick) {
    GMCLK_reset(0);
    GMCLK_add(-1);
    EXPECT_EQ(GMCLK_get_time_remaining(), -1);
    GMCLK_should_count_down = 0; // corrected whether or not the tick counts
    ticks(1);
    EXPECT_EQ(GMCLK_get_time_remaining(), 0);
}

TEST_F(GameClockTest, FifthNoteReplacesTheFirstInItsRow) {
    GMCLK_add(1);
    // Ages the first note by a tick, so the full life checked at the end can only come from the
    // fifth note.
    ticks(1);
    const int first = note_with_text("+0.1 sec");
    ASSERT_GE(first, 0);
    GMCLK_add(2);
    GMCLK_add(3);
    GMCLK_add(4);
    EXPECT_EQ(live_notes(), 4);
    // The pool's four rows are taken, so this one wraps round to the row of the oldest note.
    GMCLK_add(5);
    EXPECT_EQ(live_notes(), 4);
    EXPECT_EQ(note_with_text("+0.1 sec"), -1);
    EXPECT_EQ(note_with_text("+0.5 sec"), first);
    EXPECT_EQ(gmclk_announcement_pool[first].timer, GMCLK_NOTE_LIFE);
}

TEST_F(GameClockTest, RestoredClockIsTheWholeClock) {
    GMCLK_add(16);
    // Seven ticks are one tenth and one tick of the next, so the snapshot is taken partway through
    // a unit, with 315 left and 1 elapsed.
    ticks(7);
    const int row = note_with_text("+1.6 sec");
    ASSERT_GE(row, 0);
    gmclk_snapshot saved;
    GMCLK_save(&saved);
    const int remaining = gmclk_time_remaining, elapsed = gmclk_time_elapsed, clock_ticks = gmclk_ticks;
    // Copied by value, since the row itself ages during the detour below.
    const gmclk_note note = gmclk_announcement_pool[row];

    GMCLK_add(5); // a note in the next row
    GMCLK_add(-40);
    GMCLK_should_count_down = 0;
    ticks(30);
    GMCLK_restore(&saved);

    EXPECT_EQ(gmclk_time_remaining, remaining);
    EXPECT_EQ(gmclk_time_elapsed, elapsed);
    EXPECT_EQ(gmclk_ticks, clock_ticks);
    EXPECT_EQ(GMCLK_should_count_down, -1);
    EXPECT_EQ(gmclk_announcement_pool[row].timer, note.timer);
    EXPECT_STREQ(gmclk_announcement_pool[row].text, note.text);
    EXPECT_EQ(live_notes(), 1);
    // The next gain takes the row after the first, as it would have without the detour.
    GMCLK_add(3);
    // The detour's own note took the row after the first, so if the next-row position were not
    // restored, this gain would land one row further on.
    EXPECT_EQ(note_with_text("+0.3 sec"), (row + 1) % GMCLK_NOTES);
}
