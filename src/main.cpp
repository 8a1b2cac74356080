// main.cpp -- Pinecrest's entry point: start-up, the table of game states, the
// 60 Hz loop that ticks and draws the current state, and shutdown.
#include "backgrounds.h"
#include "common.h"
#include "gameplay.h"
#include "mainmenu.h"
#include "mouse_effects.h"
#include "particles.h"
#include "screenwipe.h"
#include "splash.h"

namespace {

struct GameState {
    void (*init)();
    void (*load)();
    void (*unload)();
    void (*tick)();
    void (*draw)();
};

const GameState kStates[] = {
    {SPLASH_init, SPLASH_load, SPLASH_unload, SPLASH_tick, SPLASH_draw},
    {MAINMENU_init, MAINMENU_load, MAINMENU_unload, MAINMENU_tick, MAINMENU_draw},
    {GAMEPLAY_init, GAMEPLAY_load, GAMEPLAY_unload, GAMEPLAY_tick, GAMEPLAY_draw},
};
const int kStateCount = int(sizeof kStates / sizeof kStates[0]);

bool valid_state(int state) { return state >= 0 && state < kStateCount; }

void enter_state(int state) {
    kStates[state].load();
    kStates[state].init();
}

// Waits for the 60 Hz flag without holding a core: the flag holds at most one
// pending tick, so a slow frame loses ticks rather than catching up.
void wait_for_tick() {
    while (!common_time_for_logic)
        rest(1);
}

} // namespace

int main() {
    if (COMMON_setup(-1) != 0)
        return 1;

    MEFX_load();
    PARTICLE_load();
    PARTICLE_init();
    SCRNWIPE_load();
    BKGRND_load();

    common_next_state = COMMON_STATE_SPLASH;
    enter_state(common_next_state);
    common_curr_state = common_next_state;

    for (;;) {
        if (common_curr_state_done) {
            kStates[common_curr_state].unload();
            if (!valid_state(common_next_state)) {
                common_curr_state = COMMON_STATE_QUIT;
                break;
            }
            enter_state(common_next_state);
            common_curr_state_done = 0;
            common_curr_state = common_next_state;
        }
        wait_for_tick();
        poll_keyboard();
        poll_mouse();
        COMMON_fixup_mouse_coords();
        kStates[common_curr_state].tick();
        common_time_for_logic = 0;
        COMMON_to_ortho();
        kStates[common_curr_state].draw();
        COMMON_flip_buffer();
    }

    SCRNWIPE_unload();
    PARTICLE_unload();
    MEFX_unload();
    BKGRND_unload();
    COMMON_shutdown();
    return 0;
}
END_OF_MAIN()
