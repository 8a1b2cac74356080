// particles.h -- confetti, hearts and sparks: three fixed pools of glowing
// sprites that live across game states.
#pragma once

#include "common.h"

#include <cstdlib>

enum {
    PARTICLE_CONFETTI = 1,
    PARTICLE_HEART = 2,
    PARTICLE_SPARK = 3,
};

enum {
    PARTICLE_POOL_SIZE = 1024,
    PARTICLE_IMAGES = 6,
    PARTICLE_SEARCH = 64, // slots a spawn examines before it drops the particle
};

// Bursts draw each speed as a whole step from -13 to 13 (one rand() a step),
// times a speed a step of their own.
enum { PARTICLE_SPEED_STEPS = 27, PARTICLE_SPEED_STEP_MIDDLE = 13 };
inline int PARTICLE_random_speed_step() { return std::rand() % PARTICLE_SPEED_STEPS - PARTICLE_SPEED_STEP_MIDDLE; }

struct prtcl_particle {
    float x, y;   // top-left corner
    float xv, yv; // units a tick
    int life;     // free at 0 or less; also the grey level of hearts and sparks
    int image;    // 0 .. 5
};

extern prtcl_particle prtcl_confetti_pool[PARTICLE_POOL_SIZE];
extern prtcl_particle prtcl_heart_pool[PARTICLE_POOL_SIZE];
extern prtcl_particle prtcl_spark_pool[PARTICLE_POOL_SIZE];
extern GLuint prtcl_heart_gfx[PARTICLE_IMAGES];
extern GLuint prtcl_spark_gfx[PARTICLE_IMAGES];
extern GLuint prtcl_confetti_gfx;

void PARTICLE_load();
void PARTICLE_init();
// Places one particle of the kind in the first free slot among the 64 after
// the pool's search start; when all 64 are alive the particle is dropped.
void PARTICLE_spawn(float x, float y, float xv, float yv, int kind, int life, int image);
void PARTICLE_tick();
void PARTICLE_draw();
void PARTICLE_unload();
