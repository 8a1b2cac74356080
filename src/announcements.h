// announcements.h -- pictures that rise and fade over the play area: time lost,
// combos and bonus matches.
#pragma once

#include "common.h"

// Kinds of ANCMT_spawn.
enum {
    ANCMT_TIME_LOST_ONE = 1,
    ANCMT_TIME_LOST_FOUR = 2,
    ANCMT_COMBO = 3,
    ANCMT_TWO_COLOURS = 4,
    ANCMT_TWO_DIRECTIONS = 5,
    ANCMT_SQUARE = 6,
    ANCMT_FOUR_OR_MORE = 7,
};

enum {
    ANCMT_TIME_LOST_RECORDS = 64,
    ANCMT_COMBO_RECORDS = 32,
    ANCMT_SPECIAL_RECORDS = 8,
};

struct ancmt_record {
    int x, y;
    int timer; // ticks left; 0 or less is free
    int value; // variant, count or kind, by pool
};

extern ancmt_record ancmt_time_lost_pool[ANCMT_TIME_LOST_RECORDS];
extern ancmt_record ancmt_combo_pool[ANCMT_COMBO_RECORDS];
extern ancmt_record ancmt_special_pool[ANCMT_SPECIAL_RECORDS];

extern GLuint ancmt_minus_time_gfx, ancmt_minus_four_gfx;
extern GLuint ancmt_combo_gfx[4];
extern GLuint ancmt_2cols_gfx, ancmt_2dirs_gfx, ancmt_square_gfx, ancmt_4ormore_gfx;

void ANCMT_load();
void ANCMT_unload();
void ANCMT_load_combo();
void ANCMT_unload_combo();
void ANCMT_load_time_lost();
void ANCMT_unload_time_lost();
void ANCMT_spawn(int kind, int value);
void ANCMT_spawn_time_lost(int variant); // 0 one tenth, otherwise four tenths
void ANCMT_spawn_combo(int count);
void ANCMT_spawn_special(int kind);
void ANCMT_tick();
void ANCMT_tick_combo();
void ANCMT_draw();
void ANCMT_draw_time_lost();
void ANCMT_draw_combo();
