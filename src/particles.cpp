// particles.cpp -- confetti, hearts and sparks: three fixed pools of glowing
// sprites that live across game states.
// (Placeholder until this module is built: state and no-op operations.)
#include "particles.h"

prtcl_particle prtcl_confetti_pool[PARTICLE_POOL_SIZE];
prtcl_particle prtcl_heart_pool[PARTICLE_POOL_SIZE];
prtcl_particle prtcl_spark_pool[PARTICLE_POOL_SIZE];
GLuint prtcl_heart_gfx[PARTICLE_IMAGES];
GLuint prtcl_spark_gfx[PARTICLE_IMAGES];
GLuint prtcl_confetti_gfx;

void PARTICLE_load() {}
void PARTICLE_init() {}
void PARTICLE_spawn(float, float, float, float, int, int, int) {}
void PARTICLE_tick() {}
void PARTICLE_draw() {}
void PARTICLE_unload() {}
