// particles.cpp -- generates the particle pictures: glowing hearts and sparks in
// the six gem colours (on black, for additive drawing) and a confetti scrap.
#include "art/figures.h"
#include "formats/output.h"
#include "paint/layers.h"
#include "sections.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kGlowSide = 64; // hearts and sparks: drawn 36 and 38 units, filtered down
constexpr int kConfettiSide = 32;

// A heart about 2 units wide centred on the origin, point downwards.
void heart_path(cairo_t *cr, double cx, double cy, double scale) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, scale, scale);
    cairo_move_to(cr, 0.0, 0.92);
    cairo_curve_to(cr, -0.28, 0.68, -1.0, 0.28, -1.0, -0.26);
    cairo_curve_to(cr, -1.0, -0.78, -0.38, -0.98, 0.0, -0.52);
    cairo_curve_to(cr, 0.38, -0.98, 1.0, -0.78, 1.0, -0.26);
    cairo_curve_to(cr, 1.0, 0.28, 0.28, 0.68, 0.0, 0.92);
    cairo_close_path(cr);
    cairo_restore(cr);
}

Image make_heart(Light colour) {
    const double c = kGlowSide * 0.5;
    const double scale = kGlowSide * 0.29;

    Layer glow;
    {
        Canvas canvas(kGlowSide, kGlowSide);
        heart_path(canvas.cr(), c, c + 1.0, scale * 1.08);
        cairo_set_source_rgb(canvas.cr(), 1, 1, 1);
        cairo_fill(canvas.cr());
        Layer mask = layer_from(canvas.finish());
        blur(mask, 4.5f);
        glow = tinted(mask, colour, 1.0f);
    }

    Canvas canvas(kGlowSide, kGlowSide);
    cairo_t *cr = canvas.cr();
    heart_path(cr, c, c + 1.0, scale);
    // Hot and pale towards the upper left, the full colour at the rim.
    cairo_pattern_t *fill =
        cairo_pattern_create_radial(c - scale * 0.35, c - scale * 0.3, scale * 0.05, c, c, scale * 1.15);
    const Light hot = colour_mix(colour, {1, 1, 1}, 0.75f);
    const Light rim = colour_scale(colour, 0.85f);
    cairo_pattern_add_color_stop_rgb(fill, 0.0, hot.r, hot.g, hot.b);
    cairo_pattern_add_color_stop_rgb(fill, 0.55, colour.r, colour.g, colour.b);
    cairo_pattern_add_color_stop_rgb(fill, 1.0, rim.r, rim.g, rim.b);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    // A small bright glint on the left lobe.
    cairo_arc(cr, c - scale * 0.48, c - scale * 0.32, scale * 0.16, 0, 2 * kPiF);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);

    Layer body = layer_from(canvas.finish());
    Layer light(kGlowSide, kGlowSide);
    add(light, glow, 0.85f);
    add(light, body, 0.9f);
    return on_black(light);
}

Image make_spark(Light colour) {
    const float edge = kGlowSide * 0.5f;
    const Light pale = colour_mix(colour, {1, 1, 1}, 0.5f);
    return centred_light(kGlowSide, [&](float dx, float dy) {
        const float r2 = dx * dx + dy * dy;
        const float r = std::sqrt(r2);
        const float core = 1.2f * std::exp(-r2 / (2.0f * 3.0f * 3.0f));
        const float halo =
            0.95f * std::exp(-r2 / (2.0f * 7.0f * 7.0f)) + 0.25f * std::exp(-r2 / (2.0f * 10.0f * 10.0f));
        // Four long rays along the axes, four short ones on the diagonals.
        auto ray = [](float along, float across, float length, float width) {
            const float t = 1.0f - std::fabs(along) / length;
            if (t <= 0.0f)
                return 0.0f;
            return t * t * std::exp(-across * across / (2.0f * width * width));
        };
        const float du = (dx + dy) * 0.70710678f, dv = (dx - dy) * 0.70710678f;
        const float rays = 1.0f * (ray(dx, dy, edge - 2.0f, 1.1f) + ray(dy, dx, edge - 2.0f, 1.1f)) +
                           0.45f * (ray(du, dv, edge * 0.5f, 0.8f) + ray(dv, du, edge * 0.5f, 0.8f));
        const float fence = smoothstep(edge, edge - 4.0f, r); // black at the border
        Light l{(core + rays * pale.r + halo * colour.r) * fence, (core + rays * pale.g + halo * colour.g) * fence,
                (core + rays * pale.b + halo * colour.b) * fence};
        // The white-hot core takes on the colour a little.
        l.r = l.r * (0.8f + 0.2f * colour.r);
        l.g = l.g * (0.8f + 0.2f * colour.g);
        l.b = l.b * (0.8f + 0.2f * colour.b);
        return l;
    });
}

// A curled scrap of foil: pink fading to gold, with a sheen across it.
Image make_confetti() {
    Canvas canvas(kConfettiSide, kConfettiSide);
    cairo_t *cr = canvas.cr();
    cairo_translate(cr, 16, 16);
    cairo_rotate(cr, -0.5);
    cairo_move_to(cr, -11, -4);
    cairo_curve_to(cr, -4, -8, 3, 0, 11, -4);
    cairo_line_to(cr, 11, 4);
    cairo_curve_to(cr, 3, 8, -4, 0, -11, 4);
    cairo_close_path(cr);
    paint_fill_pattern(
        cr,
        paint_linear(-11, 0, 11, 0,
                     {{0.0, {1.0, 0.42, 0.72, 1.0}}, {0.5, {0.98, 0.62, 0.55, 1.0}}, {1.0, {1.0, 0.84, 0.32, 1.0}}}),
        true);
    cairo_set_source_rgba(cr, 0.45, 0.1, 0.35, 0.8);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_move_to(cr, -9, -1);
    cairo_curve_to(cr, -3, -5, 3, 2, 9, -1.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    return canvas.finish();
}

} // namespace

void gen_particle_art() {
    char name[64];
    for (int i = 0; i < PAINT_GEM_COLOURS; ++i) {
        std::snprintf(name, sizeof name, "gfx/particle/heart/%02d.tga", i + 1);
        save_tga(name, make_heart(gem_light(i)), false);
        std::snprintf(name, sizeof name, "gfx/particle/spark/%02d.tga", i + 1);
        save_tga(name, make_spark(gem_light(i)), false);
    }
    save_tga("gfx/particle/confetti.tga", make_confetti(), true);
}
