// puzgrid_rules.h -- the board's rules with no drawing, sound or platform: cells
// and gems, level maps read from colours, the deal, the reticle and turns,
// matching, removal, falls and refills; what they cause elsewhere leaves as events.
// (Maps and the deal live in puzgrid_deal.cpp, play in puzgrid_rules.cpp.)
#pragma once

enum {
    PUZGRID_W = 15,
    PUZGRID_H = 15,
    PUZGRID_CELLS = PUZGRID_W * PUZGRID_H,
    PUZGRID_SLIDE_TICKS = 15,
    PUZGRID_SHINE_FRAMES = 12,
    PUZGRID_SHINE_FIRST_WAIT = 100, // shine steps before the first shine
};

// Gem colours a board deals: the difficulty codes' range (4 easy .. 6 hard).
enum {
    PUZGRID_FEWEST_COLOURS = 4,
    PUZGRID_MOST_COLOURS = 6,
};

// The board's running counters wrap here, as the game's animation clocks do.
enum { PUZGRID_COUNTER_WRAP = 3600000 };

// Reticle positions: the block's lower-right cell stays within 1 .. 14.
enum {
    PUZGRID_RETICLE_MIN = 1,
    PUZGRID_RETICLE_MAX = 14,
    PUZGRID_RETICLE_HOME = 7,
};

// Level map colours (0xRRGGBB, compared exactly); a pixel the image lacks reads
// as PUZGRID_MAP_NO_PIXEL.
enum {
    PUZGRID_MAP_WALL = 0x000000,
    PUZGRID_MAP_START = 0xFF0000,
    PUZGRID_MAP_EXIT = 0x00FF00,
    PUZGRID_MAP_WHITE = 0xFFFFFF, // the open colour of the two monster rows
    PUZGRID_MAP_NO_PIXEL = -1,
};

// A level map's pixels as read: the cell rows, then the two monster rows.
enum {
    PUZGRID_MAP_W = PUZGRID_W,
    PUZGRID_MAP_H = PUZGRID_H + 2,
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

extern int puzgrid_difficulty;                   // number of gem colours: 4, 5 or 6
extern int puzgrid_animation_clock;              // -15 .. 0; negative while the board moves
extern int puzgrid_reticle_x, puzgrid_reticle_y; // lower-right cell of the block, 1 .. 14
extern int puzgrid_cursor_is_inside;
extern int puzgrid_max_monsters, puzgrid_turns_between_monsters;
extern int puzgrid_combo_length;
extern int puzgrid_num_colours_matched;
extern int puzgrid_multi_directions_matched;
extern int puzgrid_square_matched;
extern int puzgrid_four_or_more_matched;
extern int puzgrid_shine_anim_clock, puzgrid_shine_anim_colour;

// ---- events: what the rules cause elsewhere -----------------------------------
// The board hands each event to one handler at the moment it happens, so
// whatever the handler draws from rand() comes in the same order as the rules'
// own draws (a deal replays alike with its effects).
enum {
    PUZGRID_EVENT_TURN = 1,     // a block turned; princess -1 when she turned with it
    PUZGRID_EVENT_GEM_REMOVED,  // the gem of colour `colour` at (x, y) was removed
    PUZGRID_EVENT_REMOVAL_DONE, // a removal emptied `count` cells, at combo length `combo`
    PUZGRID_EVENT_DROPPED_IN,   // a new gem of colour `colour` dropped into (x, 0) from above
    PUZGRID_EVENT_FILLED,       // a new gem of colour `colour` filled (x, y) under a blocker or empty start
};

struct puzgrid_event {
    int kind;     // PUZGRID_EVENT_*
    int x, y;     // the cell
    int colour;   // the gem's colour
    int princess; // TURN: -1 when the princess was in the block
    int count;    // REMOVAL_DONE: cells emptied
    int combo;    // REMOVAL_DONE: puzgrid_combo_length
};

typedef void (*puzgrid_event_handler)(const puzgrid_event *event);
// The handler that receives the board's events; null (the start) drops them.
void puzgrid_set_event_handler(puzgrid_event_handler handler);

// ---- board model and level maps -------------------------------------------------
// Reads a level map from its pixels (0xRRGGBB, or PUZGRID_MAP_NO_PIXEL), x from
// 0 to 14 and y from 0 to 16, index y * PUZGRID_MAP_W + x. A map that does not
// hold exactly one start and at most one exit is not playable: nothing changes
// and the result is 0; otherwise -1.
int puzgrid_read_map(const int colours[PUZGRID_MAP_W * PUZGRID_MAP_H]);
// The board of a missing or unreadable map: all open, the exit at (1, 1), the start at (5, 5).
void puzgrid_default_board();
// Deals gems of the difficulty's colours over the whole board and the princess
// on the start cell, with no line or square ready to match.
void puzgrid_randomize_puzzle();
// Recolours, with the game's generator, each cell that finishes a line of
// three or a square of one colour with the cells before it in reading order,
// keeping it apart from its row neighbours; afterwards the board holds nothing
// to match. Returns the number of cells recoloured. The deal's last step.
int puzgrid_clear_ready_matches();
// Puts the board's running counters (the shine's pace and the refill's spread)
// back where they stand when the game starts, so a deal replays alike.
void puzgrid_reset_counters();
// Clears what play leaves on a dealt board (marks, slides, the combo) and puts
// the reticle home: the board then stands as at the start of the game's first round.
void puzgrid_reset_play();
int puzgrid_check_player_at_exit(); // -1 when the princess stands beside the exit
int puzgrid_princess_cell();        // the index of her cell, or -1 when the board has none

// ---- reticle and rotation -----------------------------------------------------------
void puzgrid_reset_reticle();
// Aims the reticle at the block whose lower-right cell is (cx, cy); a cell off
// the reticle's range clamps the coordinate that left it and marks the cursor outside.
void puzgrid_aim_reticle(int cx, int cy);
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

// ---- matching, removal and collapse -----------------------------------------------
int puzgrid_check_for_matches();   // lines and squares found
int puzgrid_remove_matched_gems(); // gems removed
int puzgrid_collapse_gems();       // -1 while something falls

// ---- the board's clock -------------------------------------------------------------
// One logic tick: the shine's pace, and the slide clock one step toward rest.
void puzgrid_animate();
void puzgrid_shine_tick();

// ---- snapshot and reset ----------------------------------------------------------------
// The whole board: cells, gems, marks, slides, the reticle, the match results
// and the running counters, the private ones too.
struct puzgrid_snapshot {
    unsigned char walls[PUZGRID_CELLS];
    signed char gems[PUZGRID_CELLS];
    unsigned char remove[PUZGRID_CELLS];
    unsigned char animations[PUZGRID_CELLS];
    int difficulty, animation_clock;
    int reticle_x, reticle_y, cursor_is_inside;
    int max_monsters, turns_between_monsters;
    int combo_length, colours, directions, square, four_or_more;
    int shine_clock, shine_colour;
    int shine_hold, more_randomness; // the shine's half pace and the refill's spread
};
void puzgrid_save(puzgrid_snapshot *s);
void puzgrid_restore(const puzgrid_snapshot *s);
// The board as the game starts: all cells open and empty, at rest, nothing
// marked, the reticle at 0, the results 0 and the counters reset. The
// difficulty is kept.
void puzgrid_reset();
