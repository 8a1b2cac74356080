// figures.cpp -- the figures several screens share: the six faceted gems, the
// princess and a star-strewn sky.
#include "art/figures.h"

#include "paint/random.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
double radians(double degrees) { return degrees * kPi / 180.0; }

void path_points(cairo_t *cr, const std::vector<Point> &pts) { paint_points(cr, pts.data(), int(pts.size())); }

// The gem hues as 0xRRGGBB.
const uint32_t kGemHues[PAINT_GEM_COLOURS] = {
    // Six brightness steps as well as six hues, so the gems stay apart in
    // grey (for colour-blind players): ruby darkest, then amethyst,
    // sapphire, emerald, topaz, and diamond lightest.
    0x7c081c, // ruby (deep)
    0x3a80ff, // sapphire (bright)
    0x40e070, // emerald (bright)
    0xffe860, // topaz (light)
    0x9034dc, // amethyst (deep)
    0xd0f8ff, // diamond
};

int gem_index(int colour) { return ((colour % PAINT_GEM_COLOURS) + PAINT_GEM_COLOURS) % PAINT_GEM_COLOURS; }
} // namespace

// ---- gems ----------------------------------------------------------------

namespace {
enum class GemShape { Heart, Square, Rhombus, Triangle, Star, Round };

GemShape gem_shape(int colour) {
    // Six outlines that stay apart even as silhouettes.
    static const GemShape kShapes[PAINT_GEM_COLOURS] = {GemShape::Heart, GemShape::Square,
                                                        GemShape::Rhombus, GemShape::Triangle,
                                                        GemShape::Star, GemShape::Round};
    return kShapes[gem_index(colour)];
}
} // namespace

Colour gem_colour(int colour) { return colour_hex(kGemHues[gem_index(colour)]); }

// Particles glow additively on the dark: each takes its gem's hue at full
// brightness (the gems themselves differ in brightness too).
Light gem_light(int colour) {
    const uint32_t hue = kGemHues[std::clamp(colour, 0, PAINT_GEM_COLOURS - 1)];
    const double r = (hue >> 16) & 0xff, g = (hue >> 8) & 0xff, b = hue & 0xff;
    const double peak = std::max({r, g, b, 1e-6});
    return {float(r / peak), float(g / peak), float(b / peak)};
}

namespace {

// The gem's outline corners and how far in its flat top (the table) sits.
struct GemOutline {
    std::vector<Point> corners;
    Point centre;
    double table; // table corners = centre + (corner - centre) * table
};

// The corners of a regular polygon; rotation in degrees, -90 puts the first on top.
std::vector<Point> regular(double cx, double cy, double radius, int sides, double rotation) {
    std::vector<Point> pts;
    for (int i = 0; i < sides; ++i) {
        const double a = radians(rotation) + 2.0 * kPi * i / sides;
        pts.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return pts;
}

GemOutline gem_outline(GemShape shape, double cx, double cy, double r) {
    switch (shape) {
    case GemShape::Heart: {
        // The heart curve, traced from its bottom point, fitted to the circle.
        std::vector<Point> pts;
        const int kHeartCorners = 28;
        for (int i = 0; i < kHeartCorners; ++i) {
            const double t = kPi + 2.0 * kPi * i / kHeartCorners;
            const double hx = 16.0 * std::pow(std::sin(t), 3);
            const double hy = -(13.0 * std::cos(t) - 5.0 * std::cos(2 * t) - 2.0 * std::cos(3 * t) - std::cos(4 * t));
            pts.push_back({cx + hx * r * 0.068, cy + (hy + 2.5) * r * 0.068});
        }
        return {pts, {cx, cy + r * 0.1}, 0.5};
    }
    case GemShape::Square:
        return {regular(cx, cy, r * 1.16, 4, 45), {cx, cy}, 0.55};
    case GemShape::Rhombus:
        return {{{cx, cy - r * 1.08}, {cx + r * 0.84, cy}, {cx, cy + r * 1.08}, {cx - r * 0.84, cy}},
                {cx, cy},
                0.48};
    case GemShape::Triangle: {
        const double tc = cy + r * 0.3; // centre the triangle's box, not its centroid
        return {regular(cx, tc, r * 1.2, 3, -90), {cx, tc}, 0.42};
    }
    case GemShape::Star: {
        std::vector<Point> pts;
        const int kStarPoints = 5;
        for (int i = 0; i < 2 * kStarPoints; ++i) {
            const double a = radians(-90.0) + kPi * i / kStarPoints;
            const double rr = r * (i % 2 ? 0.56 : 1.16);
            pts.push_back({cx + rr * std::cos(a), cy + 0.08 * r + rr * std::sin(a)});
        }
        return {pts, {cx, cy + 0.08 * r}, 0.5};
    }
    case GemShape::Round:
        return {regular(cx, cy, r / std::cos(kPi / 16), 16, -90 + 11.25), {cx, cy}, 0.5};
    }
    return {};
}

void gem_facet(cairo_t *cr, std::initializer_list<Point> pts, Colour base, double shade) {
    Colour c = shade >= 0 ? colour_mix(base, colour_hex(0xffffff), std::min(shade, 1.0) * 0.62)
                          : colour_mix(base, colour_scale(base, 0.22), std::min(-shade, 1.0) * 0.85);
    path_points(cr, std::vector<Point>(pts));
    paint_set(cr, c);
    cairo_fill_preserve(cr);
    // A hair line between facets shows the cut.
    paint_set(cr, colour_with_alpha(colour_mix(c, colour_hex(0xffffff), 0.35), 0.35));
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
}

} // namespace

void paint_gem(cairo_t *cr, int colour, double cx, double cy, double radius) {
    const Colour base = gem_colour(colour);
    const GemShape shape = gem_shape(colour);
    const GemOutline o = gem_outline(shape, cx, cy, radius);
    const size_t n = o.corners.size();
    std::vector<Point> table;
    for (const Point &p : o.corners)
        table.push_back({o.centre.x + (p.x - o.centre.x) * o.table, o.centre.y + (p.y - o.centre.y) * o.table});

    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

    // Soft shadow under the stone.
    cairo_save(cr);
    cairo_translate(cr, radius * 0.05, radius * 0.1);
    if (shape == GemShape::Round)
        cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    else
        path_points(cr, o.corners);
    paint_set(cr, colour_hex(0x000010, 0.35));
    cairo_set_line_width(cr, radius * 0.12);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_restore(cr);

    // A round stone is a brilliant cut clipped to its circle.
    if (shape == GemShape::Round) {
        cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
        cairo_clip(cr);
    }

    // Crown facets: each side's band split in two, lit by the angle it faces.
    const double light = std::atan2(-1.0, -0.8);
    for (size_t i = 0; i < n; ++i) {
        const Point &p0 = o.corners[i], &p1 = o.corners[(i + 1) % n];
        const Point &t0 = table[i], &t1 = table[(i + 1) % n];
        const double face = std::atan2((p0.y + p1.y) / 2 - o.centre.y, (p0.x + p1.x) / 2 - o.centre.x);
        const double shade = std::cos(face - light);
        gem_facet(cr, {p0, p1, t0}, base, shade * 0.9 + 0.12);
        gem_facet(cr, {p1, t1, t0}, base, shade * 0.9 - 0.15);
    }

    // The table: a flat top, light at its upper left.
    double minx = table[0].x, maxx = table[0].x, miny = table[0].y, maxy = table[0].y;
    for (const Point &p : table) {
        minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
    }
    path_points(cr, table);
    paint_fill_pattern(cr, paint_linear(minx, miny, maxx, maxy,
                                        {{0.0, colour_mix(base, colour_hex(0xffffff), 0.55)},
                                         {0.55, base},
                                         {1.0, colour_scale(base, 0.75)}}),
                       true);
    paint_set(cr, colour_with_alpha(colour_mix(base, colour_hex(0xffffff), 0.6), 0.7));
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);

    if (shape == GemShape::Round)
        cairo_reset_clip(cr);

    // Rim.
    if (shape == GemShape::Round)
        cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    else
        path_points(cr, o.corners);
    paint_set(cr, colour_scale(base, 0.3));
    cairo_set_line_width(cr, radius * 0.08);
    cairo_stroke(cr);

    // Highlight: a soft streak and a twinkle at the upper left.
    const double hx = o.centre.x - radius * 0.3, hy = o.centre.y - radius * 0.34;
    cairo_save(cr);
    cairo_translate(cr, hx, hy);
    cairo_rotate(cr, radians(-38));
    cairo_scale(cr, 1.0, 0.42);
    cairo_arc(cr, 0, 0, radius * 0.3, 0, 2 * kPi);
    cairo_restore(cr);
    paint_fill_pattern(cr, paint_radial(hx, hy, 0, radius * 0.3,
                                        {{0.0, colour_hex(0xffffff, 0.9)}, {1.0, colour_hex(0xffffff, 0.0)}}));
    paint_sparkle(cr, hx - radius * 0.06, hy - radius * 0.02, radius * 0.28, colour_hex(0xffffff, 0.95));
    cairo_restore(cr);
}

// ---- the princess ----------------------------------------------------------

void paint_princess(cairo_t *cr, double x, double y, double scale, double breath, double eyes) {
    const Colour skin = colour_hex(0xffdcc4), skin_dark = colour_hex(0xe9a98f);
    const Colour hair = colour_hex(0xf6c14a), hair_dark = colour_hex(0xc4801e);
    const Colour gown = colour_hex(0xea4f93), gown_dark = colour_hex(0x9c1f62), gown_light = colour_hex(0xff9cc8);
    const Colour gold = colour_hex(0xffd45a), gold_dark = colour_hex(0xb27a12);
    const Colour ink = colour_hex(0x2a1030);

    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

    const double lift = breath * 0.7;      // chest and head rise on the in-breath
    const double swell = breath * 0.35;     // and the bodice widens a touch
    const double head_y = 19.5 - lift * 0.8;

    // Hair behind the head and shoulders.
    cairo_move_to(cr, 16 - 8.2, head_y - 1);
    cairo_curve_to(cr, 16 - 9.5, head_y + 7, 16 - 9.8, head_y + 12, 16 - 7.5, head_y + 15.5);
    cairo_line_to(cr, 16 + 7.5, head_y + 15.5);
    cairo_curve_to(cr, 16 + 9.8, head_y + 12, 16 + 9.5, head_y + 7, 16 + 8.2, head_y - 1);
    cairo_close_path(cr);
    paint_fill_pattern(cr, paint_linear(0, head_y - 2, 0, head_y + 16, {{0.0, hair}, {1.0, hair_dark}}));

    // Gown: a bell from the waist to the ground, with a lighter front panel.
    const double waist = 37.5 - lift * 0.3;
    cairo_move_to(cr, 16 - 4.2, waist);
    cairo_curve_to(cr, 16 - 6.5, waist + 8, 16 - 11.5, 54, 16 - 12.8, 61.2);
    cairo_curve_to(cr, 16 - 6, 62.6, 16 + 6, 62.6, 16 + 12.8, 61.2);
    cairo_curve_to(cr, 16 + 11.5, 54, 16 + 6.5, waist + 8, 16 + 4.2, waist);
    cairo_close_path(cr);
    paint_fill_pattern(cr, paint_linear(16 - 13, 0, 16 + 13, 0,
                                        {{0.0, gown_dark}, {0.35, gown}, {0.55, gown_light}, {1.0, gown_dark}}),
                       true);
    paint_set(cr, ink);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // Front panel and folds.
    cairo_move_to(cr, 16 - 1.6, waist + 1);
    cairo_curve_to(cr, 16 - 3, 50, 16 - 4.5, 56, 16 - 5, 61.8);
    cairo_line_to(cr, 16 + 5, 61.8);
    cairo_curve_to(cr, 16 + 4.5, 56, 16 + 3, 50, 16 + 1.6, waist + 1);
    cairo_close_path(cr);
    paint_set(cr, colour_with_alpha(colour_hex(0xffe0f0), 0.55));
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 16 + side * 3.3, waist + 4);
        cairo_curve_to(cr, 16 + side * 6, 50, 16 + side * 8, 55, 16 + side * 9, 61);
        paint_set(cr, colour_with_alpha(gown_dark, 0.6));
        cairo_set_line_width(cr, 0.7);
        cairo_stroke(cr);
    }
    // Gold hem.
    cairo_move_to(cr, 16 - 12.6, 60.3);
    cairo_curve_to(cr, 16 - 6, 61.7, 16 + 6, 61.7, 16 + 12.6, 60.3);
    paint_set(cr, gold);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);

    // Arms: puffed sleeves, then arms bent so the hands meet at the waist.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 16 + side * 5.6, 31.5 - lift);
        cairo_curve_to(cr, 16 + side * 7.4, 34 - lift, 16 + side * 6.4, 38.5, 16 + side * 2.2, 40.0 - lift * 0.3);
        paint_set(cr, ink);
        cairo_set_line_width(cr, 3.1);
        cairo_stroke_preserve(cr);
        paint_set(cr, skin);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
    }
    // Bodice.
    cairo_move_to(cr, 16 - 4.6 - swell, 30.2 - lift);
    cairo_line_to(cr, 16 + 4.6 + swell, 30.2 - lift);
    cairo_line_to(cr, 16 + 4.0, waist + 0.5);
    cairo_line_to(cr, 16, waist + 2.2);
    cairo_line_to(cr, 16 - 4.0, waist + 0.5);
    cairo_close_path(cr);
    paint_fill_pattern(cr, paint_linear(16 - 5, 0, 16 + 5, 0, {{0.0, gown_dark}, {0.45, gown_light}, {1.0, gown}}),
                       true);
    paint_set(cr, ink);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
    // Sleeves.
    for (int side = -1; side <= 1; side += 2) {
        cairo_arc(cr, 16 + side * (5.2 + swell), 31.2 - lift, 2.5, 0, 2 * kPi);
        paint_set(cr, gown_light);
        cairo_fill_preserve(cr);
        paint_set(cr, ink);
        cairo_set_line_width(cr, 0.6);
        cairo_stroke(cr);
    }
    // Gold neckline and belt, the hands over the belt.
    cairo_move_to(cr, 16 - 4.4, 30.4 - lift);
    cairo_curve_to(cr, 16 - 2, 33 - lift, 16 + 2, 33 - lift, 16 + 4.4, 30.4 - lift);
    paint_set(cr, gold);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    cairo_move_to(cr, 16 - 4.3, waist + 0.2);
    cairo_line_to(cr, 16 + 4.3, waist + 0.2);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_arc(cr, 16, waist + 0.6 - lift * 0.3, 1.7, 0, 2 * kPi);
    paint_set(cr, skin);
    cairo_fill_preserve(cr);
    paint_set(cr, skin_dark);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);

    // Neck and head.
    cairo_rectangle(cr, 16 - 1.4, head_y + 5, 2.8, 5);
    paint_set(cr, skin_dark);
    cairo_fill(cr);
    cairo_arc(cr, 16, head_y, 7.0, 0, 2 * kPi);
    paint_fill_pattern(cr, paint_radial(16 - 2, head_y - 2, 1, 8, {{0.0, colour_hex(0xfff0e4)}, {1.0, skin}}), true);
    paint_set(cr, ink);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);

    // Fringe over the forehead and locks framing the face.
    cairo_move_to(cr, 16 - 7.4, head_y + 1.5);
    cairo_curve_to(cr, 16 - 8.2, head_y - 6, 16 - 3, head_y - 8.6, 16 + 1, head_y - 7.6);
    cairo_curve_to(cr, 16 + 6, head_y - 7.6, 16 + 8.4, head_y - 4, 16 + 7.4, head_y + 1.5);
    cairo_curve_to(cr, 16 + 6.2, head_y - 1.5, 16 + 4, head_y - 3.0, 16 + 1.5, head_y - 2.6);
    cairo_curve_to(cr, 16 - 1, head_y - 3.8, 16 - 5, head_y - 2.5, 16 - 7.4, head_y + 1.5);
    cairo_close_path(cr);
    paint_fill_pattern(cr, paint_linear(0, head_y - 8, 0, head_y + 2, {{0.0, colour_hex(0xffe08a)}, {1.0, hair}}),
                       true);
    paint_set(cr, colour_with_alpha(hair_dark, 0.9));
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 16 + side * 6.6, head_y - 1);
        cairo_curve_to(cr, 16 + side * 7.8, head_y + 4, 16 + side * 7.4, head_y + 8, 16 + side * 8.4, head_y + 11);
        paint_set(cr, hair);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
    }

    // Face: eyes (open or shut), rosy cheeks, a smile.
    const double eye_y = head_y + 1.6;
    for (int side = -1; side <= 1; side += 2) {
        const double ex = 16 + side * 2.7;
        if (eyes > 0.05) {
            cairo_save(cr);
            cairo_translate(cr, ex, eye_y);
            cairo_scale(cr, 1.0, std::max(0.15, eyes));
            cairo_arc(cr, 0, 0, 1.35, 0, 2 * kPi);
            cairo_restore(cr);
            paint_set(cr, colour_hex(0x1c1a52));
            cairo_fill(cr);
            if (eyes > 0.6) {
                cairo_arc(cr, ex - 0.35, eye_y - 0.45, 0.42, 0, 2 * kPi);
                paint_set(cr, colour_hex(0xffffff));
                cairo_fill(cr);
            }
        } else {
            cairo_move_to(cr, ex - 1.2, eye_y);
            cairo_curve_to(cr, ex - 0.5, eye_y + 0.8, ex + 0.5, eye_y + 0.8, ex + 1.2, eye_y);
            paint_set(cr, colour_hex(0x2b2a6e));
            cairo_set_line_width(cr, 0.6);
            cairo_stroke(cr);
        }
        cairo_arc(cr, 16 + side * 4.3, eye_y + 2.3, 1.2, 0, 2 * kPi);
        paint_set(cr, colour_hex(0xff7a9a, 0.45));
        cairo_fill(cr);
    }
    cairo_move_to(cr, 16 - 1.5, head_y + 4.4);
    cairo_curve_to(cr, 16 - 0.6, head_y + 5.4, 16 + 0.6, head_y + 5.4, 16 + 1.5, head_y + 4.4);
    paint_set(cr, colour_hex(0xb0364e));
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);

    // Crown: three points with a jewel in the middle.
    const double crown_y = head_y - 6.8;
    cairo_move_to(cr, 16 - 5, crown_y + 1.5);
    cairo_line_to(cr, 16 - 5.6, crown_y - 4.2);
    cairo_line_to(cr, 16 - 2.6, crown_y - 1.6);
    cairo_line_to(cr, 16, crown_y - 5.6);
    cairo_line_to(cr, 16 + 2.6, crown_y - 1.6);
    cairo_line_to(cr, 16 + 5.6, crown_y - 4.2);
    cairo_line_to(cr, 16 + 5, crown_y + 1.5);
    cairo_close_path(cr);
    paint_fill_pattern(cr, paint_linear(0, crown_y - 6, 0, crown_y + 2, {{0.0, colour_hex(0xfff2b0)}, {0.5, gold}, {1.0, gold_dark}}),
                       true);
    paint_set(cr, colour_hex(0x6b4208));
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    for (int i = -1; i <= 1; ++i) {
        cairo_arc(cr, 16 + i * 5.6, crown_y - 4.4 - (i == 0 ? 1.4 : 0), 0.8, 0, 2 * kPi);
        paint_set(cr, colour_hex(0xfff6d0));
        cairo_fill(cr);
    }
    cairo_arc(cr, 16, crown_y - 0.6, 1.2, 0, 2 * kPi);
    paint_set(cr, colour_hex(0xff3a6a));
    cairo_fill(cr);

    cairo_restore(cr);
}

// ---- the sky -----------------------------------------------------------------

void paint_starfield(cairo_t *cr, double x, double y, double w, double h, int count, uint32_t seed) {
    Rng rng(seed, Rng::Stream::Xorshift32);
    for (int i = 0; i < count; ++i) {
        const double sx = x + rng.range(0.0, w), sy = y + rng.range(0.0, h);
        const double pick = rng.range(0.0, 1.0);
        const double tint = rng.range(0.0, 1.0);
        Colour c = tint < 0.3 ? colour_hex(0xbfd4ff) : (tint < 0.45 ? colour_hex(0xfff0c8) : colour_hex(0xffffff));
        if (pick < 0.04) {
            paint_sparkle(cr, sx, sy, rng.range(3.0, 5.5), colour_with_alpha(c, 0.95));
        } else {
            const double r = pick < 0.2 ? rng.range(0.6, 1.0) : rng.range(0.25, 0.55);
            paint_glow(cr, sx, sy, r * 3.0, colour_with_alpha(c, rng.range(0.25, 0.5)));
            cairo_arc(cr, sx, sy, r, 0, 2 * kPi);
            paint_set(cr, colour_with_alpha(c, rng.range(0.5, 1.0)));
            cairo_fill(cr);
        }
    }
}
