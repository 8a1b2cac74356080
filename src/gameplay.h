// gameplay.h -- game state 2: rounds one after another, from the level load and
// slide-in through play to the round end, the next level or the way back.
#pragma once

enum {
    GAMEPLAY_PHASE_IDLE = 0,
    GAMEPLAY_PHASE_SLIDE_IN = 1,
    GAMEPLAY_PHASE_PLAYING = 2,
    GAMEPLAY_PHASE_LOST = 3,
    GAMEPLAY_PHASE_WON = 4,
    GAMEPLAY_PHASE_SLIDE_OUT = 5,
    GAMEPLAY_PHASE_NEXT_LEVEL = 6,
    GAMEPLAY_PHASE_LEAVING = 7,
    GAMEPLAY_PHASE_FINALE = 8, // the last level has been won: congratulations, then the menu
};

enum {
    GAMEPLAY_LAST_LEVEL = 10,
    GAMEPLAY_BOARD_TOP = 48, // y of the board frame
    GAMEPLAY_BOARD_OFFSCREEN = -512,
};

extern int gameplay_phase;
extern int gameplay_puzzle_slide_val; // x of the board frame
extern int gameplay_curr_level;       // 1 .. 10 (11 while the finale shows)
extern int gameplay_prev_outcome;     // 1 won, -1 lost, 0 no round yet
extern int gameplay_next_bgm;
extern int gameplay_rounds_till_bgm_switch;
extern int gameplay_left_clicked, gameplay_right_clicked; // held-tick counters
extern int gameplay_finale_clock;                         // ticks the finale has shown
extern int gameplay_paused;                               // -1 while a round in play is paused (P, or the focus lost)
extern int gameplay_key_held[];                           // held-tick counters of the INPUT_ actions
extern int gameplay_reticle_by_keys;                      // -1 while the keys (or the pad) place the reticle

// x of the board frame's left edge while a round is played (it is
// PUZGRID_FRAME_SIZE wide); it grows with the display's aspect ratio.
int GAMEPLAY_board_rest_x();

void GAMEPLAY_init();
void GAMEPLAY_load();
void GAMEPLAY_unload();
void GAMEPLAY_tick();
void GAMEPLAY_draw();
// Called by Allegro when the game's window loses the input focus (from
// Allegro's own thread): the round in play pauses on the next tick.
void GAMEPLAY_focus_lost();
