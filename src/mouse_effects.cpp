// mouse_effects.cpp -- the game's own cursor, its rainbow trail and the shock
// rings where the player clicks.
// (Placeholder until this module is built: state and no-op operations.)
#include "mouse_effects.h"

mefx_point mefx_trail_points[MEFX_TRAIL_POINTS];
int mefx_curr_point;
mefx_shockring mefx_shockring_pool[MEFX_SHOCKRINGS];
int mefx_curr_shockring;
int mefx_cursor_size;
GLuint mefx_cursor_gfx, mefx_shocrking_gfx;

void MEFX_load() {}
void MEFX_unload() {}
void MEFX_reset(float, float) {}
void MEFX_tick(float, float) {}
void MEFX_spawn_shockring(float, float) {}
void MEFX_draw() {}
