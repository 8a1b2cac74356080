// backgrounds.cpp -- the scrolling galaxy and the falling stars behind the menu
// and the rounds.
// (Placeholder until this module is built: state and no-op operations.)
#include "backgrounds.h"

GLuint bkgrnd_gfx[BKGRND_IMAGES];
GLuint bkgrnd_star_gfx;
int bkgrnd_curr_image, bkgrnd_prev_image, bkgrnd_next_image;
float bkgrnd_galaxy_scroll_amt;
bkgrnd_star bkgrnd_stars[BKGRND_STARS];

void BKGRND_load() {}
void BKGRND_unload() {}
void BKGRND_set_next(int) {}
void BKGRND_tick() {}
void BKGRND_tick_galaxy() {}
void BKGRND_tick_stars() {}
void BKGRND_reset_stars() {}
void BKGRND_draw() {}
void BKGRND_draw_galaxy() {}
void BKGRND_draw_stars() {}
