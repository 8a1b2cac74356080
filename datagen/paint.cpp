// paint.cpp -- the generator's shared drawing helpers: colours, gradients, shapes,
// gems, the princess, glows, outlined text, blur and seeded noise.
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
double radians(double degrees) { return degrees * kPi / 180.0; }

struct Point {
    double x, y;
};

// Adds the corners to the current path as one closed outline and draws nothing itself. The new
// sub-path keeps the outline from being joined to an earlier point, and closing it gives the last
// corner a proper line join in place of two loose ends.
void path_points(cairo_t *cr, const std::vector<Point> &pts) {
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i == 0)
            cairo_move_to(cr, pts[i].x, pts[i].y);
        else
            cairo_line_to(cr, pts[i].x, pts[i].y);
    }
    cairo_close_path(cr);
}

} // namespace

// ---- colours ---------------------------------------------------------------

Colour colour_hex(uint32_t rgb, double alpha) {
    // Takes 0xRRGGBB and ignores the top byte, so opacity comes from `alpha` alone: 0xff9cc8 gives
    // 1.0, 156/255 and 200/255.
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

// Hue is in degrees and may be any finite value, while saturation and value run from 0 to 1. Hue
// 210 at full saturation and value gives h = 3.5, c = 1 and x = 0.5, so case 3 yields (0, 0.5, 1).
Colour colour_hsv(double hue, double saturation, double value, double alpha) {
    hue = std::fmod(hue, 360.0);
    // fmod keeps the sign of its input, so -30 is still -30 here and has to be moved up to 330.
    if (hue < 0)
        hue += 360.0;
    const double c = value * saturation;
    const double h = hue / 60.0;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    // Covers sector 5, and also h = 6, which a tiny negative hue can reach when adding 360 rounds
    // to exactly 360. There x is 0, so the result is still red.
    default: r = c; b = x; break;
    }
    const double m = value - c;
    return {r + m, g + m, b + m, alpha};
}

// Blends alpha along with the channels. `t` is not clamped, so callers keep it within 0 to 1; 0
// gives `a` and 1 gives `b`.
Colour colour_mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Darkens with k below 1 and brightens above it, leaving alpha alone. Channels clip one by one at
// 1, so a large k can shift the hue as well as the brightness.
Colour colour_scale(Colour c, double k) {
    return {clamp01(c.r * k), clamp01(c.g * k), clamp01(c.b * k), c.a};
}

Colour colour_with_alpha(Colour c, double alpha) { return {c.r, c.g, c.b, alpha}; }

void paint_set(cairo_t *cr, Colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// ---- gradients ---------------------------------------------------------------

namespace {
// Hands back the same pattern it was given, so that creating it and adding stops fit in one
// expression. The caller still owns it.
cairo_pattern_t *with_stops(cairo_pattern_t *p, std::initializer_list<ColourStop> stops) {
    for (const ColourStop &s : stops)
        cairo_pattern_add_color_stop_rgba(p, s.offset, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
    return p;
}
} // namespace

cairo_pattern_t *paint_linear(double x0, double y0, double x1, double y1,
                              std::initializer_list<ColourStop> stops) {
    return with_stops(cairo_pattern_create_linear(x0, y0, x1, y1), stops);
}

cairo_pattern_t *paint_radial(double cx, double cy, double r0, double r1,
                              std::initializer_list<ColourStop> stops) {
    return with_stops(cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1), stops);
}

// Takes over the pattern and destroys it, so the result of paint_linear or paint_radial can be
// passed straight in but must not be used again. With `preserve` the path survives the fill, which
// lets the caller stroke the same outline next.
void paint_fill_pattern(cairo_t *cr, cairo_pattern_t *pattern, bool preserve) {
    cairo_set_source(cr, pattern);
    if (preserve)
        cairo_fill_preserve(cr);
    else
        cairo_fill(cr);
    // Drops the caller's reference. The context took its own in cairo_set_source, so the pattern
    // stays valid as the current source.
    cairo_pattern_destroy(pattern);
}

// ---- paths ---------------------------------------------------------------

void paint_polygon(cairo_t *cr, double cx, double cy, double radius, int sides, double rotation) {
    std::vector<Point> pts;
    // Rotation is in degrees. Since y grows downwards, 0 puts the first corner at the right, -90
    // puts it at the top, and larger angles run clockwise.
    for (int i = 0; i < sides; ++i) {
        const double a = radians(rotation) + 2.0 * kPi * i / sides;
        pts.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    path_points(cr, pts);
}

// Leaves a closed path for the caller to fill or stroke. Tips and notches alternate, so the
// corners are half a tip's spacing apart: 4 points make 8 corners 45 degrees apart, with the even
// ones on `outer`.
void paint_star(cairo_t *cr, double cx, double cy, double outer, double inner, int points,
                double rotation) {
    std::vector<Point> pts;
    for (int i = 0; i < points * 2; ++i) {
        const double a = radians(rotation) + kPi * i / points;
        const double r = (i % 2 == 0) ? outer : inner;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    path_points(cr, pts);
}

void paint_rounded_rect(cairo_t *cr, double x, double y, double w, double h, double radius) {
    // Caps the radius at half the shorter side so that opposite corners cannot overlap. A 40 by 10
    // box asked for radius 8 gets 5 and becomes a capsule.
    const double r = std::min(radius, std::min(w, h) / 2.0);
    cairo_new_sub_path(cr);
    // cairo_arc draws a straight line from the current point to the start of its arc, so the four
    // corner arcs supply the sides as well. Their order, clockwise from the top right, matters for
    // that reason.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

// Adds the path only. Four curves run from the bottom tip up the left side to the notch at the top
// and back down the right. `size` is the full width, reached at 0.3 * s above the centre.
void paint_heart(cairo_t *cr, double cx, double cy, double size) {
    const double s = size / 2.0;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + 0.95 * s);
    cairo_curve_to(cr, cx - 0.35 * s, cy + 0.6 * s, cx - 1.0 * s, cy + 0.2 * s, cx - 1.0 * s, cy - 0.3 * s);
    cairo_curve_to(cr, cx - 1.0 * s, cy - 0.8 * s, cx - 0.35 * s, cy - 1.05 * s, cx, cy - 0.55 * s);
    cairo_curve_to(cr, cx + 0.35 * s, cy - 1.05 * s, cx + 1.0 * s, cy - 0.8 * s, cx + 1.0 * s, cy - 0.3 * s);
    cairo_curve_to(cr, cx + 1.0 * s, cy + 0.2 * s, cx + 0.35 * s, cy + 0.6 * s, cx, cy + 0.95 * s);
    cairo_close_path(cr);
}

// ---- light -----------------------------------------------------------------

void paint_glow(cairo_t *cr, double cx, double cy, double radius, Colour colour) {
    // Throws away any path the caller has pending, which would otherwise be filled with the glow.
    // Build a shape's path after its glow, not before.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    // The light drops to 45% of its strength about a third of the way out and reaches zero at the
    // rim, so the circle shows no edge.
    paint_fill_pattern(cr, paint_radial(cx, cy, 0, radius,
                                        {{0.0, colour},
                                         {0.35, colour_with_alpha(colour, colour.a * 0.45)},
                                         {1.0, colour_with_alpha(colour, 0.0)}}));
}

// The glow goes down first, and its fill leaves the path empty for the star. With radius 10 the
// halo is 5.5 wide from the centre and the four rays narrow to notches at 1.6.
void paint_sparkle(cairo_t *cr, double cx, double cy, double radius, Colour colour) {
    paint_glow(cr, cx, cy, radius * 0.55, colour_with_alpha(colour, colour.a * 0.6));
    paint_star(cr, cx, cy, radius, radius * 0.16, 4, -90);
    paint_set(cr, colour);
    cairo_fill(cr);
}

// ---- gems ----------------------------------------------------------------

Colour gem_colour(int colour) {
    static const uint32_t kHues[PAINT_GEM_COLOURS] = {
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
    // The second modulo brings negative numbers into range: -1 gives -1, then 5, then 5, the
    // diamond. Without it a negative colour would index before the table.
    return colour_hex(kHues[((colour % PAINT_GEM_COLOURS) + PAINT_GEM_COLOURS) % PAINT_GEM_COLOURS]);
}

// Wraps the number just as gem_colour does, so a hue and its outline stay paired for any input.
// Entries in the two tables belong together by position: reordering one alone gives gems new
// shapes.
GemShape gem_shape(int colour) {
    // Six outlines that stay apart even as silhouettes.
    static const GemShape kShapes[PAINT_GEM_COLOURS] = {GemShape::Heart, GemShape::Square,
                                                        GemShape::Rhombus, GemShape::Triangle,
                                                        GemShape::Star, GemShape::Round};
    return kShapes[((colour % PAINT_GEM_COLOURS) + PAINT_GEM_COLOURS) % PAINT_GEM_COLOURS];
}

namespace {

// The gem's outline corners and how far in its flat top (the table) sits.
struct GemOutline {
    // Listed in order round the stone. Each corner is joined to the next and the last to the
    // first, so the order decides the facets.
    std::vector<Point> corners;
    // The point the table shrinks towards and from which facet directions are measured. It can
    // differ from the centre passed to paint_gem, as it does for the heart, triangle and star.
    Point centre;
    double table; // table corners = centre + (corner - centre) * table
};

// The same corners as paint_polygon, but returned as points, since paint_gem must scale them and
// pair them up before drawing.
std::vector<Point> regular(double cx, double cy, double radius, int sides, double rotation) {
    std::vector<Point> pts;
    for (int i = 0; i < sides; ++i) {
        const double a = radians(rotation) + 2.0 * kPi * i / sides;
        pts.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return pts;
}

// Turns a shape into corners around (cx, cy). Each shape has its own factor on r, so that outlines
// of different form look alike in size; some corners therefore reach past the circle of radius r.
GemOutline gem_outline(GemShape shape, double cx, double cy, double r) {
    switch (shape) {
    case GemShape::Heart: {
        // The heart curve, traced from its bottom point, fitted to the circle.
        std::vector<Point> pts;
        const int kHeartCorners = 28;
        for (int i = 0; i < kHeartCorners; ++i) {
            // At t = pi the sine is 0 and hy is 17, the lowest point on screen, so the trace
            // starts at the tip. With the 2.5 shift and the 0.068 scale that tip lands 1.326 * r
            // below cy.
            const double t = kPi + 2.0 * kPi * i / kHeartCorners;
            const double hx = 16.0 * std::pow(std::sin(t), 3);
            const double hy = -(13.0 * std::cos(t) - 5.0 * std::cos(2 * t) - 2.0 * std::cos(3 * t) - std::cos(4 * t));
            pts.push_back({cx + hx * r * 0.068, cy + (hy + 2.5) * r * 0.068});
        }
        return {pts, {cx, cy + r * 0.1}, 0.5};
    }
    case GemShape::Square:
        // Turned by 45 degrees, the square stands on a flat side. Its half side is 1.16 * r * cos
        // 45, about 0.82 * r.
        return {regular(cx, cy, r * 1.16, 4, 45), {cx, cy}, 0.55};
    case GemShape::Rhombus:
        return {{{cx, cy - r * 1.08}, {cx + r * 0.84, cy}, {cx, cy + r * 1.08}, {cx - r * 0.84, cy}},
                {cx, cy},
                0.48};
    case GemShape::Triangle: {
        const double tc = cy + r * 0.3; // centre the triangle's box, not its centroid
        // The tip is 1.2 * r above tc and the base 0.6 * r below it. With tc at cy + 0.3 * r they
        // lie 0.9 * r above and below cy.
        return {regular(cx, tc, r * 1.2, 3, -90), {cx, tc}, 0.42};
    }
    case GemShape::Star: {
        std::vector<Point> pts;
        const int kStarPoints = 5;
        for (int i = 0; i < 2 * kStarPoints; ++i) {
            const double a = radians(-90.0) + kPi * i / kStarPoints;
            // Even corners are tips and odd ones notches. The shift of 0.08 * r evens out the
            // height: the top tip is 1.08 * r above cy and the two feet about 1.02 * r below.
            const double rr = r * (i % 2 ? 0.56 : 1.16);
            pts.push_back({cx + rr * std::cos(a), cy + 0.08 * r + rr * std::sin(a)});
        }
        return {pts, {cx, cy + 0.08 * r}, 0.5};
    }
    case GemShape::Round:
        // Dividing by cos(pi/16) makes the 16 sides touch the circle from outside, so paint_gem's
        // round clip cuts the corners off and leaves no gaps. The extra 11.25 degrees, half a
        // step, puts a flat side at the top.
        return {regular(cx, cy, r / std::cos(kPi / 16), 16, -90 + 11.25), {cx, cy}, 0.5};
    }
    // A new GemShape needs its own case above, because paint_gem reads table[0] and so relies on
    // an outline with corners.
    return {};
}

// Shade runs from -1 (turned away from the light) to 1 (facing it), and values beyond are capped.
// At 1 the facet is 62% of the way to white; at -0.78 it goes 66% of the way to a colour at 22%
// brightness, ending near 48% of the base.
void gem_facet(cairo_t *cr, std::initializer_list<Point> pts, Colour base, double shade) {
    Colour c = shade >= 0 ? colour_mix(base, colour_hex(0xffffff), std::min(shade, 1.0) * 0.62)
                          : colour_mix(base, colour_scale(base, 0.22), std::min(-shade, 1.0) * 0.85);
    path_points(cr, std::vector<Point>(pts));
    paint_set(cr, c);
    cairo_fill_preserve(cr);
    // A hair line between facets shows the cut.
    paint_set(cr, colour_with_alpha(colour_mix(c, colour_hex(0xffffff), 0.35), 0.35));
    // The path was preserved by the fill, so this traces the same facet. The width is fixed, not
    // tied to the gem's radius, and the line also covers the faint seam that antialiasing leaves
    // between neighbouring facets.
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
}

} // namespace

// Paints from back to front: shadow, crown facets, table, rim, highlight. The later layers cover
// the rough inner edges of the earlier ones, so the order has to stay.
void paint_gem(cairo_t *cr, int colour, double cx, double cy, double radius) {
    const Colour base = gem_colour(colour);
    const GemShape shape = gem_shape(colour);
    const GemOutline o = gem_outline(shape, cx, cy, radius);
    const size_t n = o.corners.size();
    // Shrinks the outline towards its centre. Corner i and table point i stay in step, which lets
    // the facet loop use one index for both.
    std::vector<Point> table;
    for (const Point &p : o.corners)
        table.push_back({o.centre.x + (p.x - o.centre.x) * o.table, o.centre.y + (p.y - o.centre.y) * o.table});

    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

    // Soft shadow under the stone.
    cairo_save(cr);
    // Moves the shadow down and to the right, away from the light at the upper left. The inner
    // save and restore keep the shift from reaching the stone.
    cairo_translate(cr, radius * 0.05, radius * 0.1);
    if (shape == GemShape::Round)
        cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    else
        path_points(cr, o.corners);
    paint_set(cr, colour_hex(0x000010, 0.35));
    cairo_set_line_width(cr, radius * 0.12);
    // The outer half of the stroke widens the shadow by 0.06 of the radius, and the path is kept
    // for the fill.
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_restore(cr);

    // A round stone is a brilliant cut clipped to its circle.
    if (shape == GemShape::Round) {
        // The shadow's fill used up the path, so the circle is drawn again. From here the clip
        // trims the facets of the 16-sided outline to a true circle.
        cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
        cairo_clip(cr);
    }

    // Crown facets: each side's band split in two, lit by the angle it faces.
    const double light = std::atan2(-1.0, -0.8);
    for (size_t i = 0; i < n; ++i) {
        const Point &p0 = o.corners[i], &p1 = o.corners[(i + 1) % n];
        const Point &t0 = table[i], &t1 = table[(i + 1) % n];
        // The direction from the centre to the middle of this side. Its cosine against the light's
        // direction is 1 for a side facing the upper left and -1 for the one opposite.
        const double face = std::atan2((p0.y + p1.y) / 2 - o.centre.y, (p0.x + p1.x) / 2 - o.centre.x);
        const double shade = std::cos(face - light);
        // The two triangles share the diagonal from p1 to t0 and together fill the band. Their
        // offsets differ so that the cut shows: facing the light they get 1.02 (capped at 1) and
        // 0.75, facing away -0.78 and -1.05 (capped at -1).
        gem_facet(cr, {p0, p1, t0}, base, shade * 0.9 + 0.12);
        gem_facet(cr, {p1, t1, t0}, base, shade * 0.9 - 0.15);
    }

    // The table: a flat top, light at its upper left.
    double minx = table[0].x, maxx = table[0].x, miny = table[0].y, maxy = table[0].y;
    // The table's bounding box gives the gradient its ends, so the shading runs corner to corner
    // whatever the shape.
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

    // The rim is stroked along the circle itself, so with the clip still on its outer half would
    // be cut away.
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
    // The transform applies while the path is built and is undone before the fill. The path keeps
    // its flattened, tilted form, while the gradient stays a plain circle around (hx, hy).
    cairo_save(cr);
    cairo_translate(cr, hx, hy);
    cairo_rotate(cr, radians(-38));
    cairo_scale(cr, 1.0, 0.42);
    cairo_arc(cr, 0, 0, radius * 0.3, 0, 2 * kPi);
    cairo_restore(cr);
    paint_fill_pattern(cr, paint_radial(hx, hy, 0, radius * 0.3,
                                        {{0.0, colour_hex(0xffffff, 0.9)}, {1.0, colour_hex(0xffffff, 0.0)}}));
    paint_sparkle(cr, hx - radius * 0.06, hy - radius * 0.02, radius * 0.28, colour_hex(0xffffff, 0.95));
    // Closes the save at the top, giving the caller back its line settings, source and clip.
    cairo_restore(cr);
}

// ---- the princess ----------------------------------------------------------

void paint_princess(cairo_t *cr, double x, double y, double scale, double breath, double eyes) {
    // The figure is laid out in her own units, about 32 wide, mirrored around x = 16, with the
    // crown near y = 6 and the hem near 62. So (x, y) is the upper left corner of that space, not
    // her middle. Parts are painted from back to front.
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

    // With breath 1 the chest rises 0.7 units, the head 0.56 and the waist 0.21, while the hem has
    // fixed heights, so she breathes without leaving the ground. Any part added to the upper body
    // must include `lift` or it will come loose.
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
    // The path is preserved so that the ink outline follows the same bell.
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
    // `side` is -1 and then 1, which mirrors one drawing around x = 16. The loops further down
    // work the same way.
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
        // Stroking the same curve twice, wide in ink and then narrower in skin colour, leaves an
        // outline of 0.55 on each edge of the arm.
        cairo_stroke_preserve(cr);
        paint_set(cr, skin);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
    }
    // Bodice.
    cairo_move_to(cr, 16 - 4.6 - swell, 30.2 - lift);
    // `swell` moves the top corners and not the waist, so the bodice opens upwards as she breathes
    // in.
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
        // The circles hide the upper ends of the arms, so they must come after them, and they
        // shift with `swell` to stay on the bodice's corners.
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
    // The belt is still drawn in the gold set for the neckline.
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
    // The neck starts 5 units below the head's centre and the head's radius is 7, so the head
    // painted next covers the join.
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
        // An eye open by 0.05 or less is drawn as a curved lid. Above that it is an ellipse at
        // least 0.15 of full height, so a nearly shut eye stays visible: 0.1 is drawn as 0.15. The
        // white glint appears above 0.6, where there is room for it.
        if (eyes > 0.05) {
            cairo_save(cr);
            cairo_translate(cr, ex, eye_y);
            cairo_scale(cr, 1.0, std::max(0.15, eyes));
            cairo_arc(cr, 0, 0, 1.35, 0, 2 * kPi);
            // Restoring before the fill removes the squeeze but keeps the ellipse already in the
            // path.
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
    // Puts a pearl on each crown tip; the middle tip is 1.4 higher than the outer two, hence the
    // extra term.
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

// ---- text ------------------------------------------------------------------

void paint_font(cairo_t *cr, FontFace face, double size) {
    // Call this before measuring or drawing text, since both use the font held by the context.
    // Hinting is off so that outlines and spacing follow the size exactly and do not snap to
    // pixels, and grey antialiasing avoids coloured fringes.
    cairo_set_font_face(cr, font_face(face));
    cairo_set_font_size(cr, size);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// Measures in the context's current font. The box is the ink relative to the pen, so y_bearing is
// negative for letters that stand above the baseline, while the advance is how far the pen moves.
TextBox paint_text_box(cairo_t *cr, const char *text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    return {e.x_bearing, e.y_bearing, e.width, e.height, e.x_advance};
}

// Centres the visible ink, not the advance: with cx 100, x_bearing 2 and width 40 the pen starts
// at 78 and the ink spans 80 to 120. It leaves a path for the caller to stroke or fill.
void paint_text_path_centred(cairo_t *cr, const char *text, double cx, double baseline) {
    const TextBox box = paint_text_box(cr, text);
    cairo_move_to(cr, cx - box.x_bearing - box.width / 2.0, baseline);
    cairo_text_path(cr, text);
}

Image paint_styled_text(int w, int h, const TextStyle &style, const char *text, double cx, double baseline) {
    Canvas canvas(w, h);
    cairo_t *cr = canvas.cr();
    paint_font(cr, style.face, style.size);
    const TextBox box = paint_text_box(cr, text);
    paint_text_path_centred(cr, text, cx, baseline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (style.outline_width > 0) {
        paint_set(cr, style.outline);
        // The stroke straddles the letter's edge and the fill then covers its inner half, so twice
        // the width leaves outline_width showing outside.
        cairo_set_line_width(cr, style.outline_width * 2.0);
        cairo_stroke_preserve(cr);
    }
    // The gradient spans the ink from its top to its bottom, so `top` and `bottom` show in full
    // whatever the text's height.
    paint_fill_pattern(cr, paint_linear(0, baseline + box.y_bearing, 0, baseline + box.y_bearing + box.height,
                                        {{0.0, style.top}, {1.0, style.bottom}}));
    // The glow step keeps the picture's size, so w and h must leave room round the text for both
    // outline and glow.
    Image img = canvas.finish();
    if (style.glow_radius > 0)
        img = image_with_glow(img, style.glow_radius, style.glow, 1.6);
    return img;
}

// ---- whole-picture filters --------------------------------------------------

namespace {

// One box pass along rows (or columns when `vertical`), premultiplied floats.
void box_pass(std::vector<float> &px, int w, int h, int radius, bool vertical) {
    // Keeps a running sum over 2 * radius + 1 pixels, so the cost does not grow with the radius.
    // Pixels beyond the edge count as zero but the divisor stays the same, so edges fade out. With
    // radius 1 the row 0 0 3 0 0 becomes 0 1 1 1 0.
    const int len = vertical ? h : w, lines = vertical ? w : h;
    std::vector<float> line(size_t(len) * 4), out(size_t(len) * 4);
    const float norm = 1.0f / float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < len; ++i) {
            const size_t idx = vertical ? (size_t(i) * w + l) : (size_t(l) * w + i);
            for (int c = 0; c < 4; ++c)
                line[size_t(i) * 4 + c] = px[idx * 4 + c];
        }
        float sum[4] = {0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < len)
                for (int c = 0; c < 4; ++c)
                    sum[c] += line[size_t(i) * 4 + c];
        for (int i = 0; i < len; ++i) {
            for (int c = 0; c < 4; ++c)
                out[size_t(i) * 4 + c] = sum[c] * norm;
            // Moves the window from i to i + 1: one pixel enters on the right and one leaves on
            // the left, and each is skipped when it lies outside the line.
            const int add = i + radius + 1, drop = i - radius;
            for (int c = 0; c < 4; ++c) {
                if (add < len)
                    sum[c] += line[size_t(add) * 4 + c];
                if (drop >= 0)
                    sum[c] -= line[size_t(drop) * 4 + c];
            }
        }
        for (int i = 0; i < len; ++i) {
            const size_t idx = vertical ? (size_t(i) * w + l) : (size_t(l) * w + i);
            for (int c = 0; c < 4; ++c)
                px[idx * 4 + c] = out[size_t(i) * 4 + c];
        }
    }
}

// Rounds to the nearest step and clamps first, so small overshoots from the float sums cannot wrap
// round: 0.5 becomes 128.
uint8_t to_byte(double v) { return uint8_t(std::lround(clamp01(v) * 255.0)); }

} // namespace

// A radius of zero or less returns a plain copy. Otherwise three box blurs in each direction come
// close to a Gaussian. Each uses half the radius, at least 1, so radius 6 spreads 9 pixels and
// radius 1 spreads 3.
Image image_blur(const Image &src, int radius) {
    if (radius <= 0)
        return src;
    std::vector<float> px(size_t(src.w) * src.h * 4);
    for (size_t i = 0; i < size_t(src.w) * src.h; ++i) {
        // Colours are weighted by alpha before blurring; otherwise the hidden colour of clear
        // pixels would bleed into the edges.
        const float a = src.rgba[i * 4 + 3] / 255.0f;
        for (int c = 0; c < 3; ++c)
            px[i * 4 + c] = src.rgba[i * 4 + c] / 255.0f * a;
        px[i * 4 + 3] = a;
    }
    const int pass_radius = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        box_pass(px, src.w, src.h, pass_radius, false);
        box_pass(px, src.w, src.h, pass_radius, true);
    }
    Image out(src.w, src.h);
    for (size_t i = 0; i < size_t(src.w) * src.h; ++i) {
        const float a = px[i * 4 + 3];
        // Divides the alpha back out. Where almost none is left the quotient would be rounding
        // noise, so the colour is set to zero.
        for (int c = 0; c < 3; ++c)
            out.rgba[i * 4 + c] = a > 1e-6f ? to_byte(px[i * 4 + c] / a) : 0;
        out.rgba[i * 4 + 3] = to_byte(a);
    }
    return out;
}

// Lays `src` on `dst` with its corner at (dx, dy), which may be negative; pixels that fall outside
// are skipped. Both pictures hold colours not multiplied by alpha, so the sum is divided by the
// joint alpha. Half-clear white over solid black gives oa = 1 and a mid grey.
void image_over(Image &dst, const Image &src, int dx, int dy) {
    for (int y = 0; y < src.h; ++y) {
        const int ty = y + dy;
        if (ty < 0 || ty >= dst.h)
            continue;
        for (int x = 0; x < src.w; ++x) {
            const int tx = x + dx;
            if (tx < 0 || tx >= dst.w)
                continue;
            const uint8_t *s = src.at(x, y);
            uint8_t *d = dst.at(tx, ty);
            const double sa = s[3] / 255.0, da = d[3] / 255.0;
            const double oa = sa + da * (1.0 - sa);
            // Both pixels are fully clear, and dividing by oa below would divide by zero.
            if (oa <= 0.0) {
                d[0] = d[1] = d[2] = d[3] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c)
                d[c] = to_byte((s[c] / 255.0 * sa + d[c] / 255.0 * da * (1.0 - sa)) / oa);
            d[3] = to_byte(oa);
        }
    }
}

Image image_with_glow(const Image &src, int radius, Colour glow, double strength) {
    const Image blurred = image_blur(src, radius);
    Image out(src.w, src.h);
    for (int y = 0; y < src.h; ++y) {
        for (int x = 0; x < src.w; ++x) {
            uint8_t *o = out.at(x, y);
            o[0] = to_byte(glow.r);
            o[1] = to_byte(glow.g);
            o[2] = to_byte(glow.b);
            o[3] = to_byte(std::min(1.0, blurred.at(x, y)[3] / 255.0 * strength) * glow.a);
        }
    }
    image_over(out, src);
    return out;
}

// Gives each pixel the highest alpha among itself and its eight neighbours, which grows the shape
// by one pixel, corners included. The original then covers the middle and leaves a thin edge.
// There is no room for the edge where the art touches the picture's border.
Image image_outline(const Image &src, Colour edge) {
    Image out(src.w, src.h);
    for (int y = 0; y < src.h; ++y) {
        for (int x = 0; x < src.w; ++x) {
            int most = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx >= 0 && sy >= 0 && sx < src.w && sy < src.h)
                        most = std::max(most, int(src.at(sx, sy)[3]));
                }
            uint8_t *o = out.at(x, y);
            o[0] = to_byte(edge.r);
            o[1] = to_byte(edge.g);
            o[2] = to_byte(edge.b);
            o[3] = to_byte(most / 255.0 * edge.a);
        }
    }
    image_over(out, src);
    return out;
}

void paint_image(cairo_t *cr, const Image &img, double x, double y, double alpha) {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.w, img.h);
    cairo_surface_flush(s);
    unsigned char *data = cairo_image_surface_get_data(s);
    // Cairo may pad its rows, so each row is found through the stride and not through the width.
    const int stride = cairo_image_surface_get_stride(s);
    for (int py = 0; py < img.h; ++py) {
        uint32_t *row = reinterpret_cast<uint32_t *>(data + size_t(py) * stride);
        for (int px = 0; px < img.w; ++px) {
            const uint8_t *p = img.at(px, py);
            const unsigned a = p[3];
            // ARGB32 expects colours already multiplied by alpha, packed in a native 32-bit word.
            // Adding 127 rounds to nearest: 200 at alpha 128 becomes 100. A full channel comes out
            // equal to alpha, never above it, as the format requires.
            const unsigned r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            row[px] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Tells cairo that the pixels were written directly, so it does not go on using what it knew
    // of the surface before.
    cairo_surface_mark_dirty(s);
    cairo_save(cr);
    cairo_set_source_surface(cr, s, x, y);
    // The filter belongs to the pattern that cairo_set_source_surface has just made, so it has to
    // be set after that call.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

// ---- seeded randomness --------------------------------------------------------

uint32_t paint_hash(uint32_t x, uint32_t y, uint32_t seed) {
    // The same three numbers give the same result on every run, which keeps the art repeatable.
    // Unsigned arithmetic wraps by definition; the shifts and multiplications below then spread
    // each input bit over the word.
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// Gives a smooth value from 0 to 1 by blending hashed values at the four surrounding grid points.
// With a positive `period` the pattern repeats after that many cells in both directions, so it can
// tile; otherwise it does not wrap.
double paint_noise(double x, double y, uint32_t seed, int period) {
    // floor, not truncation, keeps cells even across zero: x = -0.25 lies in cell -1 at 0.75 of
    // its width.
    const double fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    const double tx = x - fx, ty = y - fy;
    // Eases the blend so that its slope is zero at grid points and cell borders do not show: 0.25
    // becomes about 0.156, and 0.5 stays 0.5.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    auto lattice = [&](int lx, int ly) {
        if (period > 0) {
            lx = ((lx % period) + period) % period;
            ly = ((ly % period) + period) % period;
        }
        return (paint_hash(uint32_t(lx), uint32_t(ly), seed) & 0xffffff) / double(0xffffff);
    };
    const double a = lattice(ix, iy), b = lattice(ix + 1, iy);
    const double c = lattice(ix, iy + 1), d = lattice(ix + 1, iy + 1);
    // Blends along x on the upper and lower grid lines, then between those two along y.
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Each call advances the state and returns it, so results depend on the seed and on how many draws
// came before. Zero would map to zero for ever, so the state has to be nonzero.
uint32_t Rng::next() {
    // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// Uses the upper 24 bits of one draw, divided by 2 to the 24th, so the fraction can be 0 but stays
// below 1.
double Rng::uniform(double lo, double hi) { return lo + (hi - lo) * ((next() >> 8) / double(1u << 24)); }

// Gives 0 to n - 1. For n of zero or less it returns 0 without drawing, so the sequence does not
// move on.
int Rng::below(int n) { return n <= 0 ? 0 : int(next() % uint32_t(n)); }

// The same seed and arguments give the same sky. Star centres lie inside the rectangle, but
// nothing clips the light, so it can spill a few units past the edges.
void paint_starfield(cairo_t *cr, double x, double y, double w, double h, int count, uint32_t seed) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const double sx = x + rng.uniform(0, w), sy = y + rng.uniform(0, h);
        // One draw picks the kind of star: 4% sparkle, 16% are larger dots and the rest small
        // ones. A second picks the tint: 30% bluish, 15% warm, the others white.
        const double pick = rng.uniform(0, 1);
        const double tint = rng.uniform(0, 1);
        Colour c = tint < 0.3 ? colour_hex(0xbfd4ff) : (tint < 0.45 ? colour_hex(0xfff0c8) : colour_hex(0xffffff));
        if (pick < 0.04) {
            paint_sparkle(cr, sx, sy, rng.uniform(3.0, 5.5), colour_with_alpha(c, 0.95));
        } else {
            const double r = pick < 0.2 ? rng.uniform(0.6, 1.0) : rng.uniform(0.25, 0.55);
            // Draws happen in a fixed order: radius, glow, then core. Adding or moving one changes
            // every later star for the same seed.
            paint_glow(cr, sx, sy, r * 3.0, colour_with_alpha(c, rng.uniform(0.25, 0.5)));
            cairo_arc(cr, sx, sy, r, 0, 2 * kPi);
            paint_set(cr, colour_with_alpha(c, rng.uniform(0.5, 1.0)));
            cairo_fill(cr);
        }
    }
}
