// round_start_anim.cpp -- the countdown that opens every round: three ready
// stages, go, their chimes and the heart burst.
// (Placeholder until this module is built: state and no-op operations.)
#include "round_start_anim.h"

int rndstrt_tick_count;
int rndstrt_curr_anim_pos;
int RNDSTRT_done;
GLuint rndstrt_ready, rndstrt_go;
SAMPLE *rndstrt_ready_chime, *rndstrt_go_chime;

void RNDSTRT_load_assets() {}
void RNDSTRT_unload_assets() {}
void RNDSTRT_reset() {}
int RNDSTRT_tick() { return 0; }
void RNDSTRT_paint() {}
