// round_end_anim.cpp -- the win and loss banners that close a round, the clear
// time, the prompts, and the click that ends the display.
// (Placeholder until this module is built: state and no-op operations.)
#include "round_end_anim.h"

int rndend_state;
int rndend_type;
int rndend_tick_count;
int RNDEND_done;
int fade_anim_timer;
GLuint rndend_win_gfx, rndend_loss_gfx;
SAMPLE *rndend_win_chime, *rndend_loss_chime;

void RNDEND_load_assets() {}
void RNDEND_unload_assets() {}
void RNDEND_start(int) {}
void RNDEND_reset() {}
void RNDEND_tick() {}
void RNDEND_paint() {}
