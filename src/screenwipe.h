// screenwipe.h -- the horizontal wipe that covers or uncovers the screen
// between screens.
#pragma once

#include "common.h"

enum {
    SCRNWIPE_IDLE = 0,
    SCRNWIPE_RUNNING = 99,
};

enum {
    SCRNWIPE_NONE = 0,
    SCRNWIPE_IN = 1,
    SCRNWIPE_OUT = 2,
};

enum { SCRNWIPE_SPEED = 15 }; // units a tick

extern int scrnwipe_state;     // 0 idle, 99 running
extern int scrnwipe_direction; // 1 in, 2 out, 0 before the first wipe
extern int scrnwipe_hpos;      // left edge of the mask
extern GLuint scrnwipe_in_gfx, scrnwipe_out_gfx;

void SCRNWIPE_load();
void SCRNWIPE_unload();
void SCRNWIPE_start_wipe_in();
void SCRNWIPE_start_wipe_out();
void SCRNWIPE_tick();
void SCRNWIPE_draw();

// ---- leaving a screen --------------------------------------------------------
// The way out of a screen: the closing wipe covers it (while the music fades,
// with SCRNWIPE_FADE_MUSIC), then the main loop goes on to next_state.
enum {
    SCRNWIPE_NO_MUSIC = 0, // nothing plays yet (the splash)
    SCRNWIPE_FADE_MUSIC = 1,
};
void SCRNWIPE_leave_screen(int next_state, int music);
// One tick of the way out, after SCRNWIPE_tick. A wipe still running when the
// way out began (the opening one) ignored the closing wipe, which starts now
// that it is over; once the closing wipe has covered the screen and the fade
// asked for is done, common_curr_state_done is raised.
void SCRNWIPE_tick_leaving();
