// gameclock.h -- the round clock: time left in tenths of a second, gains and
// charges, and the hourglass with its gain notes.
#pragma once

#include "common.h"

enum {
    GMCLK_TICKS_PER_UNIT = 6, // one tenth of a second at 60 ticks a second
    GMCLK_ROUND_START = 300,  // 30.0 s
    GMCLK_MAX_TIME = 480,     // 48.0 s
    GMCLK_NOTES = 4,
    GMCLK_NOTE_LIFE = 120, // ticks
};

struct gmclk_note {
    int timer;     // ticks left; 0 is free
    char text[12]; // at most 8 characters
};

extern int gmclk_time_remaining;
extern int gmclk_time_elapsed;
extern int gmclk_ticks;
extern int GMCLK_should_count_down;
extern gmclk_note gmclk_announcement_pool[GMCLK_NOTES];
extern GLuint gmclk_hourglass_gfx, gmclk_sandtop_gfx, gmclk_sandbot_gfx;

void GMCLK_load();
void GMCLK_unload();
void GMCLK_reset(int time);
void GMCLK_tick();
void GMCLK_add(int amount);
void GMCLK_spawn_announcement(const char *text);
int GMCLK_get_time_remaining();
int GMCLK_get_total_time_elapsed();

// The whole clock: the time, its count of ticks, whether it counts, and its
// gain notes (with the note the next gain takes).
struct gmclk_snapshot {
    int time_remaining, time_elapsed, ticks, should_count_down;
    gmclk_note notes[GMCLK_NOTES];
    int next_note;
};
void GMCLK_save(gmclk_snapshot *s);
void GMCLK_restore(const gmclk_snapshot *s);
void GMCLK_draw();
