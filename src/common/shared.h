// shared.h -- what every part of the game shares: the constants (state
// numbers, the logic rate, the logical screen, difficulty codes, counters that
// wrap) and the state (the state machine's variables, the timers' flags, the
// logical screen's shape, the home folder). No library: a module that needs
// only these (the save files, the board's rules) includes this alone.
#pragma once

#include <atomic>

// ---- game states and the main loop --------------------------------------
enum {
    COMMON_STATE_SPLASH = 0,
    COMMON_STATE_MAINMENU = 1,
    COMMON_STATE_GAMEPLAY = 2,
    COMMON_STATE_QUIT = 9999, // as next state: ends the program
};

enum {
    COMMON_LOGIC_HZ = 60,
    COMMON_DISPLAY_W = 800,
    COMMON_DISPLAY_H = 600,
};

// The window's shape (800 / 600), the logical screen's in a window.
constexpr float COMMON_WINDOW_ASPECT = float(COMMON_DISPLAY_W) / float(COMMON_DISPLAY_H);

// Difficulty codes, handed from the menu to a round: the number of gem colours
// on the board. Tables by difficulty (unlocked levels, best times) are indexed
// by code - COMMON_DIFFICULTY_EASY.
enum {
    COMMON_DIFFICULTY_EASY = 4,
    COMMON_DIFFICULTY_MEDIUM = 5,
    COMMON_DIFFICULTY_HARD = 6,
    COMMON_DIFFICULTIES = 3,
};

// Counters that only grow are advanced through these, so months of play never
// overflow them. Animation clocks wrap at COMMON_CLOCK_WRAP ticks (about 16.7
// hours at 60 Hz), a multiple of 360, 400 and 180: a value taken modulo any of
// those runs on without a jump, and a float holds every value exactly.
enum { COMMON_CLOCK_WRAP = 3600000, COMMON_HELD_MAX = 1000000 };
inline int COMMON_advance_clock(int clock, int step = 1) { return (clock + step) % COMMON_CLOCK_WRAP; }
// Ticks a button has been held: 1 on the tick of the press, 0 while it is up,
// and no more than COMMON_HELD_MAX however long it is held.
inline int COMMON_count_held(int held, int down) { return !down ? 0 : held < COMMON_HELD_MAX ? held + 1 : held; }
// The mouse buttons' bits in Allegro's mouse_b.
enum { COMMON_MOUSE_LEFT = 1, COMMON_MOUSE_RIGHT = 2 };
// A click is the tick a button goes down: a button held on is not clicked again.
inline bool COMMON_clicked(int held_ticks) { return held_ticks == 1; }

// Room for a path the game builds (a home folder, a data folder, a save file).
enum { COMMON_PATH_MAX = 4096 };

// ---- the shared state (set up in common/shared.cpp) ------------------------
extern int common_curr_state;
extern int common_next_state;
extern int common_curr_state_done;  // non-zero: leave the current state
extern int common_next_state_param; // handed from one state to the next
// Shared with Allegro's timer thread.
extern std::atomic<int> common_time_for_logic; // set by the 60 Hz timer
extern std::atomic<int> common_frames_this_sec;
extern std::atomic<int> common_frames_per_sec;

extern float common_aspect_ratio;                   // logical width / height
extern float common_effective_display_width;        // logical width in units (height is COMMON_DISPLAY_H)
extern char common_user_home_path[COMMON_PATH_MAX]; // set by COMMON_setup
extern int common_have_joysticks;
