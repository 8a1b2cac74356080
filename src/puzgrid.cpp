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
