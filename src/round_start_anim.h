// round_start_anim.h -- the countdown that opens every round: three ready
// stages, go, their chimes and the heart burst.
#pragma once

#include "common.h"

// The countdown's stages, a second each: three ready stages, then go; the
// countdown is done once go has shown (rndstrt_tick_count past RNDSTRT_END).
enum {
    RNDSTRT_STAGE_TICKS = 60,
    RNDSTRT_READY_STAGES = 3,
    RNDSTRT_GO_START = RNDSTRT_READY_STAGES * RNDSTRT_STAGE_TICKS, // 180
    RNDSTRT_END = RNDSTRT_GO_START + RNDSTRT_STAGE_TICKS,          // 240
};

// The short countdown of a round that follows another (continue or retry)
// starts at the last ready stage.
enum { RNDSTRT_SHORT_START = RNDSTRT_GO_START - RNDSTRT_STAGE_TICKS }; // 120

extern int rndstrt_tick_count;
extern int rndstrt_curr_anim_pos;
extern int RNDSTRT_done; // -1 once the countdown has ended
extern GLuint rndstrt_ready, rndstrt_go;
extern SAMPLE *rndstrt_ready_chime, *rndstrt_go_chime;
// How far the picture, its caption and the heart burst lie below their usual
// place (0, as a reset leaves it: the middle of the screen); see RNDSTRT_keep_clear_of.
extern float rndstrt_banner_shift;
extern int rndstrt_banner_rises; // -1: it comes into place from below, not from above

void RNDSTRT_load_assets();
void RNDSTRT_unload_assets();
void RNDSTRT_reset();
// A countdown of "One..." and go only, for a round that follows another in the
// same visit: play starts two seconds after the reset instead of four.
void RNDSTRT_reset_short();
// After a reset: moves the picture, at rest, off the band of the screen from top to bottom
// (the princess), as little as it takes, up or down; a band it does not
// cover leaves it in the middle. When the band lies above it, it rises into
// place from below instead of falling from above, so it never crosses the band.
void RNDSTRT_keep_clear_of(float top, float bottom);
int RNDSTRT_tick();
void RNDSTRT_paint();
