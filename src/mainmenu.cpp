// mainmenu.cpp -- game state 1: the title, then Play, difficulty, level and Exit.
// (Placeholder until this module is built: state and no-op operations.)
#include "mainmenu.h"

int mmenu_internal_state;
int mmenu_anim_clock;
int mmenu_which_item_has_cursor;
int mmenu_difficulty;
char mmenu_lvl_skip_buf[256];
int mmenu_is_level_locked;
GLuint mmenu_logotype, mmenu_item_highlight;
SAMPLE *mmenu_click, *mmenu_start;

void MAINMENU_init() {}
void MAINMENU_load() {}
void MAINMENU_unload() {}
void MAINMENU_tick() {}
void MAINMENU_draw() {}
void MAINMENU_check_highlighted() {}
