// particles.cpp -- confetti, hearts and sparks: three fixed pools of glowing
// sprites that live across game states.
#include "particles.h"

#include <GL/gl.h>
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

// The caller checks that the particle is alive. Speed is damped before the move, so even the first
// step is shortened. An odd life ends at -1, which is why free means 0 or less, not exactly 0.
void move_glow(prtcl_particle &p) {
    p.life -= kGlowFade;
    p.xv = float(double(p.xv) * kGlowDamping);
    p.yv = float(double(p.yv) * kGlowDamping);
    p.x += p.xv;
    p.y += p.yv;
}

void draw_glow(const prtcl_particle &p, const GLuint *images, int size) {
    // Life doubles as brightness, so a glow fades out as it ages. Only the low byte counts: 255 is
    // brightest, and 256 would wrap round to black, so spawned lives should stay within 255.
    const GLubyte level = GLubyte(p.life & 0xff);
    glColor3ub(level, level, level);
    COMMON_draw_sprite(images[p.image], p.x, p.y, kParticleDepth, size, size);
}

} // namespace

// ==== operations =============================================================

void PARTICLE_load() {
    char path[256];
    for (int n = 1; n <= PARTICLE_IMAGES; ++n) {
        // File numbers start at 01 and array slots at 0, hence n - 1 below.
        std::snprintf(path, sizeof path, "./gfx/particle/heart/%02d.tga", n);
        prtcl_heart_gfx[n - 1] = COMMON_load_sized_texture(path, kHeartSize, kHeartSize, GL_REPEAT, COMMON_ANYWHERE);
        std::snprintf(path, sizeof path, "./gfx/particle/spark/%02d.tga", n);
        prtcl_spark_gfx[n - 1] = COMMON_load_sized_texture(path, kSparkSize, kSparkSize, GL_REPEAT, COMMON_ANYWHERE);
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

// Draws hearts and sparks only, not confetti. Blending is left on with this additive function when
// it returns.
void PARTICLE_draw() {
    glEnable(GL_BLEND);
    // The source is multiplied by itself and added to the screen, so black texels add nothing and
    // a glow at half brightness adds about a quarter of its light.
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    // Glows add light, so the order they are drawn in cannot be seen: drawn
    // picture by picture, each picture's glows go out in one batch.
    for (int image = 0; image < PARTICLE_IMAGES; ++image) {
        for (int i = 0; i < PARTICLE_POOL_SIZE; ++i) {
            if (prtcl_heart_pool[i].life > 0 && prtcl_heart_pool[i].image == image)
                draw_glow(prtcl_heart_pool[i], prtcl_heart_gfx, kHeartSize);
        }
        for (int i = 0; i < PARTICLE_POOL_SIZE; ++i) {
            if (prtcl_spark_pool[i].life > 0 && prtcl_spark_pool[i].image == image)
                draw_glow(prtcl_spark_pool[i], prtcl_spark_gfx, kSparkSize);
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
