// puzgrid.h -- the puzzle board on screen: its pictures and sounds, reading a
// level map file, drawing the board and the reticle, and the effects of its
// events (sounds, particles) where it was drawn. The rules are in puzgrid_rules.h.
#pragma once

#include "common.h"
#include "puzgrid_rules.h"

enum {
    PUZGRID_CELL_SIZE = 32, // logical units
    PUZGRID_FRAME_SIZE = 512,
    PUZGRID_FRAME_INSET = 16, // from the frame's corner to cell (0, 0)
    PUZGRID_GEM_IMAGES = 6,
    PUZGRID_IDLE_FRAMES = 24,
    PUZGRID_PRINCESS_RISE = 28, // the princess's picture reaches this far above her cell
};

extern int PUZGRID_BORDER_HPOS, PUZGRID_BORDER_VPOS; // frame corner of the latest draw
extern int PUZGRID_GEM_HPOS, PUZGRID_GEM_VPOS;       // corner of cell (0, 0)

// Assets.
extern SAMPLE *puzgrid_rotate_smp;
extern SAMPLE *puzgrid_match1_smp, *puzgrid_match2_smp, *puzgrid_match3_smp, *puzgrid_match4_smp, *puzgrid_match5_smp;
extern GLuint puzgrid_wall_gfx, puzgrid_exit_gfx, puzgrid_exit_sign_gfx;
extern GLuint puzgrid_exit_sign_below_gfx; // the sign under a door on the top rows
extern GLuint puzgrid_border_gfx, puzgrid_borderbg_gfx, puzgrid_reticle_gfx;
extern GLuint puzgrid_gem_gfx[PUZGRID_GEM_IMAGES];
extern GLuint puzgrid_shine_gfx[PUZGRID_SHINE_FRAMES];
extern GLuint puzgrid_princess_idle_gfx[PUZGRID_IDLE_FRAMES];
extern GLuint puzgrid_player_gfx;

// The difficulty code (4, 5 or 6) becomes the number of gem colours; any other
// code is reported and gives Medium.
void puzgrid_set_difficulty_level(int code);
int puzgrid_get_difficulty_level(); // 0 easy, 1 medium, 2 hard
// A missing map gives the plain default board; an unreadable one too, with a
// report, and so does a map with no start, several starts or several exits.
void puzgrid_load_map(const char *path);

// Aims the reticle from a point in the logical screen, over the board as it
// was last drawn.
void puzgrid_move_reticle(int x, int y);
// The logical screen's point of the top-left corner of cell (x, y) as the
// board was last drawn (row -1 lies just above the board).
float puzgrid_cell_left(int x);
float puzgrid_cell_top(int y);
// The board's own effects of one of its events, where it was drawn: the turn's
// sound, the removal's bursts and chime, the refill's sparks.
void puzgrid_show_event(const puzgrid_event *event);

// Assets and drawing.
void puzgrid_load_assets();
void puzgrid_unload_assets();
// Non-zero holds the princess's idle loop on its frame and the reticle on its
// colour (a paused round).
extern int puzgrid_hold_idle;
void puzgrid_draw(int x, int y);
// The pixels the board drawn at (x, y) covers with its opaque back: nothing
// drawn there before the board can be seen (empty when the back has alpha).
COMMON_pixel_box puzgrid_hidden_box(int x, int y);
// Frames since the start in which still strips of the board were copied from
// the frame for its cache (see puzgrid_draw).
extern long puzgrid_cache_copies;
void puzgrid_draw_reticle();
void puzgrid_draw_exit_sign(int x, int y);
// Corner brightness of the wall at (x, y) for the lit sprite, in its order:
// top-left, top-right, bottom-right, bottom-left.
void puzgrid_wall_shading(int x, int y, float corners[4]);
