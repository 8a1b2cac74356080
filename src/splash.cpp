// splash.cpp -- game state 0: the splash picture between two wipes, and the
// build lines on standard error.
// (Placeholder until this module is built: state and no-op operations.)
#include "splash.h"

GLuint splash_gfx;

void SPLASH_init() {}
void SPLASH_load() {}
void SPLASH_unload() {}
void SPLASH_tick() {}
void SPLASH_draw() {}
