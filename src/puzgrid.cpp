// puzgrid.cpp -- the puzzle board on screen: its pictures and sounds, reading a
// level map file, drawing the board and the reticle, and the effects of its
// events (sounds, particles) where it was drawn. The rules are in puzgrid_rules.cpp.
#include "puzgrid.h"

#include "particles.h"
#include "round_start_anim.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

static_assert(int(PUZGRID_FEWEST_COLOURS) == int(COMMON_DIFFICULTY_EASY) &&
                  int(PUZGRID_MOST_COLOURS) == int(COMMON_DIFFICULTY_HARD),
              "a board deals as many colours as the difficulty code says");
static_assert(int(PUZGRID_COUNTER_WRAP) == int(COMMON_CLOCK_WRAP), "the board's counters wrap as the game's clocks");

// ==== screen state and assets ===================================================

int PUZGRID_BORDER_HPOS = 0, PUZGRID_BORDER_VPOS = 0;
int PUZGRID_GEM_HPOS = 0, PUZGRID_GEM_VPOS = 0;
SAMPLE *puzgrid_rotate_smp;
SAMPLE *puzgrid_match1_smp, *puzgrid_match2_smp, *puzgrid_match3_smp, *puzgrid_match4_smp, *puzgrid_match5_smp;
GLuint puzgrid_wall_gfx, puzgrid_exit_gfx, puzgrid_exit_sign_gfx, puzgrid_exit_sign_below_gfx;
GLuint puzgrid_border_gfx, puzgrid_borderbg_gfx, puzgrid_reticle_gfx;
GLuint puzgrid_gem_gfx[PUZGRID_GEM_IMAGES];
GLuint puzgrid_shine_gfx[PUZGRID_SHINE_FRAMES];
GLuint puzgrid_princess_idle_gfx[PUZGRID_IDLE_FRAMES];
GLuint puzgrid_player_gfx;
int puzgrid_hold_idle = 0;
long puzgrid_cache_copies = 0;

// ==== module-private state ===================================================

namespace {

const double kParticleBurstSpeed = 0.26666666666666666; // removal: 4/15 units a tick per step
const double kParticleDropSpeed = 0.08888888888888888;  // refill: 4/45
const int kParticleLifeBase = 223;
const int kParticleLifeSpread = 32;
const double kBlockerRefillLife = 0.8; // refills under blockers burn shorter
const int kRemovalHearts = 5, kRemovalSparks = 3, kRefillSparks = 4;

const float kWallShadeDark = 0.133f;
const float kWallShadeLit = 1.0f;
const int kWallRingCells = 12; // cells around the four at a grid corner
const int kPrincessRise = PUZGRID_PRINCESS_RISE;
const int kPlayerFramesPerImage = 4;
const int kPlayerCycle = PUZGRID_IDLE_FRAMES * kPlayerFramesPerImage;
const int kReticleSize = 67;
const float kReticleMargin = 1.5f;
const int kExitSignW = 128, kExitSignH = 64;
const int kExitSignLeft = -48, kExitSignAbove = -62;
const int kExitSignBelow = 30; // the sign under a door near the top
const int kExitSignBob = 5;
const int kExitSignInkTop = 4, kExitSignInkSide = 14; // clear margins of the sign pictures

int player_anim_clock = 0; // drawn frames within the idle cycle
int reticle_hue = 0;
int exit_hue = 0;

inline int cell(int x, int y) { return y * PUZGRID_W + x; }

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

// ==== difficulty and level map files ==========================================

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
        puzgrid_default_board();
        return;
    }
    // Allegro's readers trust the header: only a sound file is handed over.
    BITMAP *bmp = COMMON_check_image(path) ? load_map_image(path) : nullptr;
    bool playable = false;
    if (bmp) {
        int colours[PUZGRID_MAP_W * PUZGRID_MAP_H];
        for (int y = 0; y < PUZGRID_MAP_H; ++y)
            for (int x = 0; x < PUZGRID_MAP_W; ++x)
                colours[y * PUZGRID_MAP_W + x] = map_colour(bmp, x, y);
        destroy_bitmap(bmp);
        playable = puzgrid_read_map(colours) != 0;
    }
    if (!playable) {
        COMMON_REPORT(-1, "unreadable level map, playing the plain board: %s", path);
        puzgrid_default_board();
    }
}

// ==== the reticle and the board's events, where the board was drawn =============

void puzgrid_move_reticle(int x, int y) {
    puzgrid_aim_reticle((x - PUZGRID_GEM_HPOS) / PUZGRID_CELL_SIZE, (y - PUZGRID_GEM_VPOS) / PUZGRID_CELL_SIZE);
}

float puzgrid_cell_left(int x) { return cell_left(x); }
float puzgrid_cell_top(int y) { return cell_top(y); }

void puzgrid_show_event(const puzgrid_event *event) {
    const int x = event->x, y = event->y, c = event->colour;
    switch (event->kind) {
    case PUZGRID_EVENT_TURN:
        COMMON_play_sample(puzgrid_rotate_smp);
        break;
    case PUZGRID_EVENT_GEM_REMOVED:
        burst(cell_left(x), cell_top(y), PARTICLE_HEART, kRemovalHearts, kParticleBurstSpeed, 1.0, c);
        burst(cell_left(x), cell_top(y), PARTICLE_SPARK, kRemovalSparks, kParticleBurstSpeed, 1.0, c);
        break;
    case PUZGRID_EVENT_REMOVAL_DONE: {
        // The chime rises with the chain; from the fifth link on it stays on the highest.
        SAMPLE *const chimes[] = {puzgrid_match1_smp, puzgrid_match2_smp, puzgrid_match3_smp, puzgrid_match4_smp,
                                  puzgrid_match5_smp};
        const int chime_count = int(sizeof chimes / sizeof chimes[0]);
        if (event->combo > 0)
            COMMON_play_sample(chimes[event->combo < chime_count ? event->combo - 1 : chime_count - 1]);
        break;
    }
    case PUZGRID_EVENT_DROPPED_IN: // from one cell above the top row
        burst(cell_left(x), cell_top(y - 1), PARTICLE_SPARK, kRefillSparks, kParticleDropSpeed, 1.0, c);
        break;
    case PUZGRID_EVENT_FILLED:
        burst(cell_left(x), cell_top(y), PARTICLE_SPARK, kRefillSparks, kParticleDropSpeed, kBlockerRefillLife, c);
        break;
    default:
        break;
    }
}

// ==== assets and drawing ===========================================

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
// Each picture with the width it is drawn at and where its corners fall
// (COMMON_load_sized_texture); the back and the frame are drawn 512 wide.
struct TextureFile {
    GLuint *texture;
    const char *path;
    float drawn;
    COMMON_placement placement;
};
const float kCell = float(PUZGRID_CELL_SIZE);
const TextureFile kTextureFiles[] = {
    {&puzgrid_wall_gfx, "./gfx/puzzle/wall.tga", kCell, COMMON_ON_WHOLE_UNITS},
    {&puzgrid_exit_gfx, "./gfx/puzzle/exit-door.tga", kCell, COMMON_ON_WHOLE_UNITS},
    // The signs bob by fractions of a unit.
    {&puzgrid_exit_sign_gfx, "./gfx/puzzle/exit-sign.tga", float(kExitSignW), COMMON_ANYWHERE},
    {&puzgrid_exit_sign_below_gfx, "./gfx/puzzle/exit-sign-below.tga", float(kExitSignW), COMMON_ANYWHERE},
    {&puzgrid_border_gfx, "./gfx/puzzle/puzzle-border.tga", float(PUZGRID_FRAME_SIZE), COMMON_ON_WHOLE_UNITS},
    {&puzgrid_borderbg_gfx, "./gfx/puzzle/puzzle-back.tga", float(PUZGRID_FRAME_SIZE), COMMON_ON_WHOLE_UNITS},
    // The reticle stands a unit and a half off the cells' grid.
    {&puzgrid_reticle_gfx, "./gfx/puzzle/reticle/reticle.tga", float(kReticleSize), COMMON_ANYWHERE},
};
// Numbered pictures (from 1): gems, shine and the princess, drawn edge to
// edge, so they are clamped (no wrapped seams), on the cells' grid (slides
// move by whole units).
struct TextureSeries {
    GLuint *textures;
    int count;
    const char *path_format;
    float drawn;
};
const TextureSeries kTextureSeries[] = {
    {puzgrid_gem_gfx, PUZGRID_GEM_IMAGES, "./gfx/puzzle/%02d.tga", kCell},
    {puzgrid_shine_gfx, PUZGRID_SHINE_FRAMES, "./gfx/puzzle/shine/shine%02d.tga", kCell},
    {puzgrid_princess_idle_gfx, PUZGRID_IDLE_FRAMES, "./gfx/hero/idle%02d.tga", kCell},
};

// ---- the board cache -------------------------------------------------------------
// The still board (its back, gems, frame, walls and door) is copied from the
// frame strip by strip, a strip being a column of cells with the frame above
// and below it. A strip drawn alike twice running is copied, and then drawn
// as that copy, one pixel a pixel, until a gem or a slide in it changes; only
// the strips from the first to the last where gems move are drawn anew. A
// wall, a picture or the board's place changes every strip. The shine runs
// over gems at rest, where nothing of the board covers them, so it is drawn
// over the copy. What moves on the board (the princess, the exit sign, the
// reticle) is drawn over it every frame.
const int kStrips = PUZGRID_W;

// What every strip's look depends on.
struct BoardLook {
    int x, y;
    float display_width;
    GLuint back, border, wall, exit;
    GLuint gems[PUZGRID_GEM_IMAGES];
    unsigned char walls[PUZGRID_CELLS]; // a wall's shade depends on the walls round it
};

// What one strip shows: its column's cells, and those of the columns on
// either side that slide across into it (index 0 left, 1 its own, 2 right).
// Only a strip where nothing slides is copied, so the slides' clock does not
// count.
struct StripLook {
    signed char gems_at[3][PUZGRID_H];
    unsigned char animations[3][PUZGRID_H];
};

GLuint cache_texture = 0;
int cache_side = 0;            // texels across and down
BoardLook cached_look;         // what the copy's strips were drawn under
StripLook cached_strips[kStrips];
int strip_cached[kStrips];     // the copy holds this strip, as cached_strips shows it
BoardLook last_look;           // what the last frame drew
StripLook last_strips[kStrips];
int last_look_set = 0;

// What the opaque parts of the pictures were found to be, for the handles
// they were checked on.
GLuint checked_back = 0, checked_border = 0;
int back_opaque = 0, border_edges_opaque = 0;

void forget_strips() { std::fill(std::begin(strip_cached), std::end(strip_cached), 0); }

void forget_copy() {
    forget_strips();
    last_look_set = 0;
}

void make_board_cache() {
    const COMMON_pixel_box box = COMMON_pixels_of(0, 0, float(PUZGRID_FRAME_SIZE), float(PUZGRID_FRAME_SIZE));
    const int need = std::max(box.x1 - box.x0, box.y1 - box.y0);
    cache_side = 1;
    while (cache_side < need)
        cache_side *= 2;
    cache_texture = COMMON_make_copy_texture(cache_side, cache_side);
    forget_copy();
}

void drop_board_cache() {
    if (cache_texture)
        glDeleteTextures(1, &cache_texture);
    cache_texture = 0;
    forget_copy();
}

void look_now(BoardLook *look, int x, int y) {
    std::memset(look, 0, sizeof *look); // the padding too: looks are compared bytewise
    look->x = x;
    look->y = y;
    look->display_width = common_effective_display_width;
    look->back = puzgrid_borderbg_gfx;
    look->border = puzgrid_border_gfx;
    look->wall = puzgrid_wall_gfx;
    look->exit = puzgrid_exit_gfx;
    std::memcpy(look->gems, puzgrid_gem_gfx, sizeof look->gems);
    std::memcpy(look->walls, puzgrid_walls, sizeof look->walls);
}

bool slides_across(int animation) {
    return animation == PUZGRID_ANIM_FROM_LEFT || animation == PUZGRID_ANIM_FROM_RIGHT;
}

void strip_look_now(StripLook *look, int strip) {
    std::memset(look, 0, sizeof *look);
    for (int side = 0; side < 3; ++side) {
        const int cx = strip - 1 + side;
        if (cx < 0 || cx >= PUZGRID_W)
            continue;
        for (int cy = 0; cy < PUZGRID_H; ++cy) {
            const int i = cell(cx, cy);
            if (side != 1 && !slides_across(puzgrid_animations[i]))
                continue;
            look->gems_at[side][cy] = puzgrid_gems[i];
            look->animations[side][cy] = puzgrid_animations[i];
        }
    }
}

template <class Look> bool same_look(const Look &a, const Look &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool strip_still(const StripLook &look) {
    for (int side = 0; side < 3; ++side)
        for (int cy = 0; cy < PUZGRID_H; ++cy)
            if (look.animations[side][cy] != PUZGRID_ANIM_REST)
                return false;
    return true;
}

// Whether the shine over the copy of a still strip shows what the board drawn
// anew would: not where a door, drawn over the gems, covers a shining gem.
bool shine_over_copy_shows(int strip) {
    for (int cy = 0; cy < PUZGRID_H; ++cy) {
        const int i = cell(strip, cy);
        if (puzgrid_walls[i] == PUZGRID_CELL_EXIT && puzgrid_gems[i] == puzgrid_shine_anim_colour)
            return false;
    }
    return true;
}

void check_pictures() {
    const float ring = float(PUZGRID_FRAME_INSET) / float(PUZGRID_FRAME_SIZE);
    if (checked_back != puzgrid_borderbg_gfx) {
        checked_back = puzgrid_borderbg_gfx;
        back_opaque = COMMON_texture_opaque(checked_back, 0, 0, 1, 1);
    }
    if (checked_border != puzgrid_border_gfx) {
        checked_border = puzgrid_border_gfx;
        border_edges_opaque = COMMON_texture_opaque(checked_border, ring, 0, 1 - ring, ring) &&
                              COMMON_texture_opaque(checked_border, ring, 1 - ring, 1 - ring, 1) &&
                              COMMON_texture_opaque(checked_border, 0, ring, ring, 1 - ring) &&
                              COMMON_texture_opaque(checked_border, 1 - ring, ring, 1, 1 - ring);
    }
}

} // namespace

void puzgrid_load_assets() {
    for (const SampleFile &f : kSampleFiles)
        *f.sample = COMMON_LOAD_SAMPLE(f.path);
    // The back and the frame are drawn one texel a pixel in the window: there
    // they need no smaller levels and are drawn with nearest filtering (the
    // same pixels, at the speed of a copy). Drawn at another scale (a wide
    // full screen) they keep their mipmaps and linear filtering.
    // The other pictures keep the one level they are sampled from where they
    // are drawn (COMMON_load_sized_texture).
    const int one_to_one = COMMON_drawn_one_to_one();
    for (const TextureFile &f : kTextureFiles) {
        const bool board_picture = f.texture == &puzgrid_border_gfx || f.texture == &puzgrid_borderbg_gfx;
        if (board_picture) {
            *f.texture = COMMON_load_texture(f.path, one_to_one ? COMMON_FULL_SIZE_ONLY : COMMON_MIPMAPPED);
            COMMON_set_nearest_filter(*f.texture, one_to_one);
        } else {
            *f.texture = COMMON_load_sized_texture(f.path, f.drawn, f.drawn, GL_REPEAT, f.placement);
        }
    }
    make_board_cache();
    for (const TextureSeries &series : kTextureSeries)
        for (int i = 0; i < series.count; ++i) {
            char path[64];
            std::snprintf(path, sizeof path, series.path_format, i + 1);
            series.textures[i] =
                COMMON_load_sized_texture(path, series.drawn, series.drawn, GL_CLAMP, COMMON_ON_WHOLE_UNITS);
        }
    puzgrid_player_gfx = puzgrid_princess_idle_gfx[0];
}

void puzgrid_unload_assets() {
    drop_board_cache();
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

namespace {

// The frame is clear inside its ring (the board shows through): only the
// ring is drawn, its straight sides without blending when they are opaque,
// its rounded corners blended. Only the parts that reach between left and
// right are drawn.
void draw_frame_ring(float x, float y, float left, float right) {
    const float s = float(PUZGRID_FRAME_SIZE), k = float(PUZGRID_FRAME_INSET);
    struct Part {
        float left, top, right, bottom;
        bool corner;
    };
    const Part parts[] = {
        {k, 0, s - k, k, false}, {k, s - k, s - k, s, false}, {0, k, k, s - k, false},    {s - k, k, s, s - k, false},
        {0, 0, k, k, true},      {s - k, 0, s, k, true},      {s - k, s - k, s, s, true}, {0, s - k, k, s, true},
    };
    for (const Part &p : parts) {
        if (x + p.right <= left || x + p.left >= right)
            continue;
        if (p.corner || !border_edges_opaque) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        COMMON_draw_texture_part(puzgrid_border_gfx, x + p.left, y + p.top, x + p.right, y + p.bottom, p.left / s,
                                 p.top / s, p.right / s, p.bottom / s);
    }
}

void draw_wall(int cx, int cy) {
    float shade[4];
    puzgrid_wall_shading(cx, cy, shade);
    COMMON_draw_lit_sprite(puzgrid_wall_gfx, cell_left(cx), cell_top(cy), 1, PUZGRID_CELL_SIZE, PUZGRID_CELL_SIZE,
                           shade[0], shade[1], shade[2], shade[3]);
}

void draw_door(int cx, int cy) {
    glColor3ub(255, 255, 255);
    COMMON_draw_sprite(puzgrid_exit_gfx, cell_left(cx), cell_top(cy), 1, PUZGRID_CELL_SIZE, PUZGRID_CELL_SIZE);
}

// Whether a cell-sized picture at x reaches between left and right.
bool reaches(float x, float left, float right) { return x + float(PUZGRID_CELL_SIZE) > left && x < right; }

// The picture over every gem of one kind that reaches between left and right,
// at its slide. Depth at rest: the gems' own 2, the shine's 1 (2 on a
// sliding gem).
void draw_over_gems(int gem, GLuint picture, float rest_depth, float left, float right) {
    const int t = puzgrid_animation_clock;
    for (int cy = 0; cy < PUZGRID_H; ++cy) {
        for (int cx = 0; cx < PUZGRID_W; ++cx) {
            const int i = cell(cx, cy);
            if (puzgrid_walls[i] == PUZGRID_CELL_WALL || puzgrid_gems[i] != gem)
                continue;
            int dx = 0, dy = 0;
            slide_offset(puzgrid_animations[i], t, &dx, &dy);
            const float gx = cell_left(cx) + float(dx), gy = cell_top(cy) + float(dy);
            if (!reaches(gx, left, right))
                continue;
            const float depth = puzgrid_animations[i] == PUZGRID_ANIM_REST ? rest_depth : 2.0f;
            COMMON_draw_sprite(picture, gx, gy, depth, PUZGRID_CELL_SIZE, PUZGRID_CELL_SIZE);
        }
    }
}

// The shine, over the gems of its colour that reach between left and right.
void draw_shines(float left, float right) {
    draw_over_gems(puzgrid_shine_anim_colour, puzgrid_shine_gfx[puzgrid_shine_anim_clock], 1.0f, left, right);
}

bool shine_on_board() { return puzgrid_shine_anim_clock >= 0 && puzgrid_shine_anim_clock < PUZGRID_SHINE_FRAMES; }

// What stands still on the board: its back, the gems (with their slides and
// the shine), the frame, the walls and the door. Only what reaches between
// left and right is drawn (the back whole): the caller clips the drawing to
// that part, or draws it all.
void draw_board_body(int x, int y, float left, float right) {
    glColor4ub(255, 255, 255, 255);
    if (back_opaque) {
        glDisable(GL_BLEND); // nothing under it shows: no blending to do
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    COMMON_draw_sprite(puzgrid_borderbg_gfx, float(x), float(y), 3, PUZGRID_FRAME_SIZE, PUZGRID_FRAME_SIZE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Gems never overlap one another and a shine covers only its own gem, so
    // gems are drawn kind by kind (one batch each), then the shines on them.
    for (int kind = 0; kind < PUZGRID_GEM_IMAGES; ++kind)
        draw_over_gems(kind, puzgrid_gem_gfx[kind], 2.0f, left, right);
    if (shine_on_board())
        draw_shines(left, right);

    draw_frame_ring(float(x), float(y), left, right);
    glDisable(GL_BLEND);
    glColor4ub(255, 255, 255, 255);

    for (int cy = 0; cy < PUZGRID_H; ++cy) {
        for (int cx = 0; cx < PUZGRID_W; ++cx) {
            const int code = puzgrid_walls[cell(cx, cy)];
            if (!reaches(cell_left(cx), left, right))
                continue;
            if (code == PUZGRID_CELL_WALL)
                draw_wall(cx, cy);
            else if (code == PUZGRID_CELL_EXIT)
                draw_door(cx, cy);
        }
    }
}

// Strips first .. last of the board at x: the units they span across (the
// first and last strip take in the frame at their side).
void strips_units(int x, int first, int last, float *left, float *right) {
    *left = first == 0 ? float(x) : cell_left(first);
    *right = last == kStrips - 1 ? float(x + PUZGRID_FRAME_SIZE) : cell_left(last + 1);
}

// The pixels of strips first .. last, from top to bottom between top and bottom.
COMMON_pixel_box strips_pixels(int x, int first, int last, float top, float bottom) {
    float left = 0, right = 0;
    strips_units(x, first, last, &left, &right);
    return COMMON_pixels_of(left, top, right, bottom);
}

// Strips first .. last of the copy into its texture, where they stand in the board's box.
void copy_strips(const COMMON_pixel_box &board, const COMMON_pixel_box &strips) {
    const COMMON_pixel_box part = {strips.x0, board.y0, strips.x1, board.y1};
    COMMON_copy_from_frame(cache_texture, cache_side, part, strips.x0 - board.x0, 0);
}

// Strips first .. last from the copy, with the shine over their gems
// (clipped to them unless they are all).
void draw_copy_part(int x, int y, const COMMON_pixel_box &board, int first, int last, bool shining) {
    const bool whole = first == 0 && last == kStrips - 1;
    float left = 0, right = 0;
    strips_units(x, first, last, &left, &right);
    const COMMON_pixel_box part =
        whole ? board : COMMON_pixels_of(left, float(y), right, float(y + PUZGRID_FRAME_SIZE));
    // One pixel a pixel over the pixels it was taken from, leaving blending
    // off and the colour white, as the board drawn anew does.
    glDisable(GL_BLEND);
    glColor4ub(255, 255, 255, 255);
    COMMON_copy_to_frame(cache_texture, cache_side, cache_side, part.x0 - board.x0, part.y0 - board.y0, part);
    if (shining) {
        if (!whole)
            COMMON_clip_to(part);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        draw_shines(left, right);
        if (!whole)
            COMMON_unclip();
    }
}

// The board from its copy where the copy is fresh and drawn anew elsewhere,
// then the strips drawn alike twice running copied.
void draw_board_cached(int x, int y, const COMMON_pixel_box &board, bool cacheable) {
    static BoardLook now; // the looks of this frame (kept off the stack: they are large)
    static StripLook strips_now[kStrips];
    look_now(&now, x, y);
    if (!cacheable || !same_look(now, cached_look)) {
        forget_strips();
        cached_look = now;
    }
    const bool shining = shine_on_board();
    bool fresh[kStrips];
    for (int s = 0; s < kStrips; ++s) {
        strip_look_now(&strips_now[s], s);
        fresh[s] = strip_cached[s] && same_look(strips_now[s], cached_strips[s]) &&
                   !(shining && !shine_over_copy_shows(s));
    }

    // The strips drawn anew lie between the first and the last that are not
    // fresh; the fresh ones between those are drawn anew too (drawn anew, a
    // strip shows what its copy does). So a frame draws the copy left of
    // them, the board anew between them and the copy right of them, each
    // clipped to its part: few runs of drawing, however the strips lie.
    int first_anew = 0, last_anew = kStrips - 1;
    while (first_anew < kStrips && fresh[first_anew])
        ++first_anew;
    while (last_anew >= 0 && fresh[last_anew])
        --last_anew;
    if (first_anew > last_anew) {
        draw_copy_part(x, y, board, 0, kStrips - 1, shining);
    } else if (first_anew == 0 && last_anew == kStrips - 1) {
        draw_board_body(x, y, float(x), float(x + PUZGRID_FRAME_SIZE));
    } else {
        if (first_anew > 0)
            draw_copy_part(x, y, board, 0, first_anew - 1, shining);
        if (last_anew < kStrips - 1)
            draw_copy_part(x, y, board, last_anew + 1, kStrips - 1, shining);
        float left = 0, right = 0;
        strips_units(x, first_anew, last_anew, &left, &right);
        // Gems coming in from above the board are drawn above it.
        COMMON_clip_to(COMMON_pixels_of(left, 0, right, float(COMMON_DISPLAY_H)));
        draw_board_body(x, y, left, right);
        COMMON_unclip();
    }

    // Drawn alike twice running, and drawn without the shine: keep a copy,
    // one run of strips at a time. A strip where gems slide is not kept: a
    // gem coming in from above the board is drawn outside the copy.
    if (cacheable && !shining && last_look_set && same_look(now, last_look)) {
        bool keep[kStrips];
        for (int s = 0; s < kStrips; ++s)
            keep[s] = !fresh[s] && strip_still(strips_now[s]) && same_look(strips_now[s], last_strips[s]);
        bool copied = false;
        for (int first = 0; first < kStrips; ++first) {
            if (!keep[first])
                continue;
            int last = first;
            while (last + 1 < kStrips && keep[last + 1])
                ++last;
            copy_strips(board, strips_pixels(x, first, last, float(y), float(y + PUZGRID_FRAME_SIZE)));
            for (int s = first; s <= last; ++s) {
                cached_strips[s] = strips_now[s];
                strip_cached[s] = 1;
            }
            copied = true;
            first = last;
        }
        if (copied)
            ++puzgrid_cache_copies;
    }
    last_look = now;
    std::copy(std::begin(strips_now), std::end(strips_now), std::begin(last_strips));
    last_look_set = 1;
}

// The exit sign's box for the door whose cell's top-left is (x, y).
void exit_sign_box(int x, int y, int *left, int *top, bool *below) {
    *below = y + kExitSignAbove - kExitSignBob + kExitSignInkTop < PUZGRID_GEM_VPOS;
    const int window_right = PUZGRID_GEM_HPOS + PUZGRID_W * PUZGRID_CELL_SIZE;
    *left = std::clamp(x + kExitSignLeft, PUZGRID_GEM_HPOS - kExitSignInkSide,
                       window_right - kExitSignW + kExitSignInkSide);
    *top = y + (*below ? kExitSignBelow : kExitSignAbove);
}

// The door's sign, and then again the walls and doors that come after the
// door in the board's order and reach into the sign: they cover it, as they
// did when the board was drawn cell by cell.
void draw_exit_signs() {
    for (int i = 0; i < PUZGRID_CELLS; ++i) {
        if (puzgrid_walls[i] != PUZGRID_CELL_EXIT)
            continue;
        const int door_x = int(cell_left(i % PUZGRID_W)), door_y = int(cell_top(i / PUZGRID_W));
        puzgrid_draw_exit_sign(door_x, door_y);
        int left = 0, top = 0;
        bool below = false;
        exit_sign_box(door_x, door_y, &left, &top, &below);
        const float sign_top = float(top - kExitSignBob - 1), sign_bottom = float(top + kExitSignH + kExitSignBob + 1);
        for (int j = i + 1; j < PUZGRID_CELLS; ++j) {
            const int cx = j % PUZGRID_W, cy = j / PUZGRID_W;
            const float l = cell_left(cx), t = cell_top(cy);
            const bool overlaps = l < float(left + kExitSignW) && l + PUZGRID_CELL_SIZE > float(left) &&
                                  t < sign_bottom && t + PUZGRID_CELL_SIZE > sign_top;
            if (!overlaps)
                continue;
            if (puzgrid_walls[j] == PUZGRID_CELL_WALL)
                draw_wall(cx, cy);
            else if (puzgrid_walls[j] == PUZGRID_CELL_EXIT)
                draw_door(cx, cy);
        }
    }
}

} // namespace

void puzgrid_draw(int x, int y) {
    if (!puzgrid_hold_idle && ++player_anim_clock >= kPlayerCycle)
        player_anim_clock = 0;
    puzgrid_player_gfx = puzgrid_princess_idle_gfx[player_anim_clock / kPlayerFramesPerImage];

    PUZGRID_BORDER_HPOS = x;
    PUZGRID_BORDER_VPOS = y;
    PUZGRID_GEM_HPOS = x + PUZGRID_FRAME_INSET;
    PUZGRID_GEM_VPOS = y + PUZGRID_FRAME_INSET;

    check_pictures();
    const float size = float(PUZGRID_FRAME_SIZE);
    const bool on_screen = x >= 0 && y >= 0 && float(x) + size <= common_effective_display_width &&
                           float(y) + size <= float(COMMON_DISPLAY_H);
    const bool cacheable = on_screen && back_opaque && cache_texture != 0;
    draw_board_cached(x, y, COMMON_pixels_of(float(x), float(y), float(x) + size, float(y) + size), cacheable);
    draw_exit_signs();

    const int t = puzgrid_animation_clock;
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

COMMON_pixel_box puzgrid_hidden_box(int x, int y) {
    check_pictures();
    if (!back_opaque)
        return COMMON_pixel_box{0, 0, 0, 0};
    // The back is opaque over the whole frame (the frame's rounded corners lie on it).
    const float size = float(PUZGRID_FRAME_SIZE);
    return COMMON_pixels_of(float(x), float(y), float(x) + size, float(y) + size);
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
    int left = 0, top = 0;
    bool below = false;
    exit_sign_box(x, y, &left, &top, &below);
    COMMON_draw_sprite(below ? puzgrid_exit_sign_below_gfx : puzgrid_exit_sign_gfx, float(left), float(top) + bob, 0,
                       kExitSignW, kExitSignH);
    glDisable(GL_BLEND);
    glColor4ub(255, 255, 255, 255);
}
