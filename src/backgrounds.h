// backgrounds.h -- the scrolling galaxy and the falling stars behind the menu
// and the rounds.
#pragma once

#include "common.h"

enum { BKGRND_IMAGES = 6, BKGRND_STARS = 112 };

struct bkgrnd_star {
    int x;
    float y;
    int depth; // 1 near .. 3 far
};

extern GLuint bkgrnd_gfx[BKGRND_IMAGES];
extern GLuint bkgrnd_star_gfx;
extern int bkgrnd_curr_image, bkgrnd_prev_image, bkgrnd_next_image;
extern float bkgrnd_galaxy_scroll_amt;
extern bkgrnd_star bkgrnd_stars[BKGRND_STARS];

// Checks the six galaxies and loads the star; a galaxy's texture is uploaded
// when it is first to be shown (a handle stays 0 until then).
void BKGRND_load();
void BKGRND_unload();
// Sets the picture of the next hand-over (taken round the six) and uploads it.
void BKGRND_set_next(int next);
void BKGRND_tick();
void BKGRND_tick_galaxy();
void BKGRND_tick_stars();
void BKGRND_reset_stars();
void BKGRND_draw();
void BKGRND_draw_galaxy();
void BKGRND_draw_stars();
// The galaxy is kept in four copies of what is seen of it (the whole screen
// behind the menu, the strips beside the board in a round), one for each
// quarter pixel of its scroll, and drawn whole only to make a copy anew: the
// first time each quarter is shown, after a change of pictures, of width or
// of the part seen. The copies are made once a second frame in a row shows
// the same part. BKGRND_forget_copies() has the next frames make them anew;
// BKGRND_drop_copies() lets go of their memory too (a screen that showed the
// galaxy is left: the next shows another part of it). bkgrnd_galaxy_fills
// counts the copies made since the start.
void BKGRND_forget_copies();
void BKGRND_drop_copies();
extern long bkgrnd_galaxy_fills;
// The galaxy and the stars but for the pixels of hidden, which something
// opaque drawn next covers (the board in a round).
void BKGRND_draw_around(const COMMON_pixel_box &hidden);
