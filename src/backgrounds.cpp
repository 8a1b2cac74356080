// backgrounds.cpp -- the scrolling galaxy and the falling stars behind the menu
// and the rounds.
#include "backgrounds.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>

GLuint bkgrnd_gfx[BKGRND_IMAGES];
GLuint bkgrnd_star_gfx = 0;
int bkgrnd_curr_image = 0, bkgrnd_prev_image = 0, bkgrnd_next_image = 0;
float bkgrnd_galaxy_scroll_amt = 0;
bkgrnd_star bkgrnd_stars[BKGRND_STARS];

// ==== module-private state ===================================================

namespace {

const char kGalaxyPathFormat[] = "./gfx/background/bgscroll%d.tga";
const char kStarPath[] = "./gfx/background/star.tga";

const float kScrollStep = 0.25f;    // units a tick
const float kStarFloor = 600.0f;    // a star this low respawns
const float kStarRespawnY = -23.0f; // wholly above the screen
const int kScatterWidth = 800;      // the first scatter covers this much
const int kScatterHeight = 600;
const int kDepths = 3;
const float kGalaxyDepth = 4, kStarDepth = 3;

void galaxy_path(int image, char *path, size_t size) { std::snprintf(path, size, kGalaxyPathFormat, image + 1); }

// The galaxies are uploaded when they are first to be seen: the game shows
// only the current, previous and next pictures (the first two in practice),
// and each of the six takes 4 MiB of texture memory.
void make_resident(int image) {
    const bool module_loaded = bkgrnd_star_gfx != 0;
    if (!module_loaded || bkgrnd_gfx[image] != 0)
        return;
    char path[64];
    galaxy_path(image, path, sizeof path);
    // Drawn a little smaller than it is (800 of 1024 texels), the galaxy is
    // sampled from its full-size level: plain linear filtering shows the
    // same pixels as mipmaps would, and the six need no smaller levels.
    bkgrnd_gfx[image] = COMMON_load_texture(path, COMMON_FULL_SIZE_ONLY);
}

void make_shown_images_resident() {
    make_resident(bkgrnd_curr_image);
    make_resident(bkgrnd_prev_image);
    make_resident(bkgrnd_next_image);
}

int random_depth() { return 1 + std::rand() % kDepths; }
int star_size(int depth) { return 23 - 3 * depth; }
int star_grey(int depth) { return 255 - 32 * depth; }

} // namespace

// ==== public operations ======================================================

void BKGRND_load() {
    // Every galaxy is checked now, so a missing or broken one is reported at
    // start-up; only those to be shown are uploaded.
    for (int i = 0; i < BKGRND_IMAGES; ++i) {
        char path[64];
        galaxy_path(i, path, sizeof path);
        if (!exists(path))
            COMMON_REPORT(0, "missing asset: %s", path);
        COMMON_vet_image(path);
        bkgrnd_gfx[i] = 0;
    }
    bkgrnd_star_gfx = COMMON_load_sized_texture(kStarPath, float(star_size(kDepths)), float(star_size(1)), GL_REPEAT,
                                                COMMON_ANYWHERE);
    make_shown_images_resident();
    BKGRND_reset_stars();
}

void BKGRND_unload() {
    glDeleteTextures(BKGRND_IMAGES, bkgrnd_gfx);
    glDeleteTextures(1, &bkgrnd_star_gfx);
    for (GLuint &texture : bkgrnd_gfx)
        texture = 0;
    bkgrnd_star_gfx = 0;
}

void BKGRND_set_next(int next) {
    // Any value is taken round the six pictures; a negative one as well.
    bkgrnd_next_image = ((next % BKGRND_IMAGES) + BKGRND_IMAGES) % BKGRND_IMAGES;
    make_resident(bkgrnd_next_image);
}

void BKGRND_tick_galaxy() {
    bkgrnd_galaxy_scroll_amt += kScrollStep;
    if (bkgrnd_galaxy_scroll_amt > common_effective_display_width) {
        bkgrnd_galaxy_scroll_amt = 0;
        bkgrnd_prev_image = bkgrnd_curr_image;
        bkgrnd_curr_image = bkgrnd_next_image;
    }
}

void BKGRND_tick_stars() {
    const int width = int(common_effective_display_width);
    for (bkgrnd_star &star : bkgrnd_stars) {
        star.y += 1.0f / float(star.depth);
        if (star.y >= kStarFloor) {
            star.y = kStarRespawnY;
            star.x = std::rand() % width;
            star.depth = random_depth();
        }
    }
}

void BKGRND_tick() {
    BKGRND_tick_galaxy();
    BKGRND_tick_stars();
}

void BKGRND_reset_stars() {
    for (bkgrnd_star &star : bkgrnd_stars) {
        star.x = std::rand() % kScatterWidth;
        star.y = float(std::rand() % kScatterHeight);
        star.depth = random_depth();
    }
}

namespace {

void draw_galaxy_quads() {
    const float w = common_effective_display_width;
    const int side = int(w);
    COMMON_draw_sprite(bkgrnd_gfx[bkgrnd_curr_image], 0, bkgrnd_galaxy_scroll_amt - w, kGalaxyDepth, side, side);
    COMMON_draw_sprite(bkgrnd_gfx[bkgrnd_prev_image], 0, bkgrnd_galaxy_scroll_amt, kGalaxyDepth, side, side);
}

// The stars, but for those wholly inside the logical box (left, top)..(right, bottom).
void draw_stars_outside(float left, float top, float right, float bottom) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    for (const bkgrnd_star &star : bkgrnd_stars) {
        const int size = star_size(star.depth);
        const float x = float(star.x);
        if (x >= left && star.y >= top && x + float(size) <= right && star.y + float(size) <= bottom)
            continue;
        const GLubyte grey = GLubyte(star_grey(star.depth));
        glColor3ub(grey, grey, grey);
        COMMON_draw_sprite(bkgrnd_star_gfx, x, star.y, kStarDepth, size, size);
    }
    glDisable(GL_BLEND);
}

} // namespace

void BKGRND_draw_galaxy() {
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    draw_galaxy_quads();
}

void BKGRND_draw_stars() { draw_stars_outside(0, 0, 0, 0); }

void BKGRND_draw() {
    BKGRND_draw_galaxy();
    BKGRND_draw_stars();
}

void BKGRND_draw_around(const COMMON_pixel_box &hidden) {
    if (hidden.x0 >= hidden.x1 || hidden.y0 >= hidden.y1) {
        BKGRND_draw();
        return;
    }
    // The same two quads, kept by the scissor to the pixels above, below,
    // left and right of the hidden box: each pixel is the one a whole drawing
    // gives it.
    const COMMON_pixel_box strips[] = {
        {0, 0, COMMON_DISPLAY_W, hidden.y0},
        {0, hidden.y1, COMMON_DISPLAY_W, COMMON_DISPLAY_H},
        {0, hidden.y0, hidden.x0, hidden.y1},
        {hidden.x1, hidden.y0, COMMON_DISPLAY_W, hidden.y1},
    };
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    for (const COMMON_pixel_box &strip : strips) {
        if (strip.x0 >= strip.x1 || strip.y0 >= strip.y1)
            continue;
        COMMON_clip_to(strip);
        draw_galaxy_quads();
        COMMON_unclip();
    }
    float left = 0, top = 0, right = 0, bottom = 0;
    COMMON_logical_box(hidden, &left, &top, &right, &bottom);
    draw_stars_outside(left, top, right, bottom);
}
