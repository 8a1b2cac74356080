// particles.cpp -- confetti, hearts and sparks: three fixed pools of glowing
// sprites that live across game states.
#include "particles.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>

// ==== pools and images =======================================================

prtcl_particle prtcl_confetti_pool[PARTICLE_POOL_SIZE];
// Static storage starts zeroed, so every slot counts as free even before PARTICLE_init runs.
prtcl_particle prtcl_heart_pool[PARTICLE_POOL_SIZE];
prtcl_particle prtcl_spark_pool[PARTICLE_POOL_SIZE];
GLuint prtcl_heart_gfx[PARTICLE_IMAGES];
GLuint prtcl_spark_gfx[PARTICLE_IMAGES];
GLuint prtcl_confetti_gfx;

// ==== module-private state ===================================================

namespace {

// Added to the y speed each tick. y grows downwards, so confetti gains one unit a tick of falling
// speed every 40 ticks.
const double kConfettiGravity = 0.025;
// Factor on both speeds each tick: hearts and sparks are down to about half speed after 21 ticks.
const double kGlowDamping = 0.9675;
const int kConfettiFade = 4; // life lost a tick
const int kGlowFade = 2;
const int kHeartSize = 36, kSparkSize = 38;
const float kParticleDepth = 0.5f;

// Where each pool's next search begins: always a slot 0 .. 1023.
int confetti_index = 0;
int heart_index = 0;
int spark_index = 0;

// Holds for slots of 0 and up only, as % keeps the sign of a negative number. Slot 1023 + 1 wraps
// to 0.
int wrap(int slot) { return slot % PARTICLE_POOL_SIZE; }

// ---- where a glow shows ---------------------------------------------------------
// A glow adds its colour times itself (blend factors source colour and one),
// its colour being the picture's texel times the grey level of its life. A
// channel of 10/255 or less squares to under half a step and adds nothing, so
// a fading glow shows over an ever smaller part of its picture. That part is
// measured for every level when the pictures load, and a glow draws only it:
// the pixels it leaves out would have stayed as they were.
//
// A part drawn instead of the whole square samples the picture at points a
// rounding error apart, which can move a texel's share in the filter by a
// step. Where a glow's colour is brighter than half, that moves the light it
// adds by two steps; no brighter, by one at most. So only glows that faint
// draw their part, and the brighter ones their whole square, as before.

const int kLevels = 256;                 // the grey levels a life can give
const int kFaintestAdding = 10 * 255;    // texel x level at or below this adds nothing
const int kBrightestTrimmed = 127 * 255; // texel x level above this draws the whole square
const int kMostMeasuredTexels = 128 * 128;

// A part of a picture, in texture coordinates; empty where nothing shows.
struct GlowPart {
    float u0, v0, u1, v1;
    bool empty() const { return u0 >= u1; }
};
const GlowPart kWholePicture = {0, 0, 1, 1}, kNothing = {0, 0, 0, 0};

// The parts of each picture, and the texture they were measured on: a
// picture swapped in since is drawn whole.
struct GlowParts {
    GLuint measured;
    GlowPart at[kLevels];
};
GlowParts heart_parts[PARTICLE_IMAGES], spark_parts[PARTICLE_IMAGES];
unsigned char measured_texels[kMostMeasuredTexels * 3];

// The texture coordinates from the texel `first` to just past `last` of `n`,
// one texel wider each side (the linear filter reads a texel's neighbours);
// the whole side once a lit texel lies on the edge (a wrapped edge reads the
// other one).
void texel_span(int first, int last, int n, float &from, float &to) {
    if (first == 0 || last == n - 1) {
        from = 0;
        to = 1;
        return;
    }
    from = float(first - 1) / float(n);
    to = float(last + 2) / float(n);
}

// Measures the texture's parts; the whole picture at every level when it
// cannot be read, or when it kept its mipmaps (a smaller level's texels reach
// further than one texel round the part).
void measure_parts(GLuint texture, GlowParts &parts) {
    parts.measured = texture;
    for (GlowPart &part : parts.at)
        part = kWholePicture;
    GLint w = 0, h = 0, min_filter = 0;
    COMMON_bind_full_level(texture, &w, &h);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    const bool one_level = min_filter == GL_LINEAR || min_filter == GL_NEAREST;
    if (!texture || !one_level || w <= 0 || h <= 0 || w * h > kMostMeasuredTexels)
        return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, measured_texels);
    const int brightest_texel = *std::max_element(measured_texels, measured_texels + w * h * 3);
    for (int level = 0; level < kLevels; ++level) {
        if (brightest_texel * level > kBrightestTrimmed)
            continue;
        int x0 = w, y0 = h, x1 = -1, y1 = -1; // the texels that add light
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const unsigned char *t = measured_texels + (y * w + x) * 3;
                const int brightest = std::max(t[0], std::max(t[1], t[2]));
                if (brightest * level > kFaintestAdding) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
            }
        }
        GlowPart &part = parts.at[level];
        if (x1 < 0) {
            part = kNothing;
            continue;
        }
        texel_span(x0, x1, w, part.u0, part.u1);
        texel_span(y0, y1, h, part.v0, part.v1);
    }
}

// The caller checks that the particle is alive. Speed is damped before the move, so even the first
// step is shortened. An odd life ends at -1, which is why free means 0 or less, not exactly 0.
void move_glow(prtcl_particle &p) {
    p.life -= kGlowFade;
    p.xv = float(double(p.xv) * kGlowDamping);
    p.yv = float(double(p.yv) * kGlowDamping);
    p.x += p.xv;
    p.y += p.yv;
}

void draw_glow(const prtcl_particle &p, const GLuint *images, const GlowParts *parts, int size) {
    const GLubyte level = GLubyte(p.life & 0xff);
    const GLuint texture = images[p.image];
    const GlowPart part = parts[p.image].measured == texture ? parts[p.image].at[level] : kWholePicture;
    if (part.empty())
        return;
    glColor3ub(level, level, level);
    const float s = float(size);
    COMMON_draw_sprite_part(texture, p.x + s * part.u0, p.y + s * part.v0, p.x + s * part.u1, p.y + s * part.v1,
                            kParticleDepth, part.u0, part.v0, part.u1, part.v1);
}

} // namespace

// ==== operations =============================================================

void PARTICLE_load() {
    char path[256];
    for (int n = 1; n <= PARTICLE_IMAGES; ++n) {
        std::snprintf(path, sizeof path, "./gfx/particle/heart/%02d.tga", n);
        prtcl_heart_gfx[n - 1] = COMMON_load_sized_texture(path, kHeartSize, kHeartSize, GL_REPEAT, COMMON_ANYWHERE);
        measure_parts(prtcl_heart_gfx[n - 1], heart_parts[n - 1]);
        std::snprintf(path, sizeof path, "./gfx/particle/spark/%02d.tga", n);
        prtcl_spark_gfx[n - 1] = COMMON_load_sized_texture(path, kSparkSize, kSparkSize, GL_REPEAT, COMMON_ANYWHERE);
        measure_parts(prtcl_spark_gfx[n - 1], spark_parts[n - 1]);
    }
    prtcl_confetti_gfx = COMMON_load_texture("./gfx/particle/confetti.tga");
}

// Clearing life is enough to free a slot, because PARTICLE_spawn rewrites the other fields it
// needs. The search starts are left alone, since any slot is a valid place to begin.
void PARTICLE_init() {
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i) {
        prtcl_confetti_pool[i].life = 0;
        prtcl_heart_pool[i].life = 0;
        prtcl_spark_pool[i].life = 0;
    }
}

void PARTICLE_spawn(float x, float y, float xv, float yv, int kind, int life, int image) {
    prtcl_particle *pool = nullptr;
    int *start = nullptr;
    switch (kind) {
    case PARTICLE_CONFETTI:
        pool = prtcl_confetti_pool;
        start = &confetti_index;
        break;
    case PARTICLE_HEART:
        pool = prtcl_heart_pool;
        start = &heart_index;
        break;
    case PARTICLE_SPARK:
        pool = prtcl_spark_pool;
        start = &spark_index;
        break;
    default:
        // Returns before the null pool and start pointers could be used.
        COMMON_REPORT(0, "\033[31mcalled with invalid value %d :o( \033[0m", kind);
        return;
    }
    // Only six pictures per kind: anything else would draw from beyond them.
    if (image < 0 || image >= PARTICLE_IMAGES)
        image = 0;
    // The search wraps past the end of the pool: from start 1000 it examines slots 1000 to 1023
    // and then 0 to 39. Bounding it keeps a spawn cheap when the pool is crowded, at the price of
    // missing free slots further on.
    for (int n = 0; n < PARTICLE_SEARCH; ++n) {
        const int slot = wrap(*start + n);
        prtcl_particle &p = pool[slot];
        if (p.life > 0)
            continue;
        p.x = x;
        p.y = y;
        p.xv = xv;
        p.yv = yv;
        p.life = life;
        // Confetti has a single texture, so its image field is left untouched.
        if (kind != PARTICLE_CONFETTI)
            p.image = image;
        *start = wrap(slot + 1);
        return;
    }
    *start = wrap(*start + PARTICLE_SEARCH); // a crowded neighbourhood drops the particle
}

// Life alone decides how long a particle lasts: at 4 a tick, confetti spawned with 223 lives 56
// ticks; at 2 a tick, a heart with 255 lives 128.
void PARTICLE_tick() {
    for (int i = 0; i < PARTICLE_POOL_SIZE; ++i) {
        prtcl_particle &c = prtcl_confetti_pool[i];
        if (c.life > 0) {
            c.life -= kConfettiFade;
            // Speed changes before position, so gravity already acts on the first step.
            c.yv = float(double(c.yv) + kConfettiGravity);
            c.x += c.xv;
            c.y += c.yv;
        }
        if (prtcl_heart_pool[i].life > 0)
            move_glow(prtcl_heart_pool[i]);
        if (prtcl_spark_pool[i].life > 0)
            move_glow(prtcl_spark_pool[i]);
    }
}

void PARTICLE_draw() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    // Glows add light, so the order they are drawn in cannot be seen: drawn
    // picture by picture, each picture's glows go out in one batch.
    for (int image = 0; image < PARTICLE_IMAGES; ++image) {
        for (int i = 0; i < PARTICLE_POOL_SIZE; ++i) {
            if (prtcl_heart_pool[i].life > 0 && prtcl_heart_pool[i].image == image)
                draw_glow(prtcl_heart_pool[i], prtcl_heart_gfx, heart_parts, kHeartSize);
        }
        for (int i = 0; i < PARTICLE_POOL_SIZE; ++i) {
            if (prtcl_spark_pool[i].life > 0 && prtcl_spark_pool[i].image == image)
                draw_glow(prtcl_spark_pool[i], prtcl_spark_gfx, spark_parts, kSparkSize);
        }
    }
}

// OpenGL ignores texture name 0, so zeroing the handles makes a second unload harmless. The pools
// keep their particles.
void PARTICLE_unload() {
    for (int n = 0; n < PARTICLE_IMAGES; ++n) {
        glDeleteTextures(1, &prtcl_heart_gfx[n]);
        glDeleteTextures(1, &prtcl_spark_gfx[n]);
        prtcl_heart_gfx[n] = prtcl_spark_gfx[n] = 0;
    }
    glDeleteTextures(1, &prtcl_confetti_gfx);
    prtcl_confetti_gfx = 0;
}
