// puzgrid.h -- the puzzle board: cells and gems, level maps, the deal, the
// reticle and rotation, matching, removal and collapse, and its drawing.
#pragma once

#include "common.h"

enum {
    PUZGRID_W = 15,
    PUZGRID_H = 15,
    PUZGRID_CELLS = PUZGRID_W * PUZGRID_H,
    PUZGRID_CELL_SIZE = 32, // logical units
    PUZGRID_FRAME_SIZE = 512,
    PUZGRID_SLIDE_TICKS = 15,
    PUZGRID_FRAME_INSET = 16, // from the frame's corner to cell (0, 0)
    PUZGRID_GEM_IMAGES = 6,
    PUZGRID_SHINE_FRAMES = 12,
    PUZGRID_IDLE_FRAMES = 24,
    PUZGRID_SHINE_FIRST_WAIT = 100, // shine steps before the first shine
};

// Reticle positions: the block's lower-right cell stays within 1 .. 14.
enum {
    PUZGRID_RETICLE_MIN = 1,
    PUZGRID_RETICLE_MAX = 14,
    PUZGRID_RETICLE_HOME = 7,
};

// Level map colours (0xRRGGBB, compared exactly).
enum {
    PUZGRID_MAP_WALL = 0x000000,
    PUZGRID_MAP_START = 0xFF0000,
    PUZGRID_MAP_EXIT = 0x00FF00,
    PUZGRID_MAP_WHITE = 0xFFFFFF, // the open colour of the two monster rows
};

// Cell codes (puzgrid_walls).
enum {
    PUZGRID_CELL_OPEN = 0,
    PUZGRID_CELL_WALL = 1,
    PUZGRID_CELL_START = 97,
    PUZGRID_CELL_EXIT = 99,
};

// Gem codes (puzgrid_gems): colours 0 .. difficulty-1, and these.
enum {
    PUZGRID_GEM_PRINCESS = 127,
    PUZGRID_GEM_EMPTY = -1,
};

// Animation codes: the side a gem slides in from.
enum {
    PUZGRID_ANIM_REST = 0,
    PUZGRID_ANIM_FROM_BELOW = 1,
    PUZGRID_ANIM_FROM_RIGHT = 2,
    PUZGRID_ANIM_FROM_LEFT = 3,
    PUZGRID_ANIM_FROM_ABOVE = 4,
};

// Directions of puzgrid_swap_gems.
enum {
    PUZGRID_DIR_UP = 1,
    PUZGRID_DIR_LEFT = 2,
    PUZGRID_DIR_RIGHT = 3,
    PUZGRID_DIR_DOWN = 4,
};

// Per-cell arrays, index y * 15 + x.
extern unsigned char puzgrid_walls[PUZGRID_CELLS];
extern signed char puzgrid_gems[PUZGRID_CELLS];
extern unsigned char puzgrid_remove[PUZGRID_CELLS];
extern unsigned char puzgrid_animations[PUZGRID_CELLS];

extern int puzgrid_difficulty;                       // number of gem colours: 4, 5 or 6
extern int puzgrid_animation_clock;                  // -15 .. 0; negative while the board moves
extern int PUZGRID_BORDER_HPOS, PUZGRID_BORDER_VPOS; // frame corner of the latest draw
extern int PUZGRID_GEM_HPOS, PUZGRID_GEM_VPOS;       // corner of cell (0, 0)
extern int puzgrid_reticle_x, puzgrid_reticle_y;     // lower-right cell of the block, 1 .. 14
extern int puzgrid_cursor_is_inside;
extern int puzgrid_max_monsters, puzgrid_turns_between_monsters;
extern int puzgrid_combo_length;
extern int puzgrid_num_colours_matched;
extern int puzgrid_multi_directions_matched;
extern int puzgrid_square_matched;
extern int puzgrid_four_or_more_matched;
extern int puzgrid_shine_anim_clock, puzgrid_shine_anim_colour;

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

// Board model and level maps.
void puzgrid_set_difficulty_level(int code);
int puzgrid_get_difficulty_level(); // 0 easy, 1 medium, 2 hard
// A missing map gives the plain default board; an unreadable one too, with a report.
void puzgrid_load_map(const char *path);
void puzgrid_randomize_puzzle();
// Puts the board's running counters (the shine's pace and the refill's spread)
// back where they stand when the game starts, so a deal replays alike.
void puzgrid_reset_counters();
int puzgrid_check_player_at_exit(); // -1 when the princess stands beside the exit

// Reticle and rotation.
void puzgrid_reset_reticle();
void puzgrid_move_reticle(int x, int y); // a point in the logical screen
// -1 when a click at rest would turn the block under the reticle: the cursor
// is over the board and the block holds no wall and no exit.
int puzgrid_reticle_is_live();
// -1 when the cell is a wall or the exit: it never turns and nothing falls into it.
int puzgrid_cell_blocks(int x, int y);
// -1 when the 2x2 block with top-left cell (x, y) lies on the board and holds
// no wall and no exit, so a click turns it.
int puzgrid_block_turns(int x, int y);
// -1 when one quarter turn can carry what stands in cell (x, y) to its side
// neighbour (nx, ny): the two share a block that turns.
int puzgrid_turn_links(int x, int y, int nx, int ny);
void puzgrid_rotate_reticled_gems(int clockwise);
int puzgrid_swap_gems(int x, int y, int direction); // -1 done, 0 refused (also for a bad direction)

// Matching, removal and collapse.
int puzgrid_check_for_matches();   // lines and squares found
int puzgrid_remove_matched_gems(); // gems removed
int puzgrid_collapse_gems();       // -1 while something falls

// Assets, animation and drawing.
void puzgrid_load_assets();
void puzgrid_unload_assets();
void puzgrid_animate();
void puzgrid_shine_tick();
// Non-zero holds the princess's idle loop on its frame and the reticle on its
// colour (a paused round).
extern int puzgrid_hold_idle;
void puzgrid_draw(int x, int y);
void puzgrid_draw_reticle();
void puzgrid_draw_exit_sign(int x, int y);
// Corner brightness of the wall at (x, y) for the lit sprite, in its order:
// top-left, top-right, bottom-right, bottom-left.
void puzgrid_wall_shading(int x, int y, float corners[4]);
