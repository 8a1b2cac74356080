// gameplay.cpp -- game state 2: rounds one after another, from the level load and
// slide-in through play to the round end, the next level or the way back.
// (Placeholder until this module is built: state and no-op operations.)
#include "gameplay.h"

int gameplay_phase;
int gameplay_puzzle_slide_val;
int gameplay_curr_level;
int gameplay_prev_outcome;
int gameplay_next_bgm;
int gameplay_rounds_till_bgm_switch;
int gameplay_left_clicked, gameplay_right_clicked;

void GAMEPLAY_init() {}
void GAMEPLAY_load() {}
void GAMEPLAY_unload() {}
void GAMEPLAY_tick() {}
void GAMEPLAY_draw() {}
