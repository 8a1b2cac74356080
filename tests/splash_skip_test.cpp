// splash_skip_test.cpp -- skipping the splash: a key held during its first
// second is not taken; a key during the hold ends the hold at once, and the
// closing wipe and the hand-over to the menu follow as usual. (The splash runs
// once a program run: this is a program of its own beside splash_test.)
#include "harness.h"

#include "screenwipe.h"
#include "splash.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// (The keys and buttons are read from the display during the hold, so this
// test types into the key buffer as the keyboard driver does; the whole-game
// test presses real keys and clicks.)
TEST(SplashSkip, KeyInTheFirstSecondIsIgnoredAKeyInTheHoldEndsIt) {
    using Clock = std::chrono::steady_clock;
    const int kOpeningEnds = 108; // as in splash_test
    const int kClosingEnds = kOpeningEnds + 107;
    const int kFirstSecondTicks = SPLASH_SKIP_AFTER_MS * COMMON_LOGIC_HZ / 1000;
    const int kKeyUntil = kFirstSecondTicks - 10;            // typed before the first second is over
    const auto kPressAfter = std::chrono::milliseconds(300); // into the hold
    harness_start();
    common_effective_display_width = 800.0f;
    SCRNWIPE_load();
    SPLASH_load();
    common_curr_state_done = 0;

    double hold_ms = 0;
    int done_at = 0;
    for (int tick = 1; tick <= kClosingEnds + 2; ++tick) {
        if (tick <= kKeyUntil)
            simulate_keypress(KEY_SPACE << 8 | ' ');
        // The tick's time is taken before the presser starts: taken after, a
        // busy machine could start the presser's wait first and shorten it.
        const Clock::time_point before = Clock::now();
        std::thread presser;
        if (tick == kOpeningEnds) // the hold runs inside this tick: press from beside it
            presser = std::thread([&] {
                std::this_thread::sleep_for(kPressAfter);
                simulate_keypress(KEY_ENTER << 8 | '\r');
            });
        SPLASH_tick();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
        if (presser.joinable()) {
            presser.join();
            hold_ms = ms;
            EXPECT_EQ(scrnwipe_direction, SCRNWIPE_OUT) << "the closing wipe starts after the hold";
        }
        if (common_curr_state_done && !done_at)
            done_at = tick;
    }
    clear_keybuf();
    EXPECT_GE(hold_ms, 300.0) << "the key let go in the first second did not skip the hold";
    EXPECT_LT(hold_ms, SPLASH_HOLD_MS - 1000.0) << "the key ended the hold early";
    EXPECT_EQ(done_at, kClosingEnds) << "the menu is asked for when the closing wipe ends";
    EXPECT_EQ(common_next_state, COMMON_STATE_MAINMENU);
    SPLASH_unload();
    SCRNWIPE_unload();
}
