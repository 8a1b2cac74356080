// announcements.cpp -- pictures that rise and fade over the play area: time lost,
// combos and bonus matches.
// (Placeholder until this module is built: state and no-op operations.)
#include "announcements.h"

ancmt_record ancmt_time_lost_pool[ANCMT_TIME_LOST_RECORDS];
ancmt_record ancmt_combo_pool[ANCMT_COMBO_RECORDS];
ancmt_record ancmt_special_pool[ANCMT_SPECIAL_RECORDS];
GLuint ancmt_minus_time_gfx, ancmt_minus_four_gfx;
GLuint ancmt_combo_gfx[4];
GLuint ancmt_2cols_gfx, ancmt_2dirs_gfx, ancmt_square_gfx, ancmt_4ormore_gfx;

void ANCMT_load() {}
void ANCMT_unload() {}
void ANCMT_load_combo() {}
void ANCMT_unload_combo() {}
void ANCMT_load_time_lost() {}
void ANCMT_unload_time_lost() {}
void ANCMT_spawn(int, int) {}
void ANCMT_spawn_time_lost(int) {}
void ANCMT_spawn_combo(int) {}
void ANCMT_spawn_special(int) {}
void ANCMT_tick() {}
void ANCMT_tick_combo() {}
void ANCMT_draw() {}
void ANCMT_draw_time_lost() {}
void ANCMT_draw_combo() {}
