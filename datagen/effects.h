// effects.h -- light and paint helpers for the particle, round and front-end art:
// premultiplied float layers with blur and compositing, glowing display text,
// noise that repeats across the picture, and a small deterministic random source.
#pragma once

#include "fonts.h"
#include "image.h"

#include <cairo.h>
#include <cstdint>
#include <vector>

// Everything lives in fx so it never meets the board art's helpers of the same name.
namespace fx {

struct Rgbf {
    float r, g, b;
};

Rgbf mix(Rgbf a, Rgbf b, float t);
Rgbf scaled(Rgbf c, float k);
// Sets Cairo's source colour from a float colour.
void set_rgba(cairo_t *cr, Rgbf c, double alpha = 1.0);

// The six gem colours (the board's own hues), indexed by gem colour 0..5: red,
// blue, green, yellow, purple, white-cyan. Hearts and sparks of image index i take colour i.
enum { GEM_COLOURS = 6 };
Rgbf gem_colour(int colour);

// A picture being composed: premultiplied RGBA floats, top row first.
struct Layer {
    int w = 0;
    int h = 0;
    std::vector<float> px; // 4 floats a pixel: r, g, b (premultiplied), a

    Layer() = default;
    Layer(int width, int height) : w(width), h(height), px(size_t(width) * height * 4, 0.0f) {}
    float *at(int x, int y) { return &px[(size_t(y) * w + x) * 4]; }
    const float *at(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
};

Layer layer_from(const Image &img);
// Back to straight alpha bytes (colours clamped).
Image image_from(const Layer &layer);
// Flattens onto black for additive drawing: colour = premultiplied colour,
// passed through a soft shoulder so bright overlaps do not clip hard.
Image on_black(const Layer &layer, float exposure = 1.0f);

// Gaussian-like blur (three box passes); transparent beyond the edges.
void blur(Layer &layer, float radius);
// Puts src over dst (both premultiplied).
void over(Layer &dst, const Layer &src);
// Adds src times gain to dst.
void add(Layer &dst, const Layer &src, float gain = 1.0f);
// A layer of one colour whose alpha is the mask's alpha times strength (clamped to 1).
Layer tinted(const Layer &mask, Rgbf colour, float strength = 1.0f);

// A rectangle in picture units.
struct Box {
    double x, y, w, h;
};

// Adds the text's outline to the path, scaled to fit the box (never above
// max_size) and centred in it. Returns the font size used.
double text_path_fitted(cairo_t *cr, const char *text, FontFace face, Box box, double max_size);

// How a line of display text is painted.
struct TextLook {
    Rgbf top, bottom;       // fill gradient from the top of the letters to their foot
    Rgbf outline;           // outline colour
    double outline_width;   // in picture units, each side of the edge
    Rgbf glow;              // halo colour
    float glow_radius;      // in picture pixels
    float glow_strength;    // halo opacity at the letters
    float shine;            // opacity of the glossy band over the upper half (0: none)
};

// Paints text fitted in the box on a transparent w x h layer.
Layer display_text(int w, int h, const char *text, FontFace face, Box box, double max_size, const TextLook &look);

// Deterministic random numbers (xorshift), the same on every machine.
class Rng {
public:
    explicit Rng(uint32_t seed);
    uint32_t next();
    float uniform();                      // 0 <= u < 1
    float range(float lo, float hi);      // lo <= v < hi
    float gaussian();                     // mean 0, deviation 1

private:
    uint64_t state_;
};

// Gradient noise that repeats every period_x cells along x and every period_y
// cells along y; values roughly in -1..1.
float periodic_noise(float x, float y, int period_x, int period_y, uint32_t seed);
// Sum of octaves of periodic_noise over a picture: u, v in 0..1 cover the
// picture once; base_cells lattice cells across it at the first octave.
// The result repeats with u and v (so the picture tiles). Roughly -1..1.
float periodic_fbm(float u, float v, int base_cells, int octaves, float gain, uint32_t seed);

float smoothstep(float edge0, float edge1, float x);
float clamp01(float x);

} // namespace fx
