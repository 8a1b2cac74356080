// round_end_anim.h -- the win and loss banners that close a round, the clear
// time, the prompts, and the click that ends the display.
#pragma once

#include "common.h"

enum {
    RNDEND_WIN = 1,
    RNDEND_LOSS = 2,
};

// The display's states (rndend_state).
enum {
    RNDEND_STATE_IDLE = 0,
    RNDEND_STATE_SLIDING = 1, // the banner slides in
    RNDEND_STATE_ARRIVED = 2, // the banner is in place: the prompts wait for a click
};

extern int rndend_state;      // RNDEND_STATE_*
extern int rndend_type;       // 1 win, anything else a loss
extern int rndend_tick_count; // 0 .. 41
extern int RNDEND_done;       // -1 once the click has been taken
extern int fade_anim_timer;
extern int RNDEND_new_best; // -1: the win's clear time is a new best (shows "New best!")
// The best clear time (tenths of a second) that the win did not beat, shown
// under its clear time; BESTTIME_NONE when there is none to show.
extern int RNDEND_standing_best;
extern GLuint rndend_win_gfx, rndend_loss_gfx;
extern SAMPLE *rndend_win_chime, *rndend_loss_chime;

void RNDEND_load_assets();
void RNDEND_unload_assets();
void RNDEND_start(int type);
void RNDEND_reset();
void RNDEND_tick();
void RNDEND_paint();
