// puzgrid.cpp -- the puzzle board: cells and gems, level maps, the deal, the
// reticle and rotation, matching, removal and collapse, and its drawing.
#include "puzgrid.h"

#include "announcements.h"
#include "gameclock.h"
#include "particles.h"
#include "round_start_anim.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ==== board state ============================================================

unsigned char puzgrid_walls[PUZGRID_CELLS];
signed char puzgrid_gems[PUZGRID_CELLS];
unsigned char puzgrid_remove[PUZGRID_CELLS];
unsigned char puzgrid_animations[PUZGRID_CELLS];
int puzgrid_difficulty = COMMON_DIFFICULTY_EASY;
int puzgrid_animation_clock = 0;
int PUZGRID_BORDER_HPOS = 0, PUZGRID_BORDER_VPOS = 0;
int PUZGRID_GEM_HPOS = 0, PUZGRID_GEM_VPOS = 0;
int puzgrid_reticle_x = 0, puzgrid_reticle_y = 0;
int puzgrid_cursor_is_inside = 0;
int puzgrid_max_monsters = 0, puzgrid_turns_between_monsters = 0;
int puzgrid_combo_length = 0;
int puzgrid_num_colours_matched = 0;
int puzgrid_multi_directions_matched = 0;
int puzgrid_square_matched = 0;
int puzgrid_four_or_more_matched = 0;
int puzgrid_shine_anim_clock = PUZGRID_SHINE_FIRST_WAIT, puzgrid_shine_anim_colour = 1;
SAMPLE *puzgrid_rotate_smp;
SAMPLE *puzgrid_match1_smp, *puzgrid_match2_smp, *puzgrid_match3_smp, *puzgrid_match4_smp, *puzgrid_match5_smp;
GLuint puzgrid_wall_gfx, puzgrid_exit_gfx, puzgrid_exit_sign_gfx, puzgrid_exit_sign_below_gfx;
GLuint puzgrid_border_gfx, puzgrid_borderbg_gfx, puzgrid_reticle_gfx;
GLuint puzgrid_gem_gfx[PUZGRID_GEM_IMAGES];
GLuint puzgrid_shine_gfx[PUZGRID_SHINE_FRAMES];
GLuint puzgrid_princess_idle_gfx[PUZGRID_IDLE_FRAMES];
GLuint puzgrid_player_gfx;
int puzgrid_hold_idle = 0;

// ==== module-private state ===================================================

namespace {

const int kDefaultExitX = 1, kDefaultExitY = 1; // the board of a missing map
const int kDefaultStartX = 5, kDefaultStartY = 5;
const int kMapRows = PUZGRID_H + 2; // cell rows, then the two monster rows
const int kMonsterCountRow = PUZGRID_H;
const int kMonsterIntervalRow = PUZGRID_H + 1;

const int kPrincessCharge = -3;                         // tenths of a second, on top of the click
const int kShineRandomWait = 100;                       // the shine returns after 100 + rand % 100 steps
const double kParticleBurstSpeed = 0.26666666666666666; // removal: 4/15 units a tick per step
const double kParticleDropSpeed = 0.08888888888888888;  // refill: 4/45
const int kParticleLifeBase = 223;
const int kParticleLifeSpread = 32;
const double kBlockerRefillLife = 0.8; // refills under blockers burn shorter
const int kRemovalHearts = 5, kRemovalSparks = 3, kRefillSparks = 4;

const float kWallShadeDark = 0.133f;
const float kWallShadeLit = 1.0f;
const int kWallRingCells = 12; // cells around the four at a grid corner
const int kPrincessRise = 28;  // she reaches this far above her cell
const int kPlayerFramesPerImage = 4;
const int kPlayerCycle = PUZGRID_IDLE_FRAMES * kPlayerFramesPerImage;
const int kReticleSize = 67;
const float kReticleMargin = 1.5f;
const int kExitSignW = 128, kExitSignH = 64;
const int kExitSignLeft = -48, kExitSignAbove = -62;
const int kExitSignBelow = 30; // the sign under a door near the top
const int kExitSignBob = 5;
const int kExitSignInkTop = 4, kExitSignInkSide = 14; // clear margins of the sign pictures

int hold_timer = 0;        // shine countdown moves on odd counts
int player_anim_clock = 0; // drawn frames within the idle cycle
int reticle_hue = 0;
int exit_hue = 0;
int more_randomness = 0; // spreads the top-row refill away from its left neighbour

inline int cell(int x, int y) { return y * PUZGRID_W + x; }

inline bool blocks(int code) { return code == PUZGRID_CELL_WALL || code == PUZGRID_CELL_EXIT; }

inline bool cell_blocks(int x, int y) { return blocks(puzgrid_walls[cell(x, y)]); }

inline int bump(int v) { return (v + 1) % puzgrid_difficulty; }

inline int draw_colour() { return std::rand() % puzgrid_difficulty; }

inline double spread_step() { return double(PARTICLE_random_speed_step()); }

inline int fresh_life() { return kParticleLifeBase + std::rand() % kParticleLifeSpread; }

// A burst at a point: life first, then the y and the x velocity, per particle.
void burst(float x, float y, int kind, int count, double speed, double life_factor, int image) {
    for (int i = 0; i < count; ++i) {
        const int life = int(double(fresh_life()) * life_factor);
        const float yv = float(spread_step() * speed);
        const float xv = float(spread_step() * speed);
        PARTICLE_spawn(x, y, xv, yv, kind, life, image);
    }
}

float cell_left(int x) { return float(PUZGRID_GEM_HPOS + PUZGRID_CELL_SIZE * x); }
float cell_top(int y) { return float(PUZGRID_GEM_VPOS + PUZGRID_CELL_SIZE * y); }

// ---- reading a level map -------------------------------------------------

// The pixel's colour as 0xRRGGBB, or -1 where the image has no pixel.
int map_colour(BITMAP *bmp, int x, int y) {
    if (x >= bmp->w || y >= bmp->h)
        return -1;
    const int depth = bitmap_color_depth(bmp);
    const int c = getpixel(bmp, x, y);
    return (getr_depth(depth, c) << 16) | (getg_depth(depth, c) << 8) | getb_depth(depth, c);
}

int cell_code_for(int colour) {
    switch (colour) {
    case PUZGRID_MAP_WALL:
        return PUZGRID_CELL_WALL;
    case PUZGRID_MAP_START:
        return PUZGRID_CELL_START;
    case PUZGRID_MAP_EXIT:
        return PUZGRID_CELL_EXIT;
    default:
        return PUZGRID_CELL_OPEN;
    }
}

void default_board() {
    std::memset(puzgrid_walls, PUZGRID_CELL_OPEN, sizeof puzgrid_walls);
    puzgrid_walls[cell(kDefaultExitX, kDefaultExitY)] = PUZGRID_CELL_EXIT;
    puzgrid_walls[cell(kDefaultStartX, kDefaultStartY)] = PUZGRID_CELL_START;
    puzgrid_max_monsters = 0;
    puzgrid_turns_between_monsters = 0;
}

// Loads an image with its pixels at 24 bits, whatever the file holds.
BITMAP *load_map_image(const char *path) {
    const int old_depth = get_color_depth();
    const int old_conversion = get_color_conversion();
    set_color_depth(24);
    set_color_conversion(COLORCONV_TOTAL);
    PALETTE pal;
    BITMAP *bmp = load_bitmap(path, pal);
    set_color_conversion(old_conversion);
    set_color_depth(old_depth);
    return bmp;
}

// ---- drawing helpers -------------------------------------------------------

// Draw offset of a sliding gem with animation code code, at slide clock t.
void slide_offset(int code, int t, int *dx, int *dy) {
    *dx = 0;
    *dy = 0;
    switch (code) {
    case PUZGRID_ANIM_FROM_BELOW:
        *dy = -2 * t;
        break;
    case PUZGRID_ANIM_FROM_RIGHT:
        *dx = -2 * t;
        break;
    case PUZGRID_ANIM_FROM_LEFT:
        *dx = 2 * t;
        break;
    case PUZGRID_ANIM_FROM_ABOVE:
        *dy = 2 * t;
        break;
    default:
        break;
    }
}

bool is_wall(int x, int y) {
    if (x < 0 || y < 0 || x >= PUZGRID_W || y >= PUZGRID_H)
        return false;
    return puzgrid_walls[cell(x, y)] == PUZGRID_CELL_WALL;
}

void set_hsv_colour(float hue, float saturation, float value, int alpha) {
    int r = 0, g = 0, b = 0;
    hsv_to_rgb(hue, saturation, value, &r, &g, &b);
    glColor4ub(GLubyte(r), GLubyte(g), GLubyte(b), GLubyte(alpha));
}

} // namespace

// ==== board model and level maps ============================================

void puzgrid_set_difficulty_level(int code) {
    if (code < COMMON_DIFFICULTY_EASY || code > COMMON_DIFFICULTY_HARD) {
        COMMON_REPORT(0, "Invalid difficulty level; setting to sensible default.");
        code = COMMON_DIFFICULTY_MEDIUM;
    }
    puzgrid_difficulty = code;
}

int puzgrid_get_difficulty_level() { return puzgrid_difficulty - COMMON_DIFFICULTY_EASY; }

void puzgrid_load_map(const char *path) {
    if (!exists(path)) {
        COMMON_REPORT(-1, "missing level map, playing the plain board: %s", path);
        default_board();
        return;
    }
    // Allegro's readers trust the header: only a sound file is handed over.
    BITMAP *bmp = COMMON_check_image(path) ? load_map_image(path) : nullptr;
    if (!bmp) {
        COMMON_REPORT(-1, "unreadable level map, playing the plain board: %s", path);
        default_board();
        return;
    }
    for (int y = 0; y < PUZGRID_H; ++y)
        for (int x = 0; x < PUZGRID_W; ++x)
            puzgrid_walls[cell(x, y)] = (unsigned char)cell_code_for(map_colour(bmp, x, y));
    static_assert(kMapRows == kMonsterIntervalRow + 1, "two monster rows follow the cells");
    for (int x = 0; x < PUZGRID_W; ++x) {
        if (map_colour(bmp, x, kMonsterCountRow) != PUZGRID_MAP_WHITE)
            puzgrid_max_monsters = 0;
        if (map_colour(bmp, x, kMonsterIntervalRow) != PUZGRID_MAP_WHITE)
            puzgrid_turns_between_monsters = 0;
    }
    destroy_bitmap(bmp);
}

void puzgrid_reset_counters() {
    hold_timer = 0;
    more_randomness = 0;
    puzgrid_shine_anim_clock = PUZGRID_SHINE_FIRST_WAIT;
    puzgrid_shine_anim_colour = 1;
}

void puzgrid_randomize_puzzle() {
    // Rows 0 and 1 together, column by column. Row 1 is kept apart from its
    // own left neighbour, like every row below it.
    for (int x = 0; x < PUZGRID_W; ++x) {
        int top = draw_colour();
        int second = draw_colour();
        if (x > 0) {
            if (top == puzgrid_gems[cell(x - 1, 0)])
                top = bump(puzgrid_gems[cell(x - 1, 0)]);
            if (second == puzgrid_gems[cell(x - 1, 1)])
                second = bump(second);
        }
        puzgrid_gems[cell(x, 0)] = (signed char)top;
        puzgrid_gems[cell(x, 1)] = (signed char)second;
    }
    for (int y = 2; y < PUZGRID_H; ++y) {
        for (int x = 0; x < PUZGRID_W; ++x) {
            int v = draw_colour();
            if (v == puzgrid_gems[cell(x, y - 2)] && v == puzgrid_gems[cell(x, y - 1)])
                v = bump(v);
            if (x > 0 && v == puzgrid_gems[cell(x - 1, y)])
                v = bump(v);
            puzgrid_gems[cell(x, y)] = (signed char)v;
        }
    }
    for (int i = 0; i < PUZGRID_CELLS; ++i)
        if (puzgrid_walls[i] == PUZGRID_CELL_START)
            puzgrid_gems[i] = PUZGRID_GEM_PRINCESS;
}

int puzgrid_check_player_at_exit() {
    int exit_at = -1, princess_at = -1;
    for (int i = 0; i < PUZGRID_CELLS; ++i) {
        if (puzgrid_walls[i] == PUZGRID_CELL_EXIT)
            exit_at = i;
        if (puzgrid_gems[i] == PUZGRID_GEM_PRINCESS)
            princess_at = i;
    }
    if (exit_at < 0 || princess_at < 0)
        return 0;
    const int ex = exit_at % PUZGRID_W, ey = exit_at / PUZGRID_W;
    const int px = princess_at % PUZGRID_W, py = princess_at / PUZGRID_W;
    const bool beside = (ex == px && std::abs(ey - py) == 1) || (ey == py && std::abs(ex - px) == 1);
    return beside ? -1 : 0;
}

// ==== reticle and rotation ===================================================

void puzgrid_reset_reticle() {
    puzgrid_reticle_x = PUZGRID_RETICLE_HOME;
    puzgrid_reticle_y = PUZGRID_RETICLE_HOME;
}

void puzgrid_move_reticle(int x, int y) {
    puzgrid_cursor_is_inside = -1;
    const int cx = (x - PUZGRID_GEM_HPOS) / PUZGRID_CELL_SIZE;
    const int cy = (y - PUZGRID_GEM_VPOS) / PUZGRID_CELL_SIZE;
    const bool x_in = cx >= PUZGRID_RETICLE_MIN && cx <= PUZGRID_RETICLE_MAX;
    const bool y_in = cy >= PUZGRID_RETICLE_MIN && cy <= PUZGRID_RETICLE_MAX;
    if (x_in && y_in) {
        puzgrid_reticle_x = cx;
        puzgrid_reticle_y = cy;
        return;
    }
    puzgrid_cursor_is_inside = 0;
    if (cx < PUZGRID_RETICLE_MIN)
        puzgrid_reticle_x = PUZGRID_RETICLE_MIN;
    else if (cx > PUZGRID_RETICLE_MAX)
        puzgrid_reticle_x = PUZGRID_RETICLE_MAX;
    if (cy < PUZGRID_RETICLE_MIN)
        puzgrid_reticle_y = PUZGRID_RETICLE_MIN;
    else if (cy > PUZGRID_RETICLE_MAX)
        puzgrid_reticle_y = PUZGRID_RETICLE_MAX;
}

int puzgrid_reticle_is_live() {
    const int rx = puzgrid_reticle_x, ry = puzgrid_reticle_y;
    if (!puzgrid_cursor_is_inside || rx < PUZGRID_RETICLE_MIN || rx > PUZGRID_RETICLE_MAX || ry < PUZGRID_RETICLE_MIN ||
        ry > PUZGRID_RETICLE_MAX)
        return 0;
    return puzgrid_block_turns(rx - 1, ry - 1);
}

int puzgrid_cell_blocks(int x, int y) { return cell_blocks(x, y) ? -1 : 0; }

int puzgrid_block_turns(int x, int y) {
    if (x < 0 || y < 0 || x > PUZGRID_W - 2 || y > PUZGRID_H - 2)
        return 0;
    if (cell_blocks(x, y) || cell_blocks(x + 1, y) || cell_blocks(x, y + 1) || cell_blocks(x + 1, y + 1))
        return 0;
    return -1;
}

int puzgrid_turn_links(int x, int y, int nx, int ny) {
    if (nx < 0 || ny < 0 || nx >= PUZGRID_W || ny >= PUZGRID_H)
        return 0;
    const int mx = x < nx ? x : nx, my = y < ny ? y : ny;
    if (ny == y) // side by side: the block above them or the block below
        return puzgrid_block_turns(mx, y - 1) || puzgrid_block_turns(mx, y) ? -1 : 0;
    return puzgrid_block_turns(x - 1, my) || puzgrid_block_turns(x, my) ? -1 : 0;
}

namespace {

// The block's corners in turning order: top-left, top-right, bottom-right,
// bottom-left. A turn moves each corner's gem to the next corner one way or
// the other; the gem then slides in from the side it came from.
struct TurnStep {
    int from;            // the corner whose gem this corner takes
    unsigned char slide; // PUZGRID_ANIM_FROM_*
};
const int kBlockCorners = 4;
const TurnStep kTurnSteps[2][kBlockCorners] = {
    // counter-clockwise: each corner takes the gem of the next corner
    {{1, PUZGRID_ANIM_FROM_RIGHT},
     {2, PUZGRID_ANIM_FROM_BELOW},
     {3, PUZGRID_ANIM_FROM_LEFT},
     {0, PUZGRID_ANIM_FROM_ABOVE}},
    // clockwise: each corner takes the gem of the corner before it
    {{3, PUZGRID_ANIM_FROM_BELOW},
     {0, PUZGRID_ANIM_FROM_LEFT},
     {1, PUZGRID_ANIM_FROM_ABOVE},
     {2, PUZGRID_ANIM_FROM_RIGHT}},
};

} // namespace

void puzgrid_rotate_reticled_gems(int clockwise) {
    if (puzgrid_animation_clock < 0 || !puzgrid_reticle_is_live())
        return;
    const int left = puzgrid_reticle_x - 1, top = puzgrid_reticle_y - 1;
    const int corners[kBlockCorners] = {cell(left, top), cell(left + 1, top), cell(left + 1, top + 1),
                                        cell(left, top + 1)};

    puzgrid_combo_length = 0;
    puzgrid_animation_clock = -PUZGRID_SLIDE_TICKS;

    signed char gems[kBlockCorners];
    bool princess = false;
    for (int i = 0; i < kBlockCorners; ++i) {
        gems[i] = puzgrid_gems[corners[i]];
        princess = princess || gems[i] == PUZGRID_GEM_PRINCESS;
    }
    if (princess) {
        ANCMT_spawn_time_lost(-1);
        GMCLK_add(kPrincessCharge);
    } else {
        ANCMT_spawn_time_lost(0);
    }

    for (int i = 0; i < kBlockCorners; ++i) {
        const TurnStep &step = kTurnSteps[clockwise ? 1 : 0][i];
        puzgrid_gems[corners[i]] = gems[step.from];
        puzgrid_animations[corners[i]] = step.slide;
    }
    COMMON_play_sample(puzgrid_rotate_smp);
}

namespace {

// A swap's step to the neighbour and the side each gem then slides in from,
// for directions up, left, right and down in that order.
struct SwapStep {
    int dx, dy;
    unsigned char own_code, other_code;
};
const SwapStep kSwapSteps[] = {
    {0, -1, PUZGRID_ANIM_FROM_BELOW, PUZGRID_ANIM_FROM_ABOVE},
    {-1, 0, PUZGRID_ANIM_FROM_RIGHT, PUZGRID_ANIM_FROM_LEFT},
    {1, 0, PUZGRID_ANIM_FROM_LEFT, PUZGRID_ANIM_FROM_RIGHT},
    {0, 1, PUZGRID_ANIM_FROM_ABOVE, PUZGRID_ANIM_FROM_BELOW},
};

bool on_board(int x, int y) { return x >= 0 && y >= 0 && x < PUZGRID_W && y < PUZGRID_H; }

} // namespace

int puzgrid_swap_gems(int x, int y, int direction) {
    if (puzgrid_animation_clock < 0)
        return 0;
    if (direction < PUZGRID_DIR_UP || direction > PUZGRID_DIR_DOWN)
        return 0; // no such direction: nothing was swapped
    const SwapStep &step = kSwapSteps[direction - PUZGRID_DIR_UP];
    const int nx = x + step.dx, ny = y + step.dy;
    if (!on_board(x, y) || !on_board(nx, ny))
        return 0;
    const int here = cell(x, y), there = cell(nx, ny);
    if (puzgrid_walls[there] != PUZGRID_CELL_OPEN)
        return 0;
    const signed char g = puzgrid_gems[here];
    puzgrid_gems[here] = puzgrid_gems[there];
    puzgrid_gems[there] = g;
    puzgrid_animations[here] = step.own_code;
    puzgrid_animations[there] = step.other_code;
    return -1;
}

// ==== matching, removal and collapse ==========================================

int puzgrid_check_for_matches() {
    if (puzgrid_animation_clock < 0)
        return 0;
    int count = 0, run = 0, tally = 0, previous = 0;
    bool square = false, across = false, down = false;
    int both_directions = 0;

    // A line found while the tally stands at exactly one lengthens the run.
    auto note_line = [&](int c, int compared_with) {
        ++count;
        if (c != compared_with)
            ++tally;
        if (tally == 1)
            run = run <= 2 ? 3 : run + 1;
    };

    for (int y = 0; y < PUZGRID_H; ++y) {
        for (int x = 0; x < PUZGRID_W; ++x) {
            if (cell_blocks(x, y))
                continue;
            const int c = puzgrid_gems[cell(x, y)];
            int pending = previous;
            // The princess travels with the gems but never forms a match.
            if (c != PUZGRID_GEM_PRINCESS) {
                if (y <= PUZGRID_H - 3 && !cell_blocks(x, y + 1) && !cell_blocks(x, y + 2) &&
                    puzgrid_gems[cell(x, y + 1)] == c && puzgrid_gems[cell(x, y + 2)] == c) {
                    note_line(c, previous);
                    puzgrid_remove[cell(x, y)] = puzgrid_remove[cell(x, y + 1)] = puzgrid_remove[cell(x, y + 2)] = 1;
                    down = true;
                    pending = c;
                }
                if (x <= PUZGRID_W - 3 && !cell_blocks(x + 1, y) && !cell_blocks(x + 2, y) &&
                    puzgrid_gems[cell(x + 1, y)] == c && puzgrid_gems[cell(x + 2, y)] == c) {
                    note_line(c, pending);
                    puzgrid_remove[cell(x, y)] = puzgrid_remove[cell(x + 1, y)] = puzgrid_remove[cell(x + 2, y)] = 1;
                    across = true;
                    pending = c;
                }
                if (x <= PUZGRID_W - 2 && y <= PUZGRID_H - 2 && !cell_blocks(x + 1, y) && !cell_blocks(x, y + 1) &&
                    !cell_blocks(x + 1, y + 1) && puzgrid_gems[cell(x + 1, y)] == c &&
                    puzgrid_gems[cell(x, y + 1)] == c && puzgrid_gems[cell(x + 1, y + 1)] == c) {
                    ++count;
                    puzgrid_remove[cell(x, y)] = puzgrid_remove[cell(x + 1, y)] = 1;
                    puzgrid_remove[cell(x, y + 1)] = puzgrid_remove[cell(x + 1, y + 1)] = 1;
                    square = true;
                }
            }
            if (across && down)
                both_directions = -1;
            previous = pending;
        }
    }
    if (count != 0)
        ++puzgrid_combo_length;
    puzgrid_num_colours_matched = tally;
    puzgrid_multi_directions_matched = both_directions;
    puzgrid_square_matched = square ? -1 : 0;
    puzgrid_four_or_more_matched = (run > 3 && both_directions == 0) ? 1 : 0;
    return count;
}

int puzgrid_remove_matched_gems() {
    if (puzgrid_animation_clock < 0)
        return 0;
    int removed = 0;
    for (int y = 0; y < PUZGRID_H; ++y) {
        for (int x = 0; x < PUZGRID_W; ++x) {
            const int i = cell(x, y);
            if (puzgrid_remove[i] != 1)
                continue;
            puzgrid_remove[i] = 0;
            const int c = puzgrid_gems[i];
            puzgrid_gems[i] = PUZGRID_GEM_EMPTY;
            burst(cell_left(x), cell_top(y), PARTICLE_HEART, kRemovalHearts, kParticleBurstSpeed, 1.0, c);
            burst(cell_left(x), cell_top(y), PARTICLE_SPARK, kRemovalSparks, kParticleBurstSpeed, 1.0, c);
            ++removed;
        }
    }
    if (removed > 0) {
        SAMPLE *const chimes[] = {puzgrid_match1_smp, puzgrid_match2_smp, puzgrid_match3_smp, puzgrid_match4_smp,
                                  puzgrid_match5_smp};
        const int chime_count = int(sizeof chimes / sizeof chimes[0]);
        if (puzgrid_combo_length > 0)
            COMMON_play_sample(chimes[puzgrid_combo_length < chime_count ? puzgrid_combo_length - 1 : chime_count - 1]);
    }
    return removed;
}

int puzgrid_collapse_gems() {
    if (puzgrid_animation_clock < 0)
        return -1;
    bool fell = false;
    for (int y = PUZGRID_H - 2; y >= 0; --y) {
        for (int x = 0; x < PUZGRID_W; ++x) {
            const int i = cell(x, y), below = cell(x, y + 1);
            if (blocks(puzgrid_walls[i]))
                continue;
            if (puzgrid_gems[below] == PUZGRID_GEM_EMPTY && !blocks(puzgrid_walls[below])) {
                puzgrid_gems[below] = puzgrid_gems[i];
                puzgrid_gems[i] = PUZGRID_GEM_EMPTY;
                puzgrid_animations[i] = PUZGRID_ANIM_FROM_ABOVE;
                fell = true;
            }
            if (puzgrid_walls[i] == PUZGRID_CELL_OPEN && puzgrid_gems[i] == PUZGRID_GEM_EMPTY)
                puzgrid_animations[i] = PUZGRID_ANIM_FROM_ABOVE;
        }
    }
    for (int x = 0; x < PUZGRID_W; ++x) {
        if (puzgrid_gems[cell(x, 0)] != PUZGRID_GEM_EMPTY)
            continue;
        int c = draw_colour();
        if (x > 0 && c == puzgrid_gems[cell(x - 1, 0)]) {
            const int r = more_randomness;
            more_randomness = COMMON_advance_clock(more_randomness);
            c = (r / 3 + c + 1) % puzgrid_difficulty;
        }
        puzgrid_gems[cell(x, 0)] = (signed char)c;
        burst(cell_left(x), float(PUZGRID_GEM_VPOS - PUZGRID_CELL_SIZE), PARTICLE_SPARK, kRefillSparks,
              kParticleDropSpeed, 1.0, c);
    }
    for (int y = 1; y < PUZGRID_H; ++y) {
        for (int x = 0; x < PUZGRID_W; ++x) {
            if (puzgrid_gems[cell(x, y)] != PUZGRID_GEM_EMPTY || puzgrid_walls[cell(x, y - 1)] == PUZGRID_CELL_OPEN)
                continue;
            const int c = draw_colour();
            puzgrid_gems[cell(x, y)] = (signed char)c;
            burst(cell_left(x), cell_top(y), PARTICLE_SPARK, kRefillSparks, kParticleDropSpeed, kBlockerRefillLife, c);
        }
    }
    if (fell)
        puzgrid_animation_clock = -PUZGRID_SLIDE_TICKS;
    return fell ? -1 : 0;
}

// ==== assets, animation and drawing ===========================================

namespace {

// The board's files and where each is kept, loaded in this order.
struct SampleFile {
    SAMPLE **sample;
    const char *path;
};
const SampleFile kSampleFiles[] = {
    {&puzgrid_rotate_smp, "./snd/rotate.wav"}, {&puzgrid_match1_smp, "./snd/match1.wav"},
    {&puzgrid_match2_smp, "./snd/match2.wav"}, {&puzgrid_match3_smp, "./snd/match3.wav"},
    {&puzgrid_match4_smp, "./snd/match4.wav"}, {&puzgrid_match5_smp, "./snd/match5.wav"},
};
struct TextureFile {
    GLuint *texture;
    const char *path;
};
const TextureFile kTextureFiles[] = {
    {&puzgrid_wall_gfx, "./gfx/puzzle/wall.tga"},
    {&puzgrid_exit_gfx, "./gfx/puzzle/exit-door.tga"},
    {&puzgrid_exit_sign_gfx, "./gfx/puzzle/exit-sign.tga"},
    {&puzgrid_exit_sign_below_gfx, "./gfx/puzzle/exit-sign-below.tga"},
    {&puzgrid_border_gfx, "./gfx/puzzle/puzzle-border.tga"},
    {&puzgrid_borderbg_gfx, "./gfx/puzzle/puzzle-back.tga"},
    {&puzgrid_reticle_gfx, "./gfx/puzzle/reticle/reticle.tga"},
};
// Numbered pictures (from 1): gems, shine and the princess, drawn edge to
// edge, so they are clamped (no wrapped seams).
struct TextureSeries {
    GLuint *textures;
    int count;
    const char *path_format;
};
const TextureSeries kTextureSeries[] = {
    {puzgrid_gem_gfx, PUZGRID_GEM_IMAGES, "./gfx/puzzle/%02d.tga"},
    {puzgrid_shine_gfx, PUZGRID_SHINE_FRAMES, "./gfx/puzzle/shine/shine%02d.tga"},
    {puzgrid_princess_idle_gfx, PUZGRID_IDLE_FRAMES, "./gfx/hero/idle%02d.tga"},
};

} // namespace

void puzgrid_load_assets() {
    for (const SampleFile &f : kSampleFiles)
        *f.sample = COMMON_LOAD_SAMPLE(f.path);
    for (const TextureFile &f : kTextureFiles)
        *f.texture = COMMON_load_texture(f.path);
    for (const TextureSeries &series : kTextureSeries)
        for (int i = 0; i < series.count; ++i) {
            char path[64];
            std::snprintf(path, sizeof path, series.path_format, i + 1);
            series.textures[i] = COMMON_load_clamped_texture(path, GL_CLAMP);
        }
    puzgrid_player_gfx = puzgrid_princess_idle_gfx[0];
}

void puzgrid_unload_assets() {
    for (const TextureSeries &series : kTextureSeries) {
        glDeleteTextures(series.count, series.textures);
        std::fill(series.textures, series.textures + series.count, 0u);
    }
    for (const SampleFile &f : kSampleFiles) {
        if (*f.sample)
            destroy_sample(*f.sample);
        *f.sample = nullptr;
    }
    for (const TextureFile &f : kTextureFiles) {
        glDeleteTextures(1, f.texture);
        *f.texture = 0;
    }
    puzgrid_player_gfx = 0;
}

void puzgrid_animate() {
    puzgrid_shine_tick();
    if (puzgrid_animation_clock < 0)
        ++puzgrid_animation_clock;
    if (puzgrid_animation_clock == 0)
        std::memset(puzgrid_animations, PUZGRID_ANIM_REST, sizeof puzgrid_animations);
}

void puzgrid_shine_tick() {
    hold_timer = COMMON_advance_clock(hold_timer);
    if (hold_timer % 2 == 0)
        return;
    --puzgrid_shine_anim_clock;
    if (puzgrid_shine_anim_clock >= 0)
        return;
    puzgrid_shine_anim_clock = kShineRandomWait + std::rand() % kShineRandomWait;
    puzgrid_shine_anim_colour = std::rand() % puzgrid_difficulty;
}

namespace {

// Brightness of the grid corner whose lower-right cell is (x, y): lit unless
// the four cells meeting there are walls; then darker the more walls the ring
// of twelve cells around those four holds, so only the inside of a large mass
// goes dark and a small block (2 by 2) keeps no dark spot in its middle.
float corner_shade(int x, int y) {
    if (!is_wall(x - 1, y - 1) || !is_wall(x, y - 1) || !is_wall(x - 1, y) || !is_wall(x, y))
        return kWallShadeLit;
    int ring = 0;
    for (int dy = -2; dy <= 1; ++dy)
        for (int dx = -2; dx <= 1; ++dx) {
            const bool inner = (dx == -1 || dx == 0) && (dy == -1 || dy == 0);
            if (!inner && is_wall(x + dx, y + dy))
                ++ring;
        }
    return kWallShadeLit - (kWallShadeLit - kWallShadeDark) * float(ring) / float(kWallRingCells);
}

} // namespace

void puzgrid_wall_shading(int x, int y, float corners[4]) {
    // Corners in the lit sprite's order: top-left, top-right, bottom-right,
    // bottom-left. Neighbouring walls share the shade of the corners they
    // share, so the shading runs smoothly across a mass of walls.
    corners[0] = corner_shade(x, y);
    corners[1] = corner_shade(x + 1, y);
    corners[2] = corner_shade(x + 1, y + 1);
    corners[3] = corner_shade(x, y + 1);
}

void puzgrid_draw(int x, int y) {
    glColor4ub(255, 255, 255, 255);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    if (!puzgrid_hold_idle && ++player_anim_clock >= kPlayerCycle)
        player_anim_clock = 0;
    puzgrid_player_gfx = puzgrid_princess_idle_gfx[player_anim_clock / kPlayerFramesPerImage];

    PUZGRID_BORDER_HPOS = x;
    PUZGRID_BORDER_VPOS = y;
    PUZGRID_GEM_HPOS = x + PUZGRID_FRAME_INSET;
    PUZGRID_GEM_VPOS = y + PUZGRID_FRAME_INSET;

    COMMON_draw_sprite(puzgrid_borderbg_gfx, float(x), float(y), 3, PUZGRID_FRAME_SIZE, PUZGRID_FRAME_SIZE);

    const int t = puzgrid_animation_clock;
    const bool shining = puzgrid_shine_anim_clock >= 0 && puzgrid_shine_anim_clock < PUZGRID_SHINE_FRAMES;
    // Gems never overlap one another and a shine covers only its own gem, so
    // gems are drawn kind by kind (one batch each), then the shines on them.
    for (int kind = 0; kind <= PUZGRID_GEM_IMAGES; ++kind) {
        const bool shines = kind == PUZGRID_GEM_IMAGES;
        if (shines && !shining)
            break;
        for (int cy = 0; cy < PUZGRID_H; ++cy) {
            for (int cx = 0; cx < PUZGRID_W; ++cx) {
                const int i = cell(cx, cy);
                const int gem = puzgrid_gems[i];
                if (puzgrid_walls[i] == PUZGRID_CELL_WALL || gem != (shines ? puzgrid_shine_anim_colour : kind))
                    continue;
                int dx = 0, dy = 0;
                slide_offset(puzgrid_animations[i], t, &dx, &dy);
                const float gx = cell_left(cx) + float(dx), gy = cell_top(cy) + float(dy);
                if (!shines) {
                    COMMON_draw_sprite(puzgrid_gem_gfx[gem], gx, gy, 2, PUZGRID_CELL_SIZE, PUZGRID_CELL_SIZE);
                    continue;
                }
                const float depth = puzgrid_animations[i] == PUZGRID_ANIM_REST ? 1.0f : 2.0f;
                COMMON_draw_sprite(puzgrid_shine_gfx[puzgrid_shine_anim_clock], gx, gy, depth, PUZGRID_CELL_SIZE,
                                   PUZGRID_CELL_SIZE);
            }
        }
    }

    COMMON_draw_sprite(puzgrid_border_gfx, float(PUZGRID_BORDER_HPOS), float(PUZGRID_BORDER_VPOS), 1,
                       PUZGRID_FRAME_SIZE, PUZGRID_FRAME_SIZE);
    glDisable(GL_BLEND);

    for (int cy = 0; cy < PUZGRID_H; ++cy) {
        for (int cx = 0; cx < PUZGRID_W; ++cx) {
            const int code = puzgrid_walls[cell(cx, cy)];
            if (code == PUZGRID_CELL_WALL) {
                float shade[4];
                puzgrid_wall_shading(cx, cy, shade);
                COMMON_draw_lit_sprite(puzgrid_wall_gfx, cell_left(cx), cell_top(cy), 1, PUZGRID_CELL_SIZE,
                                       PUZGRID_CELL_SIZE, shade[0], shade[1], shade[2], shade[3]);
            } else if (code == PUZGRID_CELL_EXIT) {
                glColor3ub(255, 255, 255);
                COMMON_draw_sprite(puzgrid_exit_gfx, cell_left(cx), cell_top(cy), 1, PUZGRID_CELL_SIZE,
                                   PUZGRID_CELL_SIZE);
                puzgrid_draw_exit_sign(int(cell_left(cx)), int(cell_top(cy)));
            }
        }
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int cy = 0; cy < PUZGRID_H; ++cy) {
        for (int cx = 0; cx < PUZGRID_W; ++cx) {
            const int i = cell(cx, cy);
            if (puzgrid_gems[i] != PUZGRID_GEM_PRINCESS)
                continue;
            int dx = 0, dy = 0;
            slide_offset(puzgrid_animations[i], t, &dx, &dy);
            glColor4ub(255, 255, 255, 255);
            COMMON_draw_sprite(puzgrid_player_gfx, cell_left(cx) + float(dx), cell_top(cy) + float(dy - kPrincessRise),
                               0, PUZGRID_CELL_SIZE, 2 * PUZGRID_CELL_SIZE);
        }
    }
    glDisable(GL_BLEND);
}

void puzgrid_draw_reticle() {
    glEnable(GL_BLEND);
    if (!RNDSTRT_done)
        return;
    if (puzgrid_reticle_is_live()) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        reticle_hue = COMMON_advance_clock(reticle_hue, puzgrid_hold_idle ? 0 : 2);
        set_hsv_colour(float(reticle_hue % 360), 0.6f, 1.0f, 255);
    } else {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        reticle_hue = COMMON_advance_clock(reticle_hue, puzgrid_hold_idle ? 0 : 1);
        set_hsv_colour(float(reticle_hue % 360), 0.2f, 0.6f, 255);
    }
    const float left =
        float(PUZGRID_BORDER_HPOS + PUZGRID_CELL_SIZE * puzgrid_reticle_x - PUZGRID_FRAME_INSET) - kReticleMargin;
    const float top =
        float(PUZGRID_BORDER_VPOS + PUZGRID_CELL_SIZE * puzgrid_reticle_y - PUZGRID_FRAME_INSET) - kReticleMargin;
    COMMON_draw_sprite(puzgrid_reticle_gfx, left, top, 1, kReticleSize, kReticleSize);
    glDisable(GL_BLEND);
}

void puzgrid_draw_exit_sign(int x, int y) {
    exit_hue = COMMON_advance_clock(exit_hue);
    const int n = exit_hue;
    int r = 0, g = 0, b = 0;
    hsv_to_rgb(float(n % 400) * 0.9f, 0.25f, 1.0f, &r, &g, &b);
    const int alpha = int(std::sin(double(n) * 0.0025974025) * 32.0 + 127.0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(GLubyte(r), GLubyte(g), GLubyte(b), GLubyte(alpha));
    const float bob = float(std::sin(double(n) * 0.025) * kExitSignBob);
    // Above the door; below it (pointing up) when the door is so near the top
    // that the sign would cover the frame; moved across to stay inside the
    // board's window at its sides.
    const bool below = y + kExitSignAbove - kExitSignBob + kExitSignInkTop < PUZGRID_GEM_VPOS;
    const int window_right = PUZGRID_GEM_HPOS + PUZGRID_W * PUZGRID_CELL_SIZE;
    const int left = std::clamp(x + kExitSignLeft, PUZGRID_GEM_HPOS - kExitSignInkSide,
                                window_right - kExitSignW + kExitSignInkSide);
    COMMON_draw_sprite(below ? puzgrid_exit_sign_below_gfx : puzgrid_exit_sign_gfx, float(left),
                       float(y + (below ? kExitSignBelow : kExitSignAbove)) + bob, 0, kExitSignW, kExitSignH);
    glDisable(GL_BLEND);
    glColor4ub(255, 255, 255, 255);
}
