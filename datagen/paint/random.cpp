// random.cpp -- the random source, the lattice hash and the two noises of the
// drawing toolkit.
#include "paint/random.h"

#include <cmath>

namespace {
constexpr uint32_t kXorshift32Zero = 0x9e3779b9u; // a zero seed would stay zero
constexpr uint64_t kXorshift64Mix = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kXorshift64Spread = 0xBF58476D1CE4E5B9ull;
constexpr int kXorshift64Warmup = 4;
} // namespace

Rng::Rng(uint32_t seed, Stream stream) : stream_(stream) {
    if (stream_ == Stream::Xorshift32) {
        state_ = seed ? seed : kXorshift32Zero;
        return;
    }
    // The multiplication spreads a small seed over the upper bits; the xor gives seed 0 a non-zero
    // state, kXorshift64Mix itself.
    state_ = kXorshift64Mix ^ (uint64_t(seed) * kXorshift64Spread);
    // Shifts and xors turn zero into zero, so from a zero state next() would return 0 for ever.
    if (state_ == 0)
        state_ = 1;
    // The discarded draws belong to the sequence: another count would change every number this
    // stream hands out.
    for (int i = 0; i < kXorshift64Warmup; ++i)
        next();
}

uint32_t Rng::next() {
    if (stream_ == Stream::Xorshift32) {
        uint32_t s = uint32_t(state_);
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        state_ = s;
        return s;
    }
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return uint32_t(state_ >> 32);
}

uint32_t paint_hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

namespace {
// i folded into 0..period-1 (negative i too); any i when period is 0.
int wrap(int i, int period) {
    if (period <= 0)
        return i;
    // The remainder takes the sign of i: -1 % 8 is -1, which the next line turns into 7.
    const int m = i % period;
    return m < 0 ? m + period : m;
}

uint32_t lattice_hash(int ix, int iy, int period_x, int period_y, uint32_t seed) {
    return paint_hash(uint32_t(wrap(ix, period_x)), uint32_t(wrap(iy, period_y)), seed);
}
} // namespace

double value_noise(double x, double y, uint32_t seed, int period) {
    // floor rather than a cast: x = -0.25 gives cell -1 and tx 0.75, where a cast would give cell
    // 0 and a negative tx.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = x - fx, ty = y - fy;
    // This curve is flat at 0 and 1, so neighbouring cells meet without a crease.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    constexpr uint32_t kValueBits = 0xffffff;
    auto lattice = [&](int lx, int ly) {
        return (lattice_hash(lx, ly, period, period, seed) & kValueBits) / double(kValueBits);
    };
    const double a = lattice(ix, iy), b = lattice(ix + 1, iy);
    const double c = lattice(ix, iy + 1), d = lattice(ix + 1, iy + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

namespace {
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float corner(int ix, int iy, float dx, float dy, int period_x, int period_y, uint32_t seed) {
    static const float kDirs[16][2] = {
        {1.0f, 0.0f},  {0.92388f, 0.38268f},   {0.70711f, 0.70711f},   {0.38268f, 0.92388f},
        {0.0f, 1.0f},  {-0.38268f, 0.92388f},  {-0.70711f, 0.70711f},  {-0.92388f, 0.38268f},
        {-1.0f, 0.0f}, {-0.92388f, -0.38268f}, {-0.70711f, -0.70711f}, {-0.38268f, -0.92388f},
        {0.0f, -1.0f}, {0.38268f, -0.92388f},  {0.70711f, -0.70711f},  {0.92388f, -0.38268f},
    };
    const uint32_t h = lattice_hash(ix, iy, period_x, period_y, seed) & 15u;
    // The dot product of the corner's direction and the offset from it is 0 at the corner itself,
    // so the noise is 0 at lattice points.
    return kDirs[h][0] * dx + kDirs[h][1] * dy;
}
} // namespace

float periodic_noise(float x, float y, int period_x, int period_y, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float dx = x - fx, dy = y - fy;
    const float n00 = corner(ix, iy, dx, dy, period_x, period_y, seed);
    const float n10 = corner(ix + 1, iy, dx - 1.0f, dy, period_x, period_y, seed);
    const float n01 = corner(ix, iy + 1, dx, dy - 1.0f, period_x, period_y, seed);
    const float n11 = corner(ix + 1, iy + 1, dx - 1.0f, dy - 1.0f, period_x, period_y, seed);
    const float u = fade(dx), v = fade(dy);
    const float top = n00 + (n10 - n00) * u;
    const float bottom = n01 + (n11 - n01) * u;
    // At a cell's centre each offset is 0.7071 long, so four directions that point along their
    // offsets blend to 0.7071; the root of 2 lifts that to about 1.
    return (top + (bottom - top) * v) * 1.41421356f;
}

float periodic_fbm(float u, float v, int base_cells, int octaves, float gain, uint32_t seed) {
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    int cells = base_cells;
    for (int k = 0; k < octaves; ++k) {
        // cells is both the scale and the period, so each octave wraps exactly at u = 1. The seed
        // step gives the octaves different lattices.
        sum += amplitude * periodic_noise(u * float(cells), v * float(cells), cells, cells, seed + uint32_t(k) * 1013u);
        total += amplitude;
        amplitude *= gain;
        cells *= 2;
    }
    // Dividing by the summed amplitudes, 1.75 for three octaves at gain 0.5, keeps the range
    // independent of gain. octaves must be at least 1, or this is 0 / 0.
    return sum / total;
}
