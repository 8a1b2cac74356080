// main.cpp -- one run of the game: start-up, the table of game states, the
// 60 Hz loop that ticks and draws the current state, and shutdown (the entry
// point that calls it is in program.cpp).
#include "main.h"

#include "backgrounds.h"
#include "common.h"
#include "endings.h"
#include "gameplay.h"
#include "input.h"
#include "mainmenu.h"
#include "mouse_effects.h"
#include "particles.h"
#include "screenwipe.h"
#include "settings.h"
#include "splash.h"

// ==== the game's table ======================================================

namespace {

const MAIN_state_ops kStates[] = {
    {SPLASH_init, SPLASH_load, SPLASH_unload, SPLASH_tick, SPLASH_draw},
    {MAINMENU_init, MAINMENU_load, MAINMENU_unload, MAINMENU_tick, MAINMENU_draw},
    {GAMEPLAY_init, GAMEPLAY_load, GAMEPLAY_unload, GAMEPLAY_tick, GAMEPLAY_draw},
};

// The splash needs only the wipe (and the mute notice's settings) and the
// keyboard latch; the font, the cursor, the particles and the six galaxies
// wait until its first frame shows (the mute notice loads the font itself if
// it comes first).
const MAIN_op kWholeRunLoad[] = {SETTINGS_load, SCRNWIPE_load, INPUT_install};
const MAIN_op kAfterFirstFrameLoad[] = {COMMON_load_font, MEFX_load, PARTICLE_load, PARTICLE_init, BKGRND_load};
const MAIN_op kWholeRunUnload[] = {SCRNWIPE_unload, PARTICLE_unload, MEFX_unload, BKGRND_unload};

template <typename T, int N> constexpr int count_of(const T (&)[N]) { return N; }

} // namespace

const MAIN_program main_pinecrest = {
    COMMON_setup,
    COMMON_shutdown,
    kWholeRunLoad,
    count_of(kWholeRunLoad),
    kWholeRunUnload,
    count_of(kWholeRunUnload),
    kStates,
    count_of(kStates),
    kAfterFirstFrameLoad,
    count_of(kAfterFirstFrameLoad),
};

// ==== the loop =================================================================

namespace {

void run_all(const MAIN_op *ops, int count) {
    for (int i = 0; i < count; ++i)
        ops[i]();
}

void enter_state(const MAIN_program &program, int state) {
    program.states[state].load();
    program.states[state].init();
}

// Waits for the 60 Hz flag without holding a core: the flag holds at most one
// pending tick, so a slow frame loses ticks rather than catching up.
void wait_for_tick() {
    while (!common_time_for_logic && ENDINGS_request() == ENDINGS_NONE)
        rest(1);
}

} // namespace

int MAIN_run(const MAIN_program &program, int fullscreen) {
    if (program.setup(fullscreen) != 0)
        return 1;
    run_all(program.whole_run_load, program.whole_run_load_count);
    bool first_frame_shown = false;

    common_curr_state_done = 0;
    common_next_state = COMMON_STATE_SPLASH;
    enter_state(program, common_next_state);
    common_curr_state = common_next_state;

    for (;;) {
        // A signal or the window's close request leaves as the quit value does.
        if (ENDINGS_request() != ENDINGS_NONE) {
            program.states[common_curr_state].unload();
            break;
        }
        if (common_curr_state_done) {
            program.states[common_curr_state].unload();
            if (common_next_state == COMMON_STATE_QUIT)
                break;
            if (common_next_state < 0 || common_next_state >= program.state_count) {
                // A state number with no table entry cannot be entered: end
                // the run cleanly rather than call through a wild pointer.
                COMMON_REPORT(-1, "no game state %d; ending the game", common_next_state);
                break;
            }
            enter_state(program, common_next_state);
            common_curr_state_done = 0;
            common_curr_state = common_next_state;
        }
        wait_for_tick();
        INPUT_poll(); // the keys (never polled: see INPUT_poll) and the pad
        poll_mouse();
        COMMON_fixup_mouse_coords();
        program.states[common_curr_state].tick();
        SETTINGS_tick();              // M mutes on every screen
        COMMON_retry_pending_saves(); // saves that wait for another copy of the game
        common_time_for_logic = 0;
        COMMON_to_ortho();
        program.states[common_curr_state].draw();
        SETTINGS_draw();
        COMMON_flip_buffer();
        if (!first_frame_shown) {
            run_all(program.after_first_frame_load, program.after_first_frame_load_count);
            first_frame_shown = true;
        }
    }
    common_curr_state = COMMON_STATE_QUIT;

    const int request = ENDINGS_request();
    ENDINGS_report(request);
    run_all(program.whole_run_unload, program.whole_run_unload_count);
    program.shutdown();
    return ENDINGS_exit_status(request);
}

int main_fullscreen = MAIN_FULLSCREEN;

int MAIN_play() { return MAIN_run(main_pinecrest, main_fullscreen); }
