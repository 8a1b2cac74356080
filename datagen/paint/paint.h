// paint.h -- the drawing toolkit's basics: one colour type, gradients, paths, soft
// light, and the small numeric helpers the pictures share.
#pragma once

#include <cairo.h>
#include <cstdint>
#include <initializer_list>

constexpr double kPi = 3.14159265358979323846;
// Pi as a float: the value the light-layer pictures were drawn with.
constexpr float kPiF = float(kPi);

template <class T> T clamp01(T x) { return x < T(0) ? T(0) : (x > T(1) ? T(1) : x); }
float smoothstep(float edge0, float edge1, float x);

// ---- colours ---------------------------------------------------------------
// Red, green, blue 0..1 and opacity, in one of two precisions: Colour, the
// double a Cairo source takes, for paint; Light, float, for the light layers'
// pixel arithmetic, where channels may go above 1.
template <class T> struct Rgba {
    T r = 0, g = 0, b = 0, a = 1;
    constexpr Rgba() = default;
    constexpr Rgba(T red, T green, T blue, T alpha = T(1)) : r(red), g(green), b(blue), a(alpha) {}
    template <class U> constexpr explicit Rgba(const Rgba<U> &c) : r(T(c.r)), g(T(c.g)), b(T(c.b)), a(T(c.a)) {}
};
using Colour = Rgba<double>;
using Light = Rgba<float>;

// The scalar of a colour's own precision (keeps it from being deduced twice).
template <class T> struct Scalar { using type = T; };
template <class T> using ScalarOf = typename Scalar<T>::type;

Colour colour_hex(uint32_t rgb, double alpha = 1.0);
// t = 0 gives a, t = 1 gives b (alpha too).
template <class T> Rgba<T> colour_mix(Rgba<T> a, Rgba<T> b, ScalarOf<T> t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Multiplies red, green and blue by k (clamped to 0..1), keeps alpha.
template <class T> Rgba<T> colour_scale(Rgba<T> c, ScalarOf<T> k) {
    return {clamp01(c.r * k), clamp01(c.g * k), clamp01(c.b * k), c.a};
}
template <class T> Rgba<T> colour_with_alpha(Rgba<T> c, ScalarOf<T> alpha) { return {c.r, c.g, c.b, alpha}; }
template <class T> void paint_set(cairo_t *cr, Rgba<T> c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// ---- gradients (the caller owns and destroys the pattern) -------------------
struct ColourStop {
    double offset;
    Colour colour;
};
cairo_pattern_t *paint_linear(double x0, double y0, double x1, double y1, std::initializer_list<ColourStop> stops);
cairo_pattern_t *paint_radial(double cx, double cy, double r0, double r1, std::initializer_list<ColourStop> stops);
// Fills the current path with a pattern and destroys the pattern.
void paint_fill_pattern(cairo_t *cr, cairo_pattern_t *pattern, bool preserve = false);

// ---- paths ---------------------------------------------------------------
struct Point {
    double x, y;
};
// A closed path through the points.
void paint_points(cairo_t *cr, const Point *pts, int count);
// A rectangle with round corners; its quarter circles turn by pi of the given
// precision (the hourglass was drawn with float pi).
template <class Angle = double>
void paint_rounded_rect(cairo_t *cr, double x, double y, double w, double h, double radius);

// ---- light -----------------------------------------------------------------
// A soft round glow: colour at the centre fading to nothing at `radius`.
void paint_glow(cairo_t *cr, double cx, double cy, double radius, Colour colour);
// A four-pointed twinkle with a small glow, as on a polished edge.
void paint_sparkle(cairo_t *cr, double cx, double cy, double radius, Colour colour);
