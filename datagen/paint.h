// paint.h -- drawing helpers shared by the generator's pictures: colours, gradients,
// shapes, faceted gems, the princess, glows, outlined text, blur and seeded noise.
#pragma once

#include "fonts.h"
#include "image.h"

#include <cairo.h>
#include <cstdint>
#include <initializer_list>

// ---- colours ---------------------------------------------------------------
struct Colour {
    double r, g, b, a;
};

Colour colour_hex(uint32_t rgb, double alpha = 1.0);
// Hue in degrees, saturation and value 0..1.
Colour colour_hsv(double hue, double saturation, double value, double alpha = 1.0);
// t = 0 gives a, t = 1 gives b (alpha too).
Colour colour_mix(Colour a, Colour b, double t);
// Multiplies red, green and blue by k (clamped), keeps alpha.
Colour colour_scale(Colour c, double k);
Colour colour_with_alpha(Colour c, double alpha);
void paint_set(cairo_t *cr, Colour c);

// ---- gradients (the caller owns and destroys the pattern) -------------------
struct ColourStop {
    double offset;
    Colour colour;
};
cairo_pattern_t *paint_linear(double x0, double y0, double x1, double y1,
                              std::initializer_list<ColourStop> stops);
cairo_pattern_t *paint_radial(double cx, double cy, double r0, double r1,
                              std::initializer_list<ColourStop> stops);
// Fills the current path with a pattern and destroys the pattern.
void paint_fill_pattern(cairo_t *cr, cairo_pattern_t *pattern, bool preserve = false);

// ---- paths ---------------------------------------------------------------
// A regular polygon; rotation in degrees, 0 puts the first corner to the right,
// -90 puts it on top (y grows downward).
void paint_polygon(cairo_t *cr, double cx, double cy, double radius, int sides, double rotation);
void paint_star(cairo_t *cr, double cx, double cy, double outer, double inner, int points,
                double rotation);
void paint_rounded_rect(cairo_t *cr, double x, double y, double w, double h, double radius);
// A heart whose width and height are about `size`, centred on (cx, cy).
void paint_heart(cairo_t *cr, double cx, double cy, double size);

// ---- light -----------------------------------------------------------------
// A soft round glow: colour at the centre fading to nothing at `radius`.
void paint_glow(cairo_t *cr, double cx, double cy, double radius, Colour colour);
// A four-pointed twinkle with a small glow, as on a polished edge.
void paint_sparkle(cairo_t *cr, double cx, double cy, double radius, Colour colour);

// ---- gems ----------------------------------------------------------------
// Gem colours 0..5: ruby red, sapphire blue, emerald green, topaz yellow,
// amethyst purple, diamond white-cyan. Each has its own shape (heart, square,
// rhombus, triangle, star, round) and its own brightness too, so the colours
// stay apart for colour-blind players.
enum { PAINT_GEM_COLOURS = 6 };
enum class GemShape { Heart, Square, Rhombus, Triangle, Star, Round };
Colour gem_colour(int colour); // the gem's main hue (colour 0..5)
GemShape gem_shape(int colour);
// A faceted gem of the colour, lit from the top left, fitting a circle of `radius`.
void paint_gem(cairo_t *cr, int colour, double cx, double cy, double radius);

// ---- the princess ----------------------------------------------------------
// The princess standing in a 32 x 64 box with its top-left corner at (x, y),
// scaled by `scale`. breath 0..1 lifts her chest and shoulders a little;
// eyes 1 open, 0 shut.
void paint_princess(cairo_t *cr, double x, double y, double scale, double breath, double eyes);

// ---- text ------------------------------------------------------------------
struct TextBox {
    double x_bearing, y_bearing, width, height, x_advance;
};
// Sets the face and size (no hinting, so text scales cleanly).
void paint_font(cairo_t *cr, FontFace face, double size);
TextBox paint_text_box(cairo_t *cr, const char *text);
// Adds the text's outline to the path, its ink centred on cx horizontally and
// its baseline at `baseline`.
void paint_text_path_centred(cairo_t *cr, const char *text, double cx, double baseline);

// Outlined display text with a vertical gradient from top to bottom colour,
// drawn into its own picture: glow + outline + fill, centred at (cx, baseline)
// of a w x h picture.
struct TextStyle {
    FontFace face;
    double size;
    Colour top, bottom; // fill gradient over the ink's height
    Colour outline;
    double outline_width; // picture units; 0 for none
    Colour glow;
    int glow_radius; // picture units; 0 for none
};
Image paint_styled_text(int w, int h, const TextStyle &style, const char *text, double cx,
                        double baseline);

// ---- whole-picture filters --------------------------------------------------
// Gaussian-like blur (three box passes) in premultiplied space.
Image image_blur(const Image &src, int radius);
// Straight-alpha `src` laid over `dst` at (dx, dy).
void image_over(Image &dst, const Image &src, int dx = 0, int dy = 0);
// The picture's blurred shape tinted with `glow` (its alpha times strength), with
// the picture itself on top.
Image image_with_glow(const Image &src, int radius, Colour glow, double strength = 1.0);
// A dark edge one pixel wide around the picture's shape (the edge colour's alpha),
// with the picture on top: keeps small sprites readable on any background.
Image image_outline(const Image &src, Colour edge);
// Paints a picture onto a Cairo context at (x, y), one picture pixel per unit.
void paint_image(cairo_t *cr, const Image &img, double x, double y, double alpha = 1.0);

// ---- seeded randomness (same seed, same picture) ---------------------------
uint32_t paint_hash(uint32_t x, uint32_t y, uint32_t seed);
// Smooth value noise in 0..1; the lattice repeats every `period` cells in x and
// y when period > 0 (so a picture can tile).
double paint_noise(double x, double y, uint32_t seed, int period = 0);

class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    uint32_t next();
    double uniform(double lo, double hi); // lo <= value < hi
    int below(int n);                     // 0 <= value < n

private:
    uint32_t state_;
};

// Scatters `count` stars, small and dim most of them, with a few bright ones.
void paint_starfield(cairo_t *cr, double x, double y, double w, double h, int count, uint32_t seed);
