// shared_test.cpp -- the shared counters: clocks that wrap without a jump and
// held-button counts that stop growing. No display needed.
#include "common/shared.h"

#include <gtest/gtest.h>

TEST(CountersTest, ClocksWrapWithoutAJumpInTheirCyclesAndHeldCountsStop) {
    for (int cycle : {2, 3, 180, 360, 400})
        EXPECT_EQ(COMMON_CLOCK_WRAP % cycle, 0) << cycle;
    EXPECT_EQ(COMMON_advance_clock(COMMON_CLOCK_WRAP - 1), 0);
    EXPECT_EQ(COMMON_advance_clock(COMMON_CLOCK_WRAP - 1, 2), 1);
    EXPECT_EQ(float(COMMON_CLOCK_WRAP - 1), double(COMMON_CLOCK_WRAP - 1)) << "a float holds every clock value";
    EXPECT_EQ(COMMON_count_held(0, 1), 1);
    EXPECT_EQ(COMMON_count_held(7, 0), 0);
    EXPECT_EQ(COMMON_count_held(COMMON_HELD_MAX, 1), COMMON_HELD_MAX);
}
