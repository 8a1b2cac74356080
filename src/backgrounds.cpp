// backgrounds.cpp -- the scrolling galaxy and the falling stars behind the menu
// and the rounds.
#include "backgrounds.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

GLuint bkgrnd_gfx[BKGRND_IMAGES];
GLuint bkgrnd_star_gfx = 0;
int bkgrnd_curr_image = 0, bkgrnd_prev_image = 0, bkgrnd_next_image = 0;
float bkgrnd_galaxy_scroll_amt = 0;
bkgrnd_star bkgrnd_stars[BKGRND_STARS];
long bkgrnd_galaxy_fills = 0;

// ==== module-private state ===================================================

namespace {

const char kGalaxyPathFormat[] = "./gfx/background/bgscroll%d.tga";
const char kStarPath[] = "./gfx/background/star.tga";

constexpr float kScrollStep = 0.25f; // units a tick
const float kStarFloor = 600.0f;     // a star this low respawns
const float kStarRespawnY = -23.0f;  // wholly above the screen
const int kScatterWidth = 800;       // the first scatter covers this much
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

// The galaxy's rings (with the drawing, below).
void allow_rings();
void drop_rings();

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
    allow_rings();
    BKGRND_reset_stars();
}

void BKGRND_unload() {
    drop_rings();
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

// The two pictures, moved down by lower whole pixels (0: where they are).
void draw_galaxy_quads(int lower = 0) {
    const float w = common_effective_display_width, y = bkgrnd_galaxy_scroll_amt + float(lower);
    const int side = int(w);
    COMMON_draw_sprite(bkgrnd_gfx[bkgrnd_curr_image], 0, y - w, kGalaxyDepth, side, side);
    COMMON_draw_sprite(bkgrnd_gfx[bkgrnd_prev_image], 0, y, kGalaxyDepth, side, side);
}

void draw_galaxy_quads_in(const COMMON_pixel_box &box, int lower = 0) {
    COMMON_clip_to(box);
    draw_galaxy_quads(lower);
    COMMON_unclip();
}

// ---- the galaxy's rings ---------------------------------------------------------
// The galaxy only ever moves down, a quarter pixel a tick (the logical screen
// is as high as the display), so its pixels come back in four phases: at an
// offset of n + k/4 pixels the screen shows what it showed at k/4, moved down
// n whole rows. Each phase keeps a part of the galaxy's screen as a ring of
// rows, with a stock of the rows above it that come in next: the whole
// screen behind the menu; in a round, only the strips left and right of the
// board (the narrow strips above and below it are drawn as they are, and
// what passes under the board is never needed again). When its stock runs
// out, a frame draws the galaxy moved to put the missing rows in its top rows
// and copies them into the ring; every frame puts the part back from the
// ring (common/frame_copies.h): the same pixels, at the cost of a copy of
// memory where the driver has the framebuffer blit. Copying from the frame
// makes the renderer finish what it was given so far, so a phase does it
// only once every kRowsAhead rows.

constexpr int kPhases = int(1.0f / kScrollStep); // ticks a pixel
const int kRowsAhead = 32;                       // a stock of rows above the part

// The part of the screen the rings keep: the rows top..bottom - 1 of the
// columns left of cut_left and right of cut_right, side by side in the ring.
struct RingPart {
    int cut_left = 0, cut_right = 0, top = 0, bottom = 0;
    int width() const { return cut_left + COMMON_DISPLAY_W - cut_right; }
    int rows() const { return bottom - top + kRowsAhead; } // the ring's height
    bool operator==(const RingPart &o) const {
        return cut_left == o.cut_left && cut_right == o.cut_right && top == o.top && bottom == o.bottom;
    }
};

// The part kept for a frame whose box hidden is covered (none: the menu).
RingPart part_around(const COMMON_pixel_box &hidden) {
    if (hidden.x0 >= hidden.x1 || hidden.y0 >= hidden.y1)
        return RingPart{COMMON_DISPLAY_W, COMMON_DISPLAY_W, 0, COMMON_DISPLAY_H};
    return RingPart{hidden.x0, hidden.x1, hidden.y0, hidden.y1};
}

struct GalaxyRing {
    GLuint texture = 0;
    int valid = 0;
    GLuint curr = 0, prev = 0; // the pictures it shows
    float width = 0;           // the logical width it was drawn at
    int offset = 0;            // the whole pixels of the scroll its rows are up to date with
    int stock = 0;             // rows above the part it holds
    int turn = 0;              // rows the ring is turned by (see keep_through_hand_over)
};

GalaxyRing rings[kPhases];
RingPart ring_part;     // the part the rings' textures are made for
RingPart last_wanted;   // the part the last frame drawn wanted
int rings_possible = 0; // the driver makes textures of any size

// The rings have textures (made for ring_part).
bool rings_made() { return rings[0].texture != 0; }

// The ring's row for the frame's row gl_row (counted from the bottom, as
// OpenGL does; rows above the part go on past its top).
int ring_row(int gl_row, const GalaxyRing &ring) {
    const int r = (gl_row + ring.offset + ring.turn) % ring_part.rows();
    return r < 0 ? r + ring_part.rows() : r;
}

// At a hand-over the picture coming in becomes the one going out, its
// height further down: a ring that shows only that picture (its part lies
// above the picture going out) keeps its rows, turned by that height.
void keep_through_hand_over(GalaxyRing &ring, int offset, GLuint curr, GLuint prev) {
    if (!ring.valid || offset >= ring.offset || ring.offset < ring_part.bottom || ring.curr != prev ||
        ring.width != common_effective_display_width)
        return;
    const int side = int(common_effective_display_width);
    ring.offset -= side;
    ring.turn = (ring.turn + side) % ring_part.rows();
    ring.curr = curr;
    ring.prev = prev;
}

// Calls run_at(gl_row, at, run) for each run of the frame's rows gl_row ..
// gl_row + count - 1 (counted from the bottom, as OpenGL does; drawn lower
// rows down) that lies unbroken in the ring, from its row at on, where the
// rows wrap round the ring's end.
template <typename RunAt> void for_each_run(const GalaxyRing &ring, int gl_row, int count, int lower, RunAt run_at) {
    while (count > 0) {
        const int at = ring_row(gl_row + lower, ring);
        const int run = std::min(count, ring_part.rows() - at);
        run_at(gl_row, at, run);
        gl_row += run;
        count -= run;
    }
}

// The ring's texture holds its rows top down, as the frame does: ring row at
// (counted bottom up, as ring_row gives it) is the texture's row
// rows - 1 - at from the top, and a run of rows keeps its order.
int texture_row(int at, int run) { return ring_part.rows() - at - run; }

// The frame's rows gl_row .. gl_row + run - 1 (counted bottom up), columns x0 .. x1 - 1.
COMMON_pixel_box frame_rows(int x0, int x1, int gl_row, int run) {
    return COMMON_pixel_box{x0, COMMON_DISPLAY_H - gl_row - run, x1, COMMON_DISPLAY_H - gl_row};
}

// Copies the frame's rows gl_row .. gl_row + count - 1 of the part's columns,
// drawn lower rows down, into the ring.
void copy_into_ring(const GalaxyRing &ring, int gl_row, int count, int lower) {
    const int rows = ring_part.rows();
    for_each_run(ring, gl_row, count, lower, [&ring, rows](int from, int at, int run) {
        const int y = texture_row(at, run);
        if (ring_part.cut_left > 0)
            COMMON_copy_from_frame(ring.texture, rows, frame_rows(0, ring_part.cut_left, from, run), 0, y);
        if (ring_part.cut_right < COMMON_DISPLAY_W)
            COMMON_copy_from_frame(ring.texture, rows, frame_rows(ring_part.cut_right, COMMON_DISPLAY_W, from, run),
                                   ring_part.cut_left, y);
    });
}

// Draws the pixels of box (within the part, on one side of its cut) from the ring.
void draw_from_ring(const GalaxyRing &ring, const COMMON_pixel_box &box) {
    const int column = box.x0 < ring_part.cut_left ? box.x0 : box.x0 - ring_part.cut_right + ring_part.cut_left;
    for_each_run(ring, COMMON_DISPLAY_H - box.y1, box.y1 - box.y0, 0, [&](int from, int at, int run) {
        COMMON_copy_to_frame(ring.texture, ring_part.width(), ring_part.rows(), column, texture_row(at, run),
                             frame_rows(box.x0, box.x1, from, run));
    });
}

// Makes the ring anew from the whole galaxy, drawn where it is.
void fill_ring(GalaxyRing &ring, int offset, GLuint curr, GLuint prev) {
    draw_galaxy_quads();
    ring.valid = 1;
    ring.curr = curr;
    ring.prev = prev;
    ring.width = common_effective_display_width;
    ring.offset = offset;
    ring.stock = 0;
    copy_into_ring(ring, COMMON_DISPLAY_H - ring_part.bottom, ring_part.bottom - ring_part.top, 0);
    ++bkgrnd_galaxy_fills;
}

// Brings the ring from its offset down to offset: the rows that came in are
// taken from its stock, and when that runs out, the missing rows and a new
// stock are drawn in the frame's top rows and copied. The stock stops a row
// short of the top of the picture coming in: above it lies the next picture,
// not drawn yet.
void bring_down(GalaxyRing &ring, int offset) {
    const int missing = offset - ring.offset - ring.stock; // rows of the part not in the ring
    ring.offset = offset;
    if (missing <= 0) {
        ring.stock = -missing;
        return;
    }
    const int below_picture_top = int(common_effective_display_width) - offset - 1 + ring_part.top;
    const int stock = std::max(0, std::min(kRowsAhead, below_picture_top));
    const int rows = stock + missing;
    const int lower = stock - ring_part.top; // puts the first row wanted in the frame's top row
    draw_galaxy_quads_in(COMMON_pixel_box{0, 0, COMMON_DISPLAY_W, rows}, lower);
    copy_into_ring(ring, COMMON_DISPLAY_H - rows, rows, lower);
    ring.stock = stock;
}

// The ring of the scroll's phase, brought up to date with this frame's
// scroll; nullptr when the galaxy is to be drawn as it is (an offset between
// phases). Where the ring must be made anew the whole galaxy is drawn, and
// *drawn_whole says so.
const GalaxyRing *ring_for_this_frame(int *drawn_whole) {
    *drawn_whole = 0;
    const float scroll = bkgrnd_galaxy_scroll_amt;
    const int offset = int(std::floor(scroll));
    const float phase = (scroll - float(offset)) * kPhases;
    if (phase != std::floor(phase))
        return nullptr;
    GalaxyRing &ring = rings[int(phase)];
    const GLuint curr = bkgrnd_gfx[bkgrnd_curr_image], prev = bkgrnd_gfx[bkgrnd_prev_image];
    keep_through_hand_over(ring, offset, curr, prev);
    const int came_in = offset - ring.offset;
    const bool same = ring.valid && ring.curr == curr && ring.prev == prev &&
                      ring.width == common_effective_display_width && came_in >= 0 &&
                      came_in + kRowsAhead <= std::min(int(COMMON_DISPLAY_H), ring_part.bottom - ring_part.top);
    if (same) {
        bring_down(ring, offset);
    } else {
        fill_ring(ring, offset, curr, prev);
        *drawn_whole = 1;
    }
    return &ring;
}

void allow_rings() { rings_possible = COMMON_textures_of_any_size(); }

void drop_rings() {
    for (GalaxyRing &ring : rings) {
        if (ring.texture)
            glDeleteTextures(1, &ring.texture);
        ring = GalaxyRing();
    }
}

// Gives the rings textures for part, their rows to be made anew.
void make_rings_for(const RingPart &part) {
    drop_rings();
    ring_part = part;
    for (GalaxyRing &ring : rings)
        ring.texture = COMMON_make_copy_texture(part.width(), part.rows());
}

// Draws the galaxy over the boxes (pixel boxes, none empty), hidden being
// covered: from the rings where they keep a box, their textures made for the
// part once a second frame in a row wants it (not while the board slides in).
void draw_galaxy_around(const COMMON_pixel_box &hidden, const COMMON_pixel_box *boxes, int count) {
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    const RingPart wanted = part_around(hidden);
    const bool settled = wanted == last_wanted;
    last_wanted = wanted;
    if (rings_possible && settled && !(rings_made() && wanted == ring_part))
        make_rings_for(wanted);
    int drawn_whole = 0;
    const GalaxyRing *ring = rings_made() && wanted == ring_part ? ring_for_this_frame(&drawn_whole) : nullptr;
    if (drawn_whole)
        return;
    for (int i = 0; i < count; ++i) {
        const COMMON_pixel_box &box = boxes[i];
        const bool kept = box.y0 >= ring_part.top && box.y1 <= ring_part.bottom &&
                          (box.x1 <= ring_part.cut_left || box.x0 >= ring_part.cut_right);
        if (ring && kept)
            draw_from_ring(*ring, box);
        else
            draw_galaxy_quads_in(box);
    }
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

const COMMON_pixel_box kWholeScreen = {0, 0, COMMON_DISPLAY_W, COMMON_DISPLAY_H};

} // namespace

void BKGRND_forget_copies() {
    for (GalaxyRing &ring : rings)
        ring.valid = 0;
}

void BKGRND_drop_copies() { drop_rings(); }

void BKGRND_draw_galaxy() { draw_galaxy_around(COMMON_pixel_box{0, 0, 0, 0}, &kWholeScreen, 1); }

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
    // The pixels above, below, left and right of the hidden box: each is the
    // one a whole drawing gives it.
    const COMMON_pixel_box strips[] = {
        {0, 0, COMMON_DISPLAY_W, hidden.y0},
        {0, hidden.y1, COMMON_DISPLAY_W, COMMON_DISPLAY_H},
        {0, hidden.y0, hidden.x0, hidden.y1},
        {hidden.x1, hidden.y0, COMMON_DISPLAY_W, hidden.y1},
    };
    COMMON_pixel_box shown[4];
    int count = 0;
    for (const COMMON_pixel_box &strip : strips)
        if (strip.x0 < strip.x1 && strip.y0 < strip.y1)
            shown[count++] = strip;
    draw_galaxy_around(hidden, shown, count);
    float left = 0, top = 0, right = 0, bottom = 0;
    COMMON_logical_box(hidden, &left, &top, &right, &bottom);
    draw_stars_outside(left, top, right, bottom);
}
