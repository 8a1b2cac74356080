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

extern int rndstrt_tick_count;
extern int rndstrt_curr_anim_pos;
extern int RNDSTRT_done; // -1 once the countdown has ended
extern GLuint rndstrt_ready, rndstrt_go;
extern SAMPLE *rndstrt_ready_chime, *rndstrt_go_chime;

void RNDSTRT_load_assets();
void RNDSTRT_unload_assets();
void RNDSTRT_reset();
int RNDSTRT_tick();
void RNDSTRT_paint();
