// random.h -- the drawing toolkit's seeded randomness (same seed, same picture):
// a random source, a lattice hash, and value and gradient noise built on it.
#pragma once

#include <cstdint>

// Deterministic random numbers, the same on every machine. Each picture keeps the
// stream it was first drawn with: the board art and the star fields a 32-bit
// xorshift, the galaxies and the sand a 64-bit one.
class Rng {
  public:
    enum class Stream { Xorshift32, Xorshift64 };
    Rng(uint32_t seed, Stream stream);
    uint32_t next();
    // 0 <= u < 1 in steps of 2^-24 (exact in float and in double).
    float uniform() { return float(unit()); }
    // lo <= v < hi, computed in the type of its bounds.
    template <class T> T range(T lo, T hi) { return lo + (hi - lo) * T(unit()); }
    int below(int n) { return n <= 0 ? 0 : int(next() % uint32_t(n)); } // 0 <= v < n

  private:
    double unit() { return double(next() >> 8) / double(1u << 24); }
    Stream stream_;
    uint64_t state_;
};

// A well-mixed hash of a lattice point and a seed.
uint32_t paint_hash(uint32_t x, uint32_t y, uint32_t seed);

// Smooth value noise in 0..1; the lattice repeats every `period` cells in x and
// y when period > 0 (so a picture can tile).
double value_noise(double x, double y, uint32_t seed, int period = 0);

// Gradient noise that repeats every period_x cells along x and every period_y
// cells along y; values roughly in -1..1.
float periodic_noise(float x, float y, int period_x, int period_y, uint32_t seed);
// Sum of octaves of periodic_noise over a picture: u, v in 0..1 cover the
// picture once; base_cells lattice cells across it at the first octave.
// The result repeats with u and v (so the picture tiles). Roughly -1..1.
float periodic_fbm(float u, float v, int base_cells, int octaves, float gain, uint32_t seed);
