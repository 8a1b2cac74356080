// mouse_effects.h -- the game's own cursor, its rainbow trail and the shock
// rings where the player clicks.
#pragma once

#include "common.h"

enum { MEFX_TRAIL_POINTS = 64, MEFX_SHOCKRINGS = 128, MEFX_CURSOR_SIZE = 32, MEFX_CURSOR_SQUEEZED = 25 };

struct mefx_point {
    float x, y;
};

struct mefx_shockring {
    float x, y;      // centre
    float intensity; // alive above 0.0001
    float radius;
};

extern mefx_point mefx_trail_points[MEFX_TRAIL_POINTS];
extern int mefx_curr_point;
extern mefx_shockring mefx_shockring_pool[MEFX_SHOCKRINGS];
extern int mefx_curr_shockring;
extern int mefx_cursor_size;
extern GLuint mefx_cursor_gfx, mefx_shocrking_gfx;

void MEFX_load();
void MEFX_unload();
void MEFX_reset(float x, float y);
void MEFX_tick(float x, float y);
void MEFX_spawn_shockring(float x, float y);
// Non-zero holds the trail's colours (a paused round).
extern int mefx_hold_trail;
void MEFX_draw();
