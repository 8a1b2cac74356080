// mouse_effects.cpp -- the game's own cursor, its rainbow trail and the shock
// rings where the player clicks.
#include "mouse_effects.h"

#include <GL/gl.h>

// Keeps a short history of pointer positions and a pool of expanding rings, and draws both with
// the cursor image on top. MEFX_tick moves the state on one step: it records the pointer, grows
// and fades the rings and lets a squeezed cursor swell back. MEFX_draw renders that state and
// changes only the trail's hue. Both arrays are circular, each with an index naming the slot to be
// written next. The textures must be loaded before drawing.
mefx_point mefx_trail_points[MEFX_TRAIL_POINTS];
int mefx_curr_point = 0;
mefx_shockring mefx_shockring_pool[MEFX_SHOCKRINGS];
int mefx_curr_shockring = 0;
int mefx_cursor_size = MEFX_CURSOR_SIZE;
int mefx_hold_trail = 0;
GLuint mefx_cursor_gfx = 0, mefx_shocrking_gfx = 0;

// ==== module-private state ===================================================

namespace {

const char kCursorPath[] = "./gfx/mouse/cursor.tga";
const char kShockringPath[] = "./gfx/mouse/shockring.pcx";

const float kRingAliveAbove = 0.0001f;
const float kRingStartIntensity = 1.0125f;
const float kRingStartRadius = 0.1f;
const double kRingGrowth = 1.15; // units of radius a tick
// From 1.0125, about 406 ticks of this factor bring a ring down to the 0.0001 cutoff, by which
// time its radius is near 467 units.
const double kRingFade = 0.9775; // intensity factor a tick
const int kCursorHotSpot = 4;    // units in from the image's top-left corner
const int kTrailHueStep = 3;     // degrees a frame
const int kDegrees = 360;
const float kTrailFadeSaturation = 0.8f;

int trail_hue = 0; // kept below 360: the hue is taken mod 360 anyway

// Fading by a factor only creeps towards zero, so the cutoff is what ends a ring; a zeroed slot
// also counts as free.
bool ring_alive(const mefx_shockring &ring) { return ring.intensity > kRingAliveAbove; }

void draw_trail() {
    GLfloat vertices[MEFX_TRAIL_POINTS * 3];
    GLfloat colours[MEFX_TRAIL_POINTS * 4];
    for (int k = 0; k < MEFX_TRAIL_POINTS; ++k) {
        // mefx_curr_point is the next slot to overwrite, hence the oldest point, so k runs from
        // oldest to newest across the wrap.
        const mefx_point &p = mefx_trail_points[(mefx_curr_point + k) % MEFX_TRAIL_POINTS];
        vertices[k * 3 + 0] = p.x;
        vertices[k * 3 + 1] = p.y;
        vertices[k * 3 + 2] = 0;
        const float age = float(k) / MEFX_TRAIL_POINTS; // 0 oldest .. nearly 1 newest
        int r = 0, g = 0, b = 0;
        // Age doubles as brightness: the oldest point is black, which adds nothing under the
        // additive blend, while the newest (63/64) is bright and pale, with saturation near 0.21.
        hsv_to_rgb(float((k + trail_hue) % kDegrees), 1.0f - kTrailFadeSaturation * age, age, &r, &g, &b);
        colours[k * 4 + 0] = float(r) / 255.0f;
        colours[k * 4 + 1] = float(g) / 255.0f;
        colours[k * 4 + 2] = float(b) / 255.0f;
        colours[k * 4 + 3] = 1.0f;
    }
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    // Both arrays are locals, which works because glDrawArrays reads them before this function
    // returns.
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glColorPointer(4, GL_FLOAT, 0, colours);
    glDrawArrays(GL_LINE_STRIP, 0, MEFX_TRAIL_POINTS);
}

// A textured square at z = 0 (or the given depth) drawn as a triangle fan.
void draw_square(float left, float top, float side, float z) {
    const GLfloat uv[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const GLfloat vertices[] = {left, top, z, left + side, top, z, left + side, top + side, z, left, top + side, z};
    COMMON_draw_quad(vertices, uv);
}

void draw_rings() {
    // With the trail's colour array still enabled, glColor4f would not set the rings' brightness.
    // Blending stays as draw_trail left it, so rings add light too.
    glDisableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    COMMON_bind_texture(mefx_shocrking_gfx);
    for (const mefx_shockring &ring : mefx_shockring_pool) {
        if (!ring_alive(ring))
            continue;
        glColor4f(ring.intensity, ring.intensity, ring.intensity, 1.0f);
        draw_square(ring.x - ring.radius, ring.y - ring.radius, 2.0f * ring.radius, 0);
    }
}

void draw_cursor() {
    // Adding the size before subtracting 1 avoids a negative index: when the next slot is 0, the
    // newest is 63.
    const int newest = (mefx_curr_point + MEFX_TRAIL_POINTS - 1) % MEFX_TRAIL_POINTS;
    const mefx_point &p = mefx_trail_points[newest];
    COMMON_bind_texture(mefx_cursor_gfx);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    draw_square(p.x - kCursorHotSpot, p.y - kCursorHotSpot, float(mefx_cursor_size), -1);
}

} // namespace

// ==== public operations ======================================================

void MEFX_load() {
    if (!exists(kCursorPath))
        COMMON_REPORT(-1, "Missing asset: %s", kCursorPath);
    mefx_cursor_gfx = COMMON_load_clamped_texture(kCursorPath, GL_CLAMP);
    if (!exists(kShockringPath))
        COMMON_REPORT(-1, "Missing asset: %s", kShockringPath);
    mefx_shocrking_gfx = COMMON_load_clamped_texture(kShockringPath, GL_CLAMP);
}

void MEFX_unload() {
    glDeleteTextures(1, &mefx_cursor_gfx);
    glDeleteTextures(1, &mefx_shocrking_gfx);
    mefx_cursor_gfx = mefx_shocrking_gfx = 0;
}

// Filling every slot with one position collapses the trail to a point, so no streak runs from the
// old place; the write indices can stay where they are.
void MEFX_reset(float x, float y) {
    for (mefx_point &p : mefx_trail_points)
        p = {x, y};
    for (mefx_shockring &ring : mefx_shockring_pool)
        ring.intensity = 0;
}

void MEFX_spawn_shockring(float x, float y) {
    // Slots are reused in turn, so a 129th ring replaces the oldest even if it is still visible.
    mefx_shockring_pool[mefx_curr_shockring] = {x, y, kRingStartIntensity, kRingStartRadius};
    mefx_cursor_size = MEFX_CURSOR_SQUEEZED;
    mefx_curr_shockring = (mefx_curr_shockring + 1) % MEFX_SHOCKRINGS;
}

void MEFX_tick(float x, float y) {
    // A click's squeeze from 25 to 32 takes seven ticks to undo.
    if (mefx_cursor_size < MEFX_CURSOR_SIZE)
        ++mefx_cursor_size;
    for (mefx_shockring &ring : mefx_shockring_pool) {
        if (!ring_alive(ring))
            continue;
        ring.radius = float(ring.radius + kRingGrowth);
        ring.intensity = float(ring.intensity * kRingFade);
    }
    mefx_trail_points[mefx_curr_point] = {x, y};
    mefx_curr_point = (mefx_curr_point + 1) % MEFX_TRAIL_POINTS;
}

void MEFX_draw() {
    // The hue advances per drawn frame, not per tick, and comes full circle after 120 draws.
    if (!mefx_hold_trail)
        trail_hue = (trail_hue + kTrailHueStep) % kDegrees;
    // The order matters: each step relies on GL state set by the one before, and the cursor must
    // land on top.
    draw_trail();
    draw_rings();
    draw_cursor();
    glDisable(GL_BLEND);
}
