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
    static const GemShape kShapes[PAINT_GEM_COLOURS] = {GemShape::Heart,    GemShape::Square, GemShape::Rhombus,
                                                        GemShape::Triangle, GemShape::Star,   GemShape::Round};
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
        return {{{cx, cy - r * 1.08}, {cx + r * 0.84, cy}, {cx, cy + r * 1.08}, {cx - r * 0.84, cy}}, {cx, cy}, 0.48};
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
    paint_fill_pattern(
        cr,
        paint_linear(
            minx, miny, maxx, maxy,
            {{0.0, colour_mix(base, colour_hex(0xffffff), 0.55)}, {0.55, base}, {1.0, colour_scale(base, 0.75)}}),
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

namespace {
// The princess is drawn in a 32 x 64 box: her middle, her head and her gown. The
// other numbers in her steps are the outlines' points and pens in that box.
constexpr double kMidX = 16.0;
constexpr double kHeadY = 19.5; // the head's centre, breathing out
constexpr double kHeadRadius = 7.0;
constexpr double kWaistY = 37.5;
constexpr double kGownHalfWidth = 13.0; // the gown's shading runs across this
// How far a full in-breath lifts her (units): the chest, and what follows it.
constexpr double kBreathLift = 0.7;
constexpr double kBreathSwell = 0.35; // the bodice widens by this each side
constexpr double kHeadFollows = 0.8;  // the head rises this part of the lift
constexpr double kWaistFollows = 0.3; // the waist this part
// The eyes: below the head's centre, apart from its middle, and how open they
// must be to be drawn open and to catch a glint.
constexpr double kEyeDrop = 1.6;
constexpr double kEyeSpacing = 2.7;
constexpr double kEyesShut = 0.05;
constexpr double kEyesGlint = 0.6;
constexpr double kEyeMinOpen = 0.15;
constexpr double kCrownRise = 6.8; // the crown's band above the head's centre

struct PrincessColours {
    Colour skin = colour_hex(0xffdcc4), skin_dark = colour_hex(0xe9a98f);
    Colour hair = colour_hex(0xf6c14a), hair_dark = colour_hex(0xc4801e);
    Colour gown = colour_hex(0xea4f93), gown_dark = colour_hex(0x9c1f62), gown_light = colour_hex(0xff9cc8);
    Colour gold = colour_hex(0xffd45a), gold_dark = colour_hex(0xb27a12);
    Colour ink = colour_hex(0x2a1030);
    Colour iris = colour_hex(0x1c1a52), shut_eye = colour_hex(0x2b2a6e);
    Colour cheek = colour_hex(0xff7a9a, 0.45), lips = colour_hex(0xb0364e);
};

// Where the breath puts her this frame.
struct Pose {
    double lift;  // chest and head rise on the in-breath
    double swell; // and the bodice widens a touch
    double head_y;
    double waist;
};

// Hair behind the head and shoulders.
void princess_hair_back(cairo_t *cr, const PrincessColours &c, const Pose &pose) {
    cairo_move_to(cr, kMidX - 8.2, pose.head_y - 1);
    cairo_curve_to(cr, kMidX - 9.5, pose.head_y + 7, kMidX - 9.8, pose.head_y + 12, kMidX - 7.5, pose.head_y + 15.5);
    cairo_line_to(cr, kMidX + 7.5, pose.head_y + 15.5);
    cairo_curve_to(cr, kMidX + 9.8, pose.head_y + 12, kMidX + 9.5, pose.head_y + 7, kMidX + 8.2, pose.head_y - 1);
    cairo_close_path(cr);
    paint_fill_pattern(cr, paint_linear(0, pose.head_y - 2, 0, pose.head_y + 16, {{0.0, c.hair}, {1.0, c.hair_dark}}));
}

// Gown: a bell from the waist to the ground, with a lighter front panel.
void princess_gown(cairo_t *cr, const PrincessColours &c, const Pose &pose) {
    cairo_move_to(cr, kMidX - 4.2, pose.waist);
    cairo_curve_to(cr, kMidX - 6.5, pose.waist + 8, kMidX - 11.5, 54, kMidX - 12.8, 61.2);
    cairo_curve_to(cr, kMidX - 6, 62.6, kMidX + 6, 62.6, kMidX + 12.8, 61.2);
    cairo_curve_to(cr, kMidX + 11.5, 54, kMidX + 6.5, pose.waist + 8, kMidX + 4.2, pose.waist);
    cairo_close_path(cr);
    paint_fill_pattern(cr,
                       paint_linear(kMidX - kGownHalfWidth, 0, kMidX + kGownHalfWidth, 0,
                                    {{0.0, c.gown_dark}, {0.35, c.gown}, {0.55, c.gown_light}, {1.0, c.gown_dark}}),
                       true);
    paint_set(cr, c.ink);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // Front panel and folds.
    cairo_move_to(cr, kMidX - 1.6, pose.waist + 1);
    cairo_curve_to(cr, kMidX - 3, 50, kMidX - 4.5, 56, kMidX - 5, 61.8);
    cairo_line_to(cr, kMidX + 5, 61.8);
    cairo_curve_to(cr, kMidX + 4.5, 56, kMidX + 3, 50, kMidX + 1.6, pose.waist + 1);
    cairo_close_path(cr);
    paint_set(cr, colour_with_alpha(colour_hex(0xffe0f0), 0.55));
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, kMidX + side * 3.3, pose.waist + 4);
        cairo_curve_to(cr, kMidX + side * 6, 50, kMidX + side * 8, 55, kMidX + side * 9, 61);
        paint_set(cr, colour_with_alpha(c.gown_dark, 0.6));
        cairo_set_line_width(cr, 0.7);
        cairo_stroke(cr);
    }
    // Gold hem.
    cairo_move_to(cr, kMidX - 12.6, 60.3);
    cairo_curve_to(cr, kMidX - 6, 61.7, kMidX + 6, 61.7, kMidX + 12.6, 60.3);
    paint_set(cr, c.gold);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
}

// Arms: puffed sleeves, then arms bent so the hands meet at the waist.
void princess_arms(cairo_t *cr, const PrincessColours &c, const Pose &pose) {
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, kMidX + side * 5.6, 31.5 - pose.lift);
        cairo_curve_to(cr, kMidX + side * 7.4, 34 - pose.lift, kMidX + side * 6.4, 38.5, kMidX + side * 2.2,
                       40.0 - pose.lift * kWaistFollows);
        paint_set(cr, c.ink);
        cairo_set_line_width(cr, 3.1);
        cairo_stroke_preserve(cr);
        paint_set(cr, c.skin);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
    }
}

// Bodice.
void princess_bodice(cairo_t *cr, const PrincessColours &c, const Pose &pose) {
    cairo_move_to(cr, kMidX - 4.6 - pose.swell, 30.2 - pose.lift);
    cairo_line_to(cr, kMidX + 4.6 + pose.swell, 30.2 - pose.lift);
    cairo_line_to(cr, kMidX + 4.0, pose.waist + 0.5);
    cairo_line_to(cr, kMidX, pose.waist + 2.2);
    cairo_line_to(cr, kMidX - 4.0, pose.waist + 0.5);
    cairo_close_path(cr);
    paint_fill_pattern(
        cr, paint_linear(kMidX - 5, 0, kMidX + 5, 0, {{0.0, c.gown_dark}, {0.45, c.gown_light}, {1.0, c.gown}}), true);
    paint_set(cr, c.ink);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
    // Sleeves.
    for (int side = -1; side <= 1; side += 2) {
        cairo_arc(cr, kMidX + side * (5.2 + pose.swell), 31.2 - pose.lift, 2.5, 0, 2 * kPi);
        paint_set(cr, c.gown_light);
        cairo_fill_preserve(cr);
        paint_set(cr, c.ink);
        cairo_set_line_width(cr, 0.6);
        cairo_stroke(cr);
    }
    // Gold neckline and belt, the hands over the belt.
    cairo_move_to(cr, kMidX - 4.4, 30.4 - pose.lift);
    cairo_curve_to(cr, kMidX - 2, 33 - pose.lift, kMidX + 2, 33 - pose.lift, kMidX + 4.4, 30.4 - pose.lift);
    paint_set(cr, c.gold);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    cairo_move_to(cr, kMidX - 4.3, pose.waist + 0.2);
    cairo_line_to(cr, kMidX + 4.3, pose.waist + 0.2);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_arc(cr, kMidX, pose.waist + 0.6 - pose.lift * kWaistFollows, 1.7, 0, 2 * kPi);
    paint_set(cr, c.skin);
    cairo_fill_preserve(cr);
    paint_set(cr, c.skin_dark);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

// Neck and head.
void princess_head(cairo_t *cr, const PrincessColours &c, const Pose &pose) {
    cairo_rectangle(cr, kMidX - 1.4, pose.head_y + 5, 2.8, 5);
    paint_set(cr, c.skin_dark);
    cairo_fill(cr);
    cairo_arc(cr, kMidX, pose.head_y, kHeadRadius, 0, 2 * kPi);
    paint_fill_pattern(cr, paint_radial(kMidX - 2, pose.head_y - 2, 1, 8, {{0.0, colour_hex(0xfff0e4)}, {1.0, c.skin}}),
                       true);
    paint_set(cr, c.ink);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

// Fringe over the forehead and locks framing the face.
void princess_fringe(cairo_t *cr, const PrincessColours &c, const Pose &pose) {
    cairo_move_to(cr, kMidX - 7.4, pose.head_y + 1.5);
    cairo_curve_to(cr, kMidX - 8.2, pose.head_y - 6, kMidX - 3, pose.head_y - 8.6, kMidX + 1, pose.head_y - 7.6);
    cairo_curve_to(cr, kMidX + 6, pose.head_y - 7.6, kMidX + 8.4, pose.head_y - 4, kMidX + 7.4, pose.head_y + 1.5);
    cairo_curve_to(cr, kMidX + 6.2, pose.head_y - 1.5, kMidX + 4, pose.head_y - 3.0, kMidX + 1.5, pose.head_y - 2.6);
    cairo_curve_to(cr, kMidX - 1, pose.head_y - 3.8, kMidX - 5, pose.head_y - 2.5, kMidX - 7.4, pose.head_y + 1.5);
    cairo_close_path(cr);
    paint_fill_pattern(
        cr, paint_linear(0, pose.head_y - 8, 0, pose.head_y + 2, {{0.0, colour_hex(0xffe08a)}, {1.0, c.hair}}), true);
    paint_set(cr, colour_with_alpha(c.hair_dark, 0.9));
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, kMidX + side * 6.6, pose.head_y - 1);
        cairo_curve_to(cr, kMidX + side * 7.8, pose.head_y + 4, kMidX + side * 7.4, pose.head_y + 8, kMidX + side * 8.4,
                       pose.head_y + 11);
        paint_set(cr, c.hair);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
    }
}

// Face: eyes (open or shut), rosy cheeks, a smile.
void princess_face(cairo_t *cr, const PrincessColours &c, const Pose &pose, double eyes) {
    const double eye_y = pose.head_y + kEyeDrop;
    for (int side = -1; side <= 1; side += 2) {
        const double ex = kMidX + side * kEyeSpacing;
        if (eyes > kEyesShut) {
            cairo_save(cr);
            cairo_translate(cr, ex, eye_y);
            cairo_scale(cr, 1.0, std::max(kEyeMinOpen, eyes));
            cairo_arc(cr, 0, 0, 1.35, 0, 2 * kPi);
            cairo_restore(cr);
            paint_set(cr, c.iris);
            cairo_fill(cr);
            if (eyes > kEyesGlint) {
                cairo_arc(cr, ex - 0.35, eye_y - 0.45, 0.42, 0, 2 * kPi);
                paint_set(cr, colour_hex(0xffffff));
                cairo_fill(cr);
            }
        } else {
            cairo_move_to(cr, ex - 1.2, eye_y);
            cairo_curve_to(cr, ex - 0.5, eye_y + 0.8, ex + 0.5, eye_y + 0.8, ex + 1.2, eye_y);
            paint_set(cr, c.shut_eye);
            cairo_set_line_width(cr, 0.6);
            cairo_stroke(cr);
        }
        cairo_arc(cr, kMidX + side * 4.3, eye_y + 2.3, 1.2, 0, 2 * kPi);
        paint_set(cr, c.cheek);
        cairo_fill(cr);
    }
    cairo_move_to(cr, kMidX - 1.5, pose.head_y + 4.4);
    cairo_curve_to(cr, kMidX - 0.6, pose.head_y + 5.4, kMidX + 0.6, pose.head_y + 5.4, kMidX + 1.5, pose.head_y + 4.4);
    paint_set(cr, c.lips);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
}

// Crown: three points with a jewel in the middle.
void princess_crown(cairo_t *cr, const PrincessColours &c, const Pose &pose) {
    const double crown_y = pose.head_y - kCrownRise;
    cairo_move_to(cr, kMidX - 5, crown_y + 1.5);
    cairo_line_to(cr, kMidX - 5.6, crown_y - 4.2);
    cairo_line_to(cr, kMidX - 2.6, crown_y - 1.6);
    cairo_line_to(cr, kMidX, crown_y - 5.6);
    cairo_line_to(cr, kMidX + 2.6, crown_y - 1.6);
    cairo_line_to(cr, kMidX + 5.6, crown_y - 4.2);
    cairo_line_to(cr, kMidX + 5, crown_y + 1.5);
    cairo_close_path(cr);
    paint_fill_pattern(
        cr,
        paint_linear(0, crown_y - 6, 0, crown_y + 2, {{0.0, colour_hex(0xfff2b0)}, {0.5, c.gold}, {1.0, c.gold_dark}}),
        true);
    paint_set(cr, colour_hex(0x6b4208));
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    for (int i = -1; i <= 1; ++i) {
        cairo_arc(cr, kMidX + i * 5.6, crown_y - 4.4 - (i == 0 ? 1.4 : 0), 0.8, 0, 2 * kPi);
        paint_set(cr, colour_hex(0xfff6d0));
        cairo_fill(cr);
    }
    cairo_arc(cr, kMidX, crown_y - 0.6, 1.2, 0, 2 * kPi);
    paint_set(cr, colour_hex(0xff3a6a));
    cairo_fill(cr);
}

} // namespace

void paint_princess(cairo_t *cr, double x, double y, double scale, double breath, double eyes) {
    const PrincessColours c;
    const double lift = breath * kBreathLift;
    const Pose pose{lift, breath * kBreathSwell, kHeadY - lift * kHeadFollows, kWaistY - lift * kWaistFollows};

    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    princess_hair_back(cr, c, pose);
    princess_gown(cr, c, pose);
    princess_arms(cr, c, pose);
    princess_bodice(cr, c, pose);
    princess_head(cr, c, pose);
    princess_fringe(cr, c, pose);
    princess_face(cr, c, pose, eyes);
    princess_crown(cr, c, pose);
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
