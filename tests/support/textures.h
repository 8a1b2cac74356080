// textures.h -- stand-in textures for drawing tests: flat colours whose drawn
// shapes can be read back exactly; the particle pictures and live-particle counts.
#pragma once

#include "harness.h"
#include "pixels.h"

#include "common.h"
#include "particles.h"

#include <cstddef>

// A one-pixel texture of one colour, made straight in OpenGL.
GLuint solid_texture(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255);

// A texture of one flat colour, written as a TGA and loaded like game data.
GLuint solid_texture_loaded(Rgb colour);

// How many particles of a pool are alive.
template <std::size_t N> int live_particles(const prtcl_particle (&pool)[N]) {
    int n = 0;
    for (const prtcl_particle &p : pool)
        n += p.life > 0;
    return n;
}

// A fixture for suites that draw particles: the platform and the particle
// pictures are loaded once for the suite.
class ParticleArtTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        harness_start();
        PARTICLE_load();
    }
    static void TearDownTestSuite() { PARTICLE_unload(); }
};
