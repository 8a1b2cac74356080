// main.h -- one run of the game: start-up, the table of game states, the 60 Hz
// loop that ticks and draws the current state, and shutdown.
#pragma once

typedef void (*MAIN_op)();

// One game state's operations, in the table's order.
struct MAIN_state_ops {
    MAIN_op init;   // resets the state, starts its music and opening wipe
    MAIN_op load;   // loads its textures and sounds (before init)
    MAIN_op unload; // releases what load created
    MAIN_op tick;   // one 60 Hz logic step; may ask for a state change
    MAIN_op draw;   // one frame in the logical screen
};

// Everything a run calls: the platform, the modules that live for the whole
// run and the state table (indexed by state number).
struct MAIN_program {
    int (*setup)(int fullscreen); // 0 when the platform is up
    void (*shutdown)();
    const MAIN_op *whole_run_load; // called in this order at start-up
    int whole_run_load_count;
    const MAIN_op *whole_run_unload; // called in this order at shutdown
    int whole_run_unload_count;
    const MAIN_state_ops *states;
    int state_count;
    // Whole-run modules the first state does not use: loaded in this order
    // just after the first frame is on the screen (unloaded with the others).
    const MAIN_op *after_first_frame_load;
    int after_first_frame_load_count;
};

// The game itself: COMMON_setup, the whole-run modules and the three states.
extern const MAIN_program main_pinecrest;

enum { MAIN_FULLSCREEN = -1, MAIN_WINDOWED = 0 };

// Runs the program from start-up to shutdown (full screen, or in a window),
// entering state 0 first and ending when a state change names the quit value,
// or when a stop signal or the window's close request arrives (the current
// state is then unloaded and the run shuts down the same way). Returns the
// exit status: 0, 1 when the platform could not start, 128 + the signal
// number after a stop signal.
int MAIN_run(const MAIN_program &program, int fullscreen = MAIN_FULLSCREEN);

// How the game itself plays (MAIN_FULLSCREEN or MAIN_WINDOWED, from the
// command line), and the run of the game itself (main_pinecrest) that way;
// returns its exit status.
extern int main_fullscreen;
int MAIN_play();
