// splash.h -- game state 0: the splash picture between two wipes, and the
// build lines on standard error.
#pragma once

#include "common.h"

enum { SPLASH_BUILD_NUMBER = 153, SPLASH_HOLD_MS = 2750 };

extern GLuint splash_gfx;

void SPLASH_init();
void SPLASH_load();
void SPLASH_unload();
void SPLASH_tick();
void SPLASH_draw();
