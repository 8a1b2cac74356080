// splash.h -- game state 0: the splash picture between two wipes, and the
// build lines on standard error.
#pragma once

#include "common.h"

enum {
    SPLASH_BUILD_NUMBER = 153,
    SPLASH_HOLD_MS = 2750,       // the picture stands still this long between the wipes
    SPLASH_SKIP_AFTER_MS = 1000, // from then on a key or a click ends the hold
    SPLASH_SIZE = 512,           // the picture is drawn SPLASH_SIZE x SPLASH_SIZE
    SPLASH_TOP = 44,
};

extern GLuint splash_gfx;

void SPLASH_init(); // writes the build lines
void SPLASH_load();
void SPLASH_unload();
// Wipe in, hold, wipe out, then the main menu; runs once a program run. A key
// or a click after the first second skips the rest of the hold.
void SPLASH_tick();
void SPLASH_draw();
