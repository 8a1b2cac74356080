// board.cpp -- generates the board's pictures: the six gems and their shine,
// the princess's idle loop, wall, exit door and sign, frame, background and reticle.
#include "art/figures.h"
#include "formats/output.h"
#include "paint/layers.h"
#include "paint/random.h"
#include "paint/text.h"
#include "sections.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kGemImage = 64;       // gem and shine pictures (drawn 32 x 32)
constexpr double kGemRadius = 26.5; // leaves room for the rim and the shadow
constexpr int kShineFrames = 12;
constexpr int kIdleFrames = 24;
constexpr int kHeroW = 32, kHeroH = 64;
constexpr int kTileImage = 64; // wall and exit door (drawn 32 x 32)
constexpr int kSignW = 128, kSignH = 64;
constexpr int kFrameSize = 512;                  // board frame and background
constexpr int kWindowFrom = 16, kWindowTo = 496; // the cells' window in the frame
constexpr int kCellPixels = 32;
constexpr int kReticleImage = 128;
constexpr double kReticleUnits = 67.0; // the reticle's drawn size
constexpr double kReticleInset = 1.5;  // from its edge to the 64-unit block

void gen_gems() {
    for (int colour = 0; colour < PAINT_GEM_COLOURS; ++colour) {
        Canvas canvas(kGemImage, kGemImage);
        paint_gem(canvas.cr(), colour, kGemImage / 2.0, kGemImage / 2.0, kGemRadius);
        char name[64];
        std::snprintf(name, sizeof name, "gfx/puzzle/%02d.tga", colour + 1);
        save_tga(name, canvas.finish(), true);
    }
}

// The glint sweeps from the upper left to the lower right. The game plays the
// frames from shine12 down to shine01, so shine12 is the start of the sweep.
void gen_shine() {
    const double c = kGemImage / 2.0;
    for (int frame = 0; frame < kShineFrames; ++frame) {
        const double progress = double(kShineFrames - 1 - frame) / (kShineFrames - 1);
        Canvas canvas(kGemImage, kGemImage);
        cairo_t *cr = canvas.cr();
        // The band, faded out towards the edge of the part every gem shape covers.
        cairo_push_group(cr);
        const double along = -0.7 + 1.4 * progress; // band centre along the diagonal, in radii
        const double bx = c + along * kGemRadius * 0.7071, by = c + along * kGemRadius * 0.7071;
        const double half = kGemRadius * 0.5;
        const double dx = half * 0.7071;
        cairo_rectangle(cr, 0, 0, kGemImage, kGemImage);
        paint_fill_pattern(cr, paint_linear(bx - dx, by - dx, bx + dx, by + dx,
                                            {{0.0, colour_hex(0xffffff, 0.0)},
                                             {0.35, colour_hex(0xffffff, 0.55)},
                                             {0.5, colour_hex(0xffffff, 0.85)},
                                             {0.65, colour_hex(0xffffff, 0.55)},
                                             {1.0, colour_hex(0xffffff, 0.0)}}));
        cairo_pop_group_to_source(cr);
        cairo_pattern_t *fade = paint_radial(c, c + kGemRadius * 0.08, kGemRadius * 0.45, kGemRadius * 0.88,
                                             {{0.0, colour_hex(0xffffff, 1.0)}, {1.0, colour_hex(0xffffff, 0.0)}});
        cairo_mask(cr, fade);
        cairo_pattern_destroy(fade);
        // A twinkle on the upper-left edge that flares while the band passes the middle.
        const double flare = std::sin(kPi * progress);
        if (flare > 0.05)
            paint_sparkle(cr, c - kGemRadius * 0.22, c - kGemRadius * 0.3, kGemRadius * 0.55 * flare,
                          colour_hex(0xffffff, 0.95));
        char name[64];
        std::snprintf(name, sizeof name, "gfx/puzzle/shine/shine%02d.tga", frame + 1);
        save_tga(name, canvas.finish(), true);
    }
}

// One breath per loop, and a blink near its end.
void gen_princess() {
    for (int frame = 0; frame < kIdleFrames; ++frame) {
        const double breath = 0.5 - 0.5 * std::cos(2.0 * kPi * frame / kIdleFrames);
        double eyes = 1.0;
        if (frame == 18 || frame == 20)
            eyes = 0.45;
        else if (frame == 19)
            eyes = 0.0;
        Canvas canvas(kHeroW, kHeroH, 8);
        paint_princess(canvas.cr(), 0, 0, 1.0, breath, eyes);
        const Image sprite = image_outline(canvas.finish(), colour_hex(0x1a0a24, 0.55));
        char name[64];
        std::snprintf(name, sizeof name, "gfx/hero/idle%02d.tga", frame + 1);
        save_tga(name, sprite, true);
    }
}

// A stone course of bricks with a bevel; light stone, since the game darkens
// wall corners inside a mass of walls.
void paint_bricks(cairo_t *cr, double size, Colour stone, uint32_t seed) {
    const double s = size / kCellPixels; // picture units per cell unit
    paint_set(cr, colour_scale(stone, 0.42));
    cairo_rectangle(cr, 0, 0, size, size);
    cairo_fill(cr);
    struct Brick {
        double x0, y0, x1, y1;
    };
    const Brick bricks[] = {
        {0, 0, 20, 16}, {20, 0, 32, 16}, {0, 16, 8, 32}, {8, 16, 26, 32}, {26, 16, 32, 32},
    };
    const double joint = 0.8;
    int index = 0;
    for (const Brick &b : bricks) {
        const double x0 = (b.x0 + joint) * s, y0 = (b.y0 + joint) * s;
        const double x1 = (b.x1 - joint) * s, y1 = (b.y1 - joint) * s;
        const double tone = 0.9 + 0.2 * ((paint_hash(uint32_t(index++), 7, seed) & 0xff) / 255.0);
        const Colour face = colour_scale(stone, tone);
        paint_rounded_rect(cr, x0, y0, x1 - x0, y1 - y0, 1.6 * s);
        paint_fill_pattern(cr, paint_linear(x0, y0, x1, y1,
                                            {{0.0, colour_mix(face, colour_hex(0xffffff), 0.35)},
                                             {0.45, face},
                                             {1.0, colour_scale(face, 0.72)}}));
        // Bevel: lit top-left edges, shaded bottom-right edges.
        paint_rounded_rect(cr, x0 + 0.6 * s, y0 + 0.6 * s, x1 - x0 - 1.2 * s, y1 - y0 - 1.2 * s, 1.2 * s);
        paint_set(cr, colour_hex(0xffffff, 0.0));
        cairo_set_line_width(cr, 1.0 * s);
        cairo_move_to(cr, x0 + s, y1 - s);
        cairo_line_to(cr, x0 + s, y0 + s);
        cairo_line_to(cr, x1 - s, y0 + s);
        cairo_new_path(cr);
        cairo_move_to(cr, x0 + 0.9 * s, y1 - 1.2 * s);
        cairo_line_to(cr, x0 + 0.9 * s, y0 + 0.9 * s);
        cairo_line_to(cr, x1 - 1.2 * s, y0 + 0.9 * s);
        paint_set(cr, colour_hex(0xffffff, 0.45));
        cairo_stroke(cr);
        cairo_move_to(cr, x0 + 1.2 * s, y1 - 0.9 * s);
        cairo_line_to(cr, x1 - 0.9 * s, y1 - 0.9 * s);
        cairo_line_to(cr, x1 - 0.9 * s, y0 + 1.2 * s);
        paint_set(cr, colour_hex(0x101028, 0.4));
        cairo_stroke(cr);
    }
    // Grain: fine light and dark flecks.
    Rng rng(seed, Rng::Stream::Xorshift32);
    for (int i = 0; i < 90; ++i) {
        const double x = rng.range(0.0, double(size)), y = rng.range(0.0, double(size));
        cairo_arc(cr, x, y, rng.range(0.2, 0.55) * s, 0, 2 * kPi);
        paint_set(cr, rng.below(2) ? colour_hex(0xffffff, 0.18) : colour_hex(0x101028, 0.22));
        cairo_fill(cr);
    }
}

void gen_wall() {
    Canvas canvas(kTileImage, kTileImage);
    paint_bricks(canvas.cr(), kTileImage, colour_hex(0xb4b6cf), 11);
    save_tga("gfx/puzzle/wall.tga", canvas.finish(), false);
}

// An arched wooden door in a stone surround, warm light around its edge.
void gen_exit_door() {
    Canvas canvas(kTileImage, kTileImage);
    cairo_t *cr = canvas.cr();
    const double s = double(kTileImage) / kCellPixels;
    paint_bricks(cr, kTileImage, colour_hex(0x8d8fb0), 23);
    cairo_scale(cr, s, s);
    // The doorway: an arch from x 6 to 26, springing at y 13, down to the sill.
    auto arch = [&](double inset) {
        cairo_new_path(cr);
        cairo_move_to(cr, 6 + inset, 31);
        cairo_line_to(cr, 6 + inset, 14);
        cairo_arc(cr, 16, 14, 10 - inset, kPi, 2 * kPi);
        cairo_line_to(cr, 26 - inset, 31);
        cairo_close_path(cr);
    };
    // Glow spilling out round the door.
    cairo_save(cr);
    arch(-2.2);
    paint_fill_pattern(
        cr, paint_radial(16, 18, 4, 16, {{0.0, colour_hex(0xffd36a, 0.9)}, {1.0, colour_hex(0xffb040, 0.0)}}));
    cairo_restore(cr);
    // Gold frame.
    arch(-1.2);
    paint_fill_pattern(
        cr, paint_linear(0, 3, 0, 31,
                         {{0.0, colour_hex(0xfff0a0)}, {0.5, colour_hex(0xe0a830)}, {1.0, colour_hex(0x8a5a10)}}));
    // Planks.
    arch(0.3);
    paint_fill_pattern(
        cr,
        paint_linear(6, 0, 26, 0,
                     {{0.0, colour_hex(0x5a2e14)}, {0.5, colour_hex(0x9a5a2a)}, {1.0, colour_hex(0x4a2410)}}),
        true);
    cairo_save(cr);
    cairo_clip(cr);
    for (double x = 11; x < 26; x += 5) {
        cairo_move_to(cr, x, 2);
        cairo_line_to(cr, x, 31);
    }
    paint_set(cr, colour_hex(0x2a1206, 0.8));
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
    // Iron bands.
    for (double y : {12.0, 24.0}) {
        cairo_rectangle(cr, 6, y, 20, 1.6);
        paint_set(cr, colour_hex(0x3a3448));
        cairo_fill(cr);
        for (double x = 8; x < 26; x += 5) {
            cairo_arc(cr, x, y + 0.8, 0.45, 0, 2 * kPi);
            paint_set(cr, colour_hex(0xc0b8d8));
            cairo_fill(cr);
        }
    }
    // A little round window, lit from inside.
    cairo_arc(cr, 16, 7.5, 2.6, 0, 2 * kPi);
    paint_fill_pattern(cr, paint_radial(16, 7.5, 0, 2.6, {{0.0, colour_hex(0xfffbe0)}, {1.0, colour_hex(0xffc040)}}),
                       true);
    paint_set(cr, colour_hex(0x3a3448));
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Handle.
    cairo_arc(cr, 22.3, 19.5, 1.2, 0, 2 * kPi);
    paint_fill_pattern(cr,
                       paint_radial(21.9, 19.1, 0, 1.3, {{0.0, colour_hex(0xfff6c0)}, {1.0, colour_hex(0xc08a1a)}}));
    // Sill.
    cairo_rectangle(cr, 4, 30, 24, 2);
    paint_set(cr, colour_hex(0x5a5a78));
    cairo_fill(cr);
    save_tga("gfx/puzzle/exit-door.tga", canvas.finish(), false);
}

// White "EXIT" with a glow and a small arrow down to the door; the game tints it.
// "EXIT" with an arrow to the door: above the door the arrow points down under
// the word; the second sign, for a door near the top of the board, hangs below
// the door with the arrow pointing up over the word.
void gen_exit_sign(const char *name, bool arrow_up) {
    Canvas canvas(kSignW, kSignH);
    cairo_t *cr = canvas.cr();
    paint_font(cr, FontFace::DejaVuSansBold, 34);
    paint_text_path_centred(cr, "EXIT", kSignW / 2.0, arrow_up ? 51 : 38);
    paint_set(cr, colour_hex(0xffffff));
    cairo_fill(cr);
    const double base = arrow_up ? 19 : 45, tip = arrow_up ? 8 : 56;
    cairo_move_to(cr, kSignW / 2.0 - 9, base);
    cairo_line_to(cr, kSignW / 2.0 + 9, base);
    cairo_line_to(cr, kSignW / 2.0, tip);
    cairo_close_path(cr);
    cairo_fill(cr);
    const Image sign = image_with_glow(canvas.finish(), 6, colour_hex(0xffffff, 0.8), 2.2);
    save_tga(name, sign, true);
}

// A gold frame with jewels at the corners and the middle of each side; the
// window for the cells stays fully transparent.
void gen_border() {
    Canvas canvas(kFrameSize, kFrameSize);
    cairo_t *cr = canvas.cr();
    const double w = kWindowFrom; // frame width
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    paint_rounded_rect(cr, 0, 0, kFrameSize, kFrameSize, 9);
    cairo_rectangle(cr, kWindowFrom, kWindowFrom, kWindowTo - kWindowFrom, kWindowTo - kWindowFrom);
    paint_fill_pattern(cr, paint_linear(0, 0, kFrameSize, kFrameSize,
                                        {{0.0, colour_hex(0xfff0a8)},
                                         {0.18, colour_hex(0xe2a832)},
                                         {0.38, colour_hex(0xfbd870)},
                                         {0.6, colour_hex(0xb57a1c)},
                                         {0.8, colour_hex(0xf4c85a)},
                                         {1.0, colour_hex(0x9a6414)}}));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Bevel: a bright outer rim, a groove in the middle, a dark lip at the window.
    paint_rounded_rect(cr, 1, 1, kFrameSize - 2, kFrameSize - 2, 8);
    paint_set(cr, colour_hex(0xfff6cc, 0.75));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    paint_rounded_rect(cr, 0.4, 0.4, kFrameSize - 0.8, kFrameSize - 0.8, 9);
    paint_set(cr, colour_hex(0x4a2a05, 0.9));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_rectangle(cr, w / 2, w / 2, kFrameSize - w, kFrameSize - w);
    paint_set(cr, colour_hex(0x6a400a, 0.55));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    cairo_rectangle(cr, w / 2 + 1, w / 2 + 1, kFrameSize - w - 2, kFrameSize - w - 2);
    paint_set(cr, colour_hex(0xfff4c0, 0.5));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_rectangle(cr, kWindowFrom - 1.5, kWindowFrom - 1.5, kWindowTo - kWindowFrom + 3, kWindowTo - kWindowFrom + 3);
    paint_set(cr, colour_hex(0x3a1e04));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Studs along the sides, jewels at the corners and the middles.
    for (int i = 1; i < 8; ++i) {
        const double t = kFrameSize * i / 8.0;
        if (i == 4)
            continue;
        const double studs[4][2] = {{t, w / 2}, {t, kFrameSize - w / 2}, {w / 2, t}, {kFrameSize - w / 2, t}};
        for (const auto &xy : studs) {
            cairo_arc(cr, xy[0], xy[1], 2.6, 0, 2 * kPi);
            paint_fill_pattern(
                cr,
                paint_radial(xy[0] - 0.8, xy[1] - 0.8, 0, 3,
                             {{0.0, colour_hex(0xfffbe0)}, {0.6, colour_hex(0xe9b443)}, {1.0, colour_hex(0x7a4c0c)}}));
        }
    }
    const double corner[4][2] = {{w / 2, w / 2},
                                 {kFrameSize - w / 2, w / 2},
                                 {w / 2, kFrameSize - w / 2},
                                 {kFrameSize - w / 2, kFrameSize - w / 2}};
    for (const auto &p : corner)
        paint_gem(cr, 0, p[0], p[1], 6.2);
    const double middle[4][2] = {{kFrameSize / 2.0, w / 2},
                                 {kFrameSize / 2.0, kFrameSize - w / 2},
                                 {w / 2, kFrameSize / 2.0},
                                 {kFrameSize - w / 2, kFrameSize / 2.0}};
    for (const auto &p : middle)
        paint_gem(cr, 1, p[0], p[1], 5.8);
    Image frame = canvas.finish();
    // The window holds the cells: not one pixel of the frame may cover it.
    for (int y = kWindowFrom; y < kWindowTo; ++y)
        for (int x = kWindowFrom; x < kWindowTo; ++x) {
            uint8_t *p = frame.at(x, y);
            p[0] = p[1] = p[2] = p[3] = 0;
        }
    save_tga("gfx/puzzle/puzzle-border.tga", frame, true);
}

// Deep blue-violet under the cells, faintly chequered, brighter at the middle.
void gen_board_back() {
    Canvas canvas(kFrameSize, kFrameSize, 2);
    cairo_t *cr = canvas.cr();
    const double c = kFrameSize / 2.0;
    cairo_rectangle(cr, 0, 0, kFrameSize, kFrameSize);
    paint_fill_pattern(
        cr, paint_radial(c, c, 0, c * 1.42,
                         {{0.0, colour_hex(0x2a2468)}, {0.6, colour_hex(0x17143f)}, {1.0, colour_hex(0x07071c)}}));
    for (int cy = 0; cy < 15; ++cy)
        for (int cx = 0; cx < 15; ++cx) {
            const double x = kWindowFrom + cx * kCellPixels, y = kWindowFrom + cy * kCellPixels;
            paint_rounded_rect(cr, x + 1.5, y + 1.5, kCellPixels - 3, kCellPixels - 3, 5);
            paint_set(cr, (cx + cy) % 2 ? colour_hex(0x8a84ff, 0.07) : colour_hex(0x5a50d0, 0.11));
            cairo_fill_preserve(cr);
            paint_set(cr, colour_hex(0xa8a0ff, 0.12));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
    paint_starfield(cr, 0, 0, kFrameSize, kFrameSize, 160, 0xb0a4d);
    save_tga("gfx/puzzle/puzzle-back.tga", canvas.finish(), false);
}

// White corner brackets round the 2 x 2 block, with a faint line between them
// and a soft glow; the game tints it and adds it to the screen when live.
void gen_reticle() {
    Canvas canvas(kReticleImage, kReticleImage);
    cairo_t *cr = canvas.cr();
    const double k = kReticleImage / kReticleUnits;
    cairo_scale(cr, k, k);
    const double a = kReticleInset + 1.2, b = kReticleUnits - kReticleInset - 1.2; // bracket centre lines
    const double arm = 17;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_rectangle(cr, a, a, b - a, b - a);
    paint_set(cr, colour_hex(0xffffff, 0.35));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    const double corners[4][4] = {{a, a, 1, 1}, {b, a, -1, 1}, {b, b, -1, -1}, {a, b, 1, -1}};
    for (const auto &p : corners) {
        cairo_move_to(cr, p[0] + p[2] * arm, p[1]);
        cairo_line_to(cr, p[0], p[1]);
        cairo_line_to(cr, p[0], p[1] + p[3] * arm);
    }
    paint_set(cr, colour_hex(0xffffff));
    cairo_set_line_width(cr, 3.2);
    cairo_stroke(cr);
    // Small ticks marking the middle of each side (the block's inner edges).
    const double m = kReticleUnits / 2.0;
    const double ticks[4][2] = {{m, a}, {m, b}, {a, m}, {b, m}};
    for (const auto &t : ticks) {
        cairo_arc(cr, t[0], t[1], 1.5, 0, 2 * kPi);
        cairo_fill(cr);
    }
    const Image reticle = image_with_glow(canvas.finish(), 4, colour_hex(0xffffff, 0.55), 1.4);
    save_tga("gfx/puzzle/reticle/reticle.tga", reticle, true);
}

} // namespace

void gen_board_art() {
    gen_gems();
    gen_shine();
    gen_princess();
    gen_wall();
    gen_exit_door();
    gen_exit_sign("gfx/puzzle/exit-sign.tga", false);
    gen_exit_sign("gfx/puzzle/exit-sign-below.tga", true);
    gen_border();
    gen_board_back();
    gen_reticle();
}
