// splash.cpp -- generates the splash picture: the title "Pinecrest" over a night
// sky, a castle on a pine-clad crest, floating gems and the princess.
#include "art/figures.h"
#include "formats/output.h"
#include "paint/layers.h"
#include "paint/random.h"
#include "paint/text.h"
#include "sections.h"

#include <cmath>

namespace {

// Paints one 512 by 512 scene from back to front on a single cairo context, each helper laying its
// part over what earlier calls left there. gen_splash sets the order, and that order does the
// hiding: the crest covers the foot of the castle, the path runs over the crest, and the vignette
// darkens everything, the title included. The helpers share nothing but the context and its
// coordinates, in which y grows downwards. Shapes that meet, such as door, crest and path, agree
// through matching literal numbers, so they have to be moved together.
constexpr int kSize = 512;
// Moving this shifts the sky gradient, the star field and both ridges, but not the crest or the
// castle, whose coordinates are fixed.
constexpr double kHorizon = 330; // where the far hills meet the sky

void sky(cairo_t *cr) {
    // Covers the whole square, not just the part above the hills, so every later translucent layer
    // has a painted ground to blend with.
    cairo_rectangle(cr, 0, 0, kSize, kSize);
    paint_fill_pattern(cr, paint_linear(0, 0, 0, kHorizon + 40,
                                        {{0.0, colour_hex(0x04051a)},
                                         {0.45, colour_hex(0x121748)},
                                         {0.78, colour_hex(0x35226e)},
                                         {1.0, colour_hex(0x7a3f86)}}));
}

// A soft band of nebula across the sky, from layered noise.
void nebula(cairo_t *cr) {
    // Built at half size and drawn at twice the scale: the cloud is soft anyway, and this needs a
    // quarter of the noise samples.
    Image cloud(kSize / 2, kSize / 2);
    const Colour violet = colour_hex(0x9a5cff), teal = colour_hex(0x3fc6ff);
    for (int y = 0; y < cloud.h; ++y) {
        for (int x = 0; x < cloud.w; ++x) {
            double n = 0, amp = 0.5, f = 1.0 / 40;
            for (int octave = 0; octave < 5; ++octave, amp *= 0.5, f *= 2)
                n += amp * value_noise(x * f, y * f, 0x5eb1a + octave);
            // Brightest along a band rising from lower left to upper right.
            const double band = (y - (cloud.h * 0.62 - x * 0.45)) / (cloud.h * 0.22);
            // A bell curve across the band. Its centre line falls from row 158.7 at x = 0 to row
            // 43.5 at x = 256, and 56 rows away from it the weight is down to 0.37.
            const double weight = std::exp(-band * band);
            // Subtracting 0.38 opens clear gaps between the wisps; the floor at 0 also keeps a
            // negative value out of the byte conversion below.
            const double density = std::max(0.0, n - 0.38) * 2.2 * weight;
            const Colour c = colour_mix(violet, teal, value_noise(x / 30.0, y / 30.0, 0x7ea1));
            uint8_t *p = cloud.at(x, y);
            p[0] = uint8_t(c.r * 255);
            p[1] = uint8_t(c.g * 255);
            p[2] = uint8_t(c.b * 255);
            // Density is capped at 1 before scaling, so alpha stops at 150 and the sky shows
            // through even the thickest cloud. The colour bytes are not multiplied by alpha.
            p[3] = uint8_t(std::min(1.0, density) * 150);
        }
    }
    cairo_save(cr);
    cairo_scale(cr, 2, 2);
    paint_image(cr, image_blur(cloud, 2), 0, 0);
    cairo_restore(cr);
}

void moon(cairo_t *cr) {
    const double x = 462, y = 44, r = 22;
    paint_glow(cr, x, y, r * 3.4, colour_hex(0xbfc8ff, 0.35));
    // The moon is drawn in a group of its own so that the cut below erases only the disc, not the
    // sky already painted behind it.
    cairo_push_group(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    paint_fill_pattern(cr,
                       paint_radial(x - 6, y - 6, 2, r, {{0.0, colour_hex(0xfffbe8)}, {1.0, colour_hex(0xe8dcb8)}}));
    // DEST_OUT removes what the next shape covers, and only that shape's alpha counts, not its
    // black. A circle of radius 19.8 set 12 right and 7 up leaves a crescent on the lower left.
    // Popping the group restores the earlier operator.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_arc(cr, x + 12, y - 7, r * 0.9, 0, 2 * kPi);
    paint_set(cr, colour_hex(0x000000));
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

// A rolling ridge line from left to right, filled down to the bottom.
void ridge(cairo_t *cr, double base, double height, double wavelength, uint32_t seed, Colour top, Colour bottom) {
    cairo_move_to(cr, 0, kSize);
    // 512 is a multiple of 4, so the last point falls exactly on the right edge and the ridge
    // leaves no gap there.
    for (int x = 0; x <= kSize; x += 4) {
        double h = 0, amp = 1, f = 1.0 / wavelength;
        // Fixing the second noise coordinate at 0.5 turns the noise into a one-dimensional
        // profile. The weights 1, 0.45 and 0.2025 add up to 1.65 and h is not divided by that, so
        // height is a scale rather than a limit.
        for (int octave = 0; octave < 3; ++octave, amp *= 0.45, f *= 2.2)
            h += amp * value_noise(x * f, 0.5, seed + octave);
        cairo_line_to(cr, x, base - h * height);
    }
    cairo_line_to(cr, kSize, kSize);
    cairo_close_path(cr);
    paint_fill_pattern(cr, paint_linear(0, base - height, 0, kSize, {{0.0, top}, {1.0, bottom}}));
}

// The crest the castle stands on: rising from the left to a rounded top.
void crest(cairo_t *cr) {
    cairo_move_to(cr, 0, 420);
    cairo_curve_to(cr, 90, 400, 200, 350, 290, 322);
    cairo_curve_to(cr, 350, 304, 430, 302, 470, 318);
    cairo_curve_to(cr, 495, 328, 505, 336, kSize, 340);
    cairo_line_to(cr, kSize, kSize);
    cairo_line_to(cr, 0, kSize);
    cairo_close_path(cr);
    paint_fill_pattern(cr, paint_linear(0, 300, 0, kSize, {{0.0, colour_hex(0x1b1848)}, {1.0, colour_hex(0x07061a)}}),
                       true);
    // The fill above kept the path, so this faint rim light follows the same curve; the closing
    // sides lie on the picture's border.
    paint_set(cr, colour_hex(0x8a7cff, 0.35));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// x is the centre line, base the foot and h the height of the wall alone; roof and pennant come on
// top. The wall brightens to the right, the side the moon is on.
void tower(cairo_t *cr, double x, double base, double w, double h, Colour wall) {
    cairo_rectangle(cr, x - w / 2, base - h, w, h);
    paint_fill_pattern(
        cr, paint_linear(
                x - w / 2, 0, x + w / 2, 0,
                {{0.0, colour_scale(wall, 0.7)}, {0.6, wall}, {1.0, colour_mix(wall, colour_hex(0xc8c0ff), 0.35)}}));
    // Cone roof and a gold pennant.
    const double roof = h * 0.55 + w * 0.6;
    cairo_move_to(cr, x - w / 2 - 3, base - h);
    cairo_line_to(cr, x, base - h - roof);
    cairo_line_to(cr, x + w / 2 + 3, base - h);
    cairo_close_path(cr);
    paint_fill_pattern(
        cr, paint_linear(x - w / 2, 0, x + w / 2, 0,
                         {{0.0, colour_hex(0x1a2a6a)}, {0.6, colour_hex(0x2f4ab0)}, {1.0, colour_hex(0x6a86ff)}}));
    cairo_move_to(cr, x, base - h - roof);
    cairo_line_to(cr, x, base - h - roof - 9);
    paint_set(cr, colour_hex(0xd8d0ff));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_move_to(cr, x, base - h - roof - 9);
    cairo_line_to(cr, x + 8, base - h - roof - 7);
    cairo_line_to(cr, x, base - h - roof - 5);
    cairo_close_path(cr);
    paint_set(cr, colour_hex(0xffcc4a));
    cairo_fill(cr);
}

void lit_window(cairo_t *cr, double x, double y, double w, double h) {
    // The glow goes down first so that the pane stays crisp on top of it.
    paint_glow(cr, x + w / 2, y + h / 2, w * 2.2, colour_hex(0xffb040, 0.45));
    cairo_move_to(cr, x, y + h);
    cairo_line_to(cr, x, y + w / 2);
    // With y pointing down, the sweep from pi to 2 pi passes over the top. The arch has radius w /
    // 2, so h must exceed that to leave straight sides: 7 by 11 gives an arch of 3.5 and sides of
    // 7.5.
    cairo_arc(cr, x + w / 2, y + w / 2, w / 2, kPi, 2 * kPi);
    cairo_line_to(cr, x + w, y + h);
    cairo_close_path(cr);
    paint_set(cr, colour_hex(0xffdb7a));
    cairo_fill(cr);
}

void castle(cairo_t *cr) {
    const Colour wall = colour_hex(0x3c3878);
    const double base = 318;
    // The side towers reach x = 342 and start again at x = 442, so the curtain wall from 340 to
    // 444, painted after them, overlaps each by 2 and leaves no seam.
    tower(cr, 332, base, 20, 74, wall);
    tower(cr, 452, base, 20, 70, wall);
    // Curtain wall with battlements.
    cairo_rectangle(cr, 340, base - 50, 104, 50);
    paint_fill_pattern(
        cr, paint_linear(340, 0, 444, 0,
                         {{0.0, colour_scale(wall, 0.75)}, {1.0, colour_mix(wall, colour_hex(0xc8c0ff), 0.25)}}));
    // Eleven blocks 6 wide with gaps of 4, gathered into one path and filled once after the loop.
    for (double x = 340; x < 444; x += 10) {
        cairo_rectangle(cr, x, base - 56, 6, 6);
    }
    paint_set(cr, colour_scale(wall, 0.9));
    cairo_fill(cr);
    tower(cr, 392, base - 30, 30, 70, wall); // the keep
    // Windows.
    lit_window(cr, 328, base - 58, 7, 11);
    lit_window(cr, 448, base - 54, 7, 11);
    lit_window(cr, 386, base - 86, 12, 18);
    lit_window(cr, 356, base - 38, 6, 9);
    lit_window(cr, 422, base - 38, 6, 9);
    // The great door, glowing.
    paint_glow(cr, 392, base - 14, 40, colour_hex(0xffc050, 0.55));
    cairo_move_to(cr, 381, base);
    cairo_line_to(cr, 381, base - 18);
    // The arch of radius 11 stands on sides of 18, so the door's top is at base - 29, where its
    // gradient and the line between its leaves also begin.
    cairo_arc(cr, 392, base - 18, 11, kPi, 2 * kPi);
    cairo_line_to(cr, 403, base);
    cairo_close_path(cr);
    paint_fill_pattern(
        cr, paint_linear(0, base - 29, 0, base, {{0.0, colour_hex(0xfff0b0)}, {1.0, colour_hex(0xffa830)}}), true);
    paint_set(cr, colour_hex(0x8a5a10));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 392, base - 29);
    cairo_line_to(cr, 392, base);
    paint_set(cr, colour_hex(0xb07818, 0.8));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// A pine: stacked tiers, dark, with moonlight on its right edge.
void pine(cairo_t *cr, double x, double base, double h, double shade) {
    // Shade runs from 0 to 1: a higher value darkens the body and fades the moonlit rim, which
    // vanishes at 1.
    const Colour body = colour_mix(colour_hex(0x0b2a36), colour_hex(0x040a14), shade);
    const Colour rim = colour_hex(0x7fd0ff, 0.55 * (1 - shade));
    cairo_rectangle(cr, x - h * 0.035, base - h * 0.14, h * 0.07, h * 0.14);
    paint_set(cr, colour_hex(0x1a0e12));
    cairo_fill(cr);
    const int tiers = 4;
    // Tiers start 0.2 h apart but are 0.42 h tall, so each overlaps the one above and no sky shows
    // between them. For h = 100 the tops lie 100, 80, 60 and 40 above base, and the half widths
    // are 16, 23, 30 and 37.
    for (int i = 0; i < tiers; ++i) {
        const double top = base - h + i * h * 0.2;
        const double bottom = top + h * 0.42;
        const double half = h * (0.16 + 0.07 * i);
        cairo_move_to(cr, x, top);
        cairo_curve_to(cr, x - half * 0.3, top + h * 0.15, x - half * 0.8, bottom - h * 0.06, x - half, bottom);
        cairo_curve_to(cr, x - half * 0.3, bottom - h * 0.03, x + half * 0.3, bottom - h * 0.03, x + half, bottom);
        cairo_curve_to(cr, x + half * 0.8, bottom - h * 0.06, x + half * 0.3, top + h * 0.15, x, top);
        cairo_close_path(cr);
        paint_set(cr, body);
        cairo_fill(cr);
        cairo_move_to(cr, x + 1, top + 2);
        cairo_curve_to(cr, x + half * 0.3, top + h * 0.15, x + half * 0.8, bottom - h * 0.06, x + half, bottom);
        paint_set(cr, rim);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
}

// A pale path winding from the foreground up to the castle door.
void path(cairo_t *cr) {
    // The path narrows from 130 wide at the bottom edge to 8 at y = 318, inside the door's span of
    // 381 to 403. Its fill is translucent, so the crest's shading stays visible.
    cairo_move_to(cr, 120, kSize);
    cairo_curve_to(cr, 170, 440, 300, 420, 330, 372);
    cairo_curve_to(cr, 350, 342, 380, 330, 388, 318);
    cairo_line_to(cr, 396, 318);
    cairo_curve_to(cr, 392, 334, 372, 350, 362, 376);
    cairo_curve_to(cr, 340, 436, 250, 460, 250, kSize);
    cairo_close_path(cr);
    paint_fill_pattern(cr, paint_linear(0, 318, 0, kSize,
                                        {{0.0, colour_hex(0xffd890, 0.35)},
                                         {0.3, colour_hex(0x6a5aa8, 0.35)},
                                         {1.0, colour_hex(0x2a2458, 0.6)}}));
}

void floating_gems(cairo_t *cr) {
    struct Float {
        int colour;
        double x, y, r;
    };
    const Float gems[] = {
        {0, 62, 214, 17}, {1, 126, 252, 14}, {2, 200, 216, 15}, {3, 272, 246, 13}, {4, 470, 212, 15}, {5, 40, 292, 12},
    };
    for (const Float &g : gems) {
        // The halo is the gem's own colour moved 30 percent towards white, and lies beneath the
        // gem.
        paint_glow(cr, g.x, g.y, g.r * 2.6,
                   colour_with_alpha(colour_mix(gem_colour(g.colour), colour_hex(0xffffff), 0.3), 0.5));
        paint_gem(cr, g.colour, g.x, g.y, g.r);
    }
}

void title(cairo_t *cr) {
    TextLook look{};
    look.top = Light(colour_hex(0xfff6c0));
    look.bottom = Light(colour_hex(0xe59a1c));
    look.outline = Light(colour_hex(0x2a0f3e));
    look.outline_width = 3.5;
    look.glow = Light(colour_hex(0xffb84a, 0.8));
    look.glow_radius = 10;
    look.glow_strength = 1.6f;
    // The text is laid out in a strip 200 high that is then placed 16 down, so y = 130 in the
    // strip is y = 146 in the picture. The sparkles below use picture coordinates and must be
    // moved by hand if the lettering changes.
    const Image text = display_text_at(kSize, 200, "Pinecrest", FontFace::Display, 104, kSize / 2.0, 130, look);
    paint_image(cr, text, 0, 16);
    // A twinkle on the first letter and on the last.
    paint_sparkle(cr, 92, 70, 14, colour_hex(0xffffff));
    paint_sparkle(cr, 420, 112, 10, colour_hex(0xffffff, 0.9));
}

void vignette(cairo_t *cr) {
    cairo_rectangle(cr, 0, 0, kSize, kSize);
    // Clear out to radius 215, then darker towards 384. The middle of a side, at 256, gets about
    // 0.13 alpha and a corner, at 362, about 0.48.
    paint_fill_pattern(cr, paint_radial(kSize / 2.0, kSize / 2.0, kSize * 0.42, kSize * 0.75,
                                        {{0.0, colour_hex(0x000000, 0.0)}, {1.0, colour_hex(0x000008, 0.55)}}));
}

} // namespace

void gen_splash() {
    Canvas canvas(kSize, kSize, 2);
    cairo_t *cr = canvas.cr();
    sky(cr);
    nebula(cr);
    paint_starfield(cr, 0, 0, kSize, kHorizon, 260, 0x5a1a5);
    moon(cr);
    // The farther ridge is higher and lighter; the nearer one is painted over it, lower and
    // darker, which gives depth.
    ridge(cr, kHorizon + 8, 46, 120, 0x41115, colour_hex(0x2a2160), colour_hex(0x120f36));
    ridge(cr, kHorizon + 40, 38, 80, 0x41177, colour_hex(0x1a1646), colour_hex(0x0b0a24));
    castle(cr);
    crest(cr);
    path(cr);
    // The remainders break up the row: x runs 250, 299, 330, 379 and so on, while base and height
    // cycle through three values.
    for (int i = 0; i < 7; ++i)
        pine(cr, 250 + i * 40 + (i % 2) * 9, 348 + (i % 3) * 6, 46 + (i % 3) * 10, 0.35);
    pine(cr, 24, 470, 170, 0.1);
    pine(cr, 486, 480, 190, 0.15);
    pine(cr, 452, 500, 120, 0.5);
    floating_gems(cr);
    // The princess on the path below the crest, a warm light about her.
    paint_glow(cr, 178, 418, 90, colour_hex(0xff9ad0, 0.28));
    // A circle of radius 36 squashed to a quarter makes the shadow, 36 by 9. Cairo's restore
    // undoes the scale but keeps the path, so the ellipse can be filled afterwards. It comes
    // before the princess so that she stands on it.
    cairo_save(cr);
    cairo_translate(cr, 178, 452);
    cairo_scale(cr, 1, 0.25);
    cairo_arc(cr, 0, 0, 36, 0, 2 * kPi);
    cairo_restore(cr);
    paint_set(cr, colour_hex(0x04030f, 0.5));
    cairo_fill(cr);
    paint_princess(cr, 140, 300, 2.4, 0.5, 1.0);
    title(cr);
    vignette(cr);
    save_tga("gfx/splash/splash.tga", canvas.finish(), false);
}
