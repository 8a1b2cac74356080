// paint.cpp -- colours, gradients, paths and soft light of the drawing toolkit.
#include "paint/paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Supplies the toolkit's building blocks: a smooth ramp, colour and gradient constructors, path
// builders and soft light. The path builders only add to the context's current path and leave
// filling to the caller. The glow and the sparkle combine these pieces and paint directly, the
// glow through a radial gradient that is destroyed once filled.
float smoothstep(float edge0, float edge1, float x) {
    // The edges must differ, or this divides by zero. Given in descending order they make a
    // falling ramp: edges 10 and 0 at x = 2.5 give t = 0.75 and a result of about 0.84.
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

namespace {
double radians(double degrees) { return degrees * kPi / 180.0; }
} // namespace

// ---- colours ---------------------------------------------------------------

Colour colour_hex(uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

// ---- gradients ---------------------------------------------------------------

namespace {
// Hands the same pattern back, so ownership passes straight through to the caller.
cairo_pattern_t *with_stops(cairo_pattern_t *p, std::initializer_list<ColourStop> stops) {
    for (const ColourStop &s : stops)
        cairo_pattern_add_color_stop_rgba(p, s.offset, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
    return p;
}
} // namespace

cairo_pattern_t *paint_linear(double x0, double y0, double x1, double y1, std::initializer_list<ColourStop> stops) {
    return with_stops(cairo_pattern_create_linear(x0, y0, x1, y1), stops);
}

cairo_pattern_t *paint_radial(double cx, double cy, double r0, double r1, std::initializer_list<ColourStop> stops) {
    // Both circles share a centre, so offset 0 lies at radius r0 and offset 1 at r1.
    return with_stops(cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1), stops);
}

void paint_fill_pattern(cairo_t *cr, cairo_pattern_t *pattern, bool preserve) {
    cairo_set_source(cr, pattern);
    if (preserve)
        cairo_fill_preserve(cr);
    else
        cairo_fill(cr);
    // The context took its own reference when the pattern became its source, so this drops only
    // the caller's; the caller must not use the pattern again.
    cairo_pattern_destroy(pattern);
}

// ---- paths ---------------------------------------------------------------

void paint_points(cairo_t *cr, const Point *pts, int count) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < count; ++i) {
        if (i == 0)
            cairo_move_to(cr, pts[i].x, pts[i].y);
        else
            cairo_line_to(cr, pts[i].x, pts[i].y);
    }
    cairo_close_path(cr);
}

namespace {
// A star of `points` points; rotation in degrees, -90 puts the first point on top.
void star_path(cairo_t *cr, double cx, double cy, double outer, double inner, int points, double rotation) {
    std::vector<Point> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Corners sit half a point's spacing apart, outer and inner by turns: 4 points make 8
        // corners, 45 degrees apart.
        const double a = radians(rotation) + kPi * i / points;
        const double r = (i % 2 == 0) ? outer : inner;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    paint_points(cr, pts.data(), int(pts.size()));
}
} // namespace

template <class Angle> void paint_rounded_rect(cairo_t *cr, double x, double y, double w, double h, double radius) {
    const Angle pi = Angle(kPi);
    // Capped at half the shorter side so that opposite corners cannot overlap: a 100 x 20 box with
    // radius 15 gets 10.
    const double r = std::min(radius, std::min(w, h) / 2.0);
    cairo_new_sub_path(cr);
    // Cairo joins each arc to the end of the one before with a straight line, which draws the
    // sides; the corners must therefore stay in this order.
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}
// The template's body is in this source file, so other files can link only to the precisions
// instantiated here.
template void paint_rounded_rect<double>(cairo_t *, double, double, double, double, double);
template void paint_rounded_rect<float>(cairo_t *, double, double, double, double, double);

// ---- light -----------------------------------------------------------------

void paint_glow(cairo_t *cr, double cx, double cy, double radius, Colour colour) {
    // Clears any path left on the context, which would otherwise be filled with the glow too.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    // The stops change only alpha, so the colour does not darken as it fades. An alpha of 0.8
    // falls to 0.36 at 35% of the radius, then to 0 at the rim.
    paint_fill_pattern(cr, paint_radial(cx, cy, 0, radius,
                                        {{0.0, colour},
                                         {0.35, colour_with_alpha(colour, colour.a * 0.45)},
                                         {1.0, colour_with_alpha(colour, 0.0)}}));
}

void paint_sparkle(cairo_t *cr, double cx, double cy, double radius, Colour colour) {
    // Painted first so the star lies on top. Its fill also empties the path, leaving the star
    // alone to be filled below.
    paint_glow(cr, cx, cy, radius * 0.55, colour_with_alpha(colour, colour.a * 0.6));
    star_path(cr, cx, cy, radius, radius * 0.16, 4, -90);
    paint_set(cr, colour);
    cairo_fill(cr);
}
