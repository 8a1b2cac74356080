// gameclock.cpp -- the round clock: time left in tenths of a second, gains and
// charges, and the hourglass with its gain notes.
// (Placeholder until this module is built: state and no-op operations.)
#include "gameclock.h"

int gmclk_time_remaining;
int gmclk_time_elapsed;
int gmclk_ticks;
int GMCLK_should_count_down;
gmclk_note gmclk_announcement_pool[GMCLK_NOTES];
GLuint gmclk_hourglass_gfx, gmclk_sandtop_gfx, gmclk_sandbot_gfx;

void GMCLK_load() {}
void GMCLK_unload() {}
void GMCLK_reset(int) {}
void GMCLK_tick() {}
void GMCLK_add(int) {}
void GMCLK_spawn_announcement(const char *) {}
int GMCLK_get_time_remaining() { return 0; }
int GMCLK_get_total_time_elapsed() { return 0; }
void GMCLK_draw() {}
