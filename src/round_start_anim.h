// round_start_anim.h -- the countdown that opens every round: three ready
// stages, go, their chimes and the heart burst.
#pragma once

#include "common.h"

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
