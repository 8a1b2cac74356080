// mainmenu.h -- game state 1: the title, then Play, difficulty, level and Exit.
#pragma once

#include "common.h"

enum {
    MMENU_TITLE = 1,
    MMENU_ITEMS = 4,
};

enum {
    MMENU_ITEM_NONE = -1,
    MMENU_ITEM_PLAY = 0,
    MMENU_ITEM_DIFFICULTY = 1,
    MMENU_ITEM_LEVEL = 2,
    MMENU_ITEM_EXIT = 3,
    MMENU_ITEMS_COUNT = 4,
};

extern int mmenu_internal_state;
extern int mmenu_anim_clock;
extern int mmenu_which_item_has_cursor;
extern int mmenu_difficulty;
extern char mmenu_lvl_skip_buf[256];
extern int mmenu_is_level_locked;
extern int mmenu_key_item; // the item the keys chose (shown as the hover), -1 while the mouse chooses
extern GLuint mmenu_logotype, mmenu_item_highlight;
extern SAMPLE *mmenu_click, *mmenu_start;

void MAINMENU_init();
void MAINMENU_load();
void MAINMENU_unload();
void MAINMENU_tick();
void MAINMENU_draw();
void MAINMENU_check_highlighted();
