// textures.h -- textures for drawing tests: stand-ins of flat colours whose drawn
// shapes can be read back exactly, generated pictures loaded for a scope, the
// particle pictures and live-particle counts.
#pragma once

#include "harness.h"
#include "pixels.h"

#include "common.h"
#include "backgrounds.h"
#include "mouse_effects.h"
#include "particles.h"
#include "screenwipe.h"

#include <array>
#include <cstddef>
#include <vector>

// Puts a stand-in (a texture, a sound) in one of the game's variables for a
// scope, and the value it held back when the scope ends, however the test leaves.
template <typename T> class ScopedSwap {
  public:
    explicit ScopedSwap(T &slot) : slot_(slot), saved_(slot) {}
    ScopedSwap(T &slot, T stand_in) : slot_(slot), saved_(slot) { slot = stand_in; }
    ~ScopedSwap() { slot_ = saved_; }
    ScopedSwap(const ScopedSwap &) = delete;
    ScopedSwap &operator=(const ScopedSwap &) = delete;
    // The value the slot holds now is the one to put back (after a reload).
    void keep_current() { saved_ = slot_; }

  private:
    T &slot_;
    T saved_;
};
using TextureSwap = ScopedSwap<GLuint>;

// Stand-in textures made for a test and put in the game's texture variables:
// undo(), or the end of the object's life, deletes them and puts the real
// ones back, the last first. For fixtures: put in SetUp, undo in TearDown
// before the module unloads its own pictures.
class StandInTextures {
  public:
    StandInTextures() = default;
    ~StandInTextures() { undo(); }
    StandInTextures(const StandInTextures &) = delete;
    StandInTextures &operator=(const StandInTextures &) = delete;
    void put(GLuint &slot, GLuint stand_in) {
        entries_.push_back({&slot, slot, stand_in});
        slot = stand_in;
    }
    void undo() {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            glDeleteTextures(1, &it->stand_in);
            *it->slot = it->saved;
        }
        entries_.clear();
    }

  private:
    struct Entry {
        GLuint *slot;
        GLuint saved, stand_in;
    };
    std::vector<Entry> entries_;
};

// Pictures of the data tree loaded as the game loads them (COMMON_load_texture)
// for a test that draws them by hand, and deleted when the object ends:
//   const LoadedPictures art({"./gfx/mainmenu/logo.tga", "./gfx/background/star.tga"});
//   const auto &[logo, star] = art.textures();
template <std::size_t N> class LoadedPictures {
  public:
    explicit LoadedPictures(const char *const (&paths)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            textures_[i] = COMMON_load_texture(paths[i]);
    }
    ~LoadedPictures() { glDeleteTextures(GLsizei(N), textures_.data()); }
    LoadedPictures(const LoadedPictures &) = delete;
    LoadedPictures &operator=(const LoadedPictures &) = delete;
    const std::array<GLuint, N> &textures() const { return textures_; }

  private:
    std::array<GLuint, N> textures_{};
};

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

// A fixture for suites that play whole screens: the platform and the pictures
// every screen shares (the cursor and its rings, particles, the wipes, the
// galaxy), loaded once for the suite as the game loads them once for its run.
class ScreenArtTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        harness_start();
        MEFX_load();
        PARTICLE_load();
        PARTICLE_init();
        SCRNWIPE_load();
        BKGRND_load();
    }
    static void TearDownTestSuite() {
        SCRNWIPE_unload();
        PARTICLE_unload();
        MEFX_unload();
        BKGRND_unload();
    }
};
