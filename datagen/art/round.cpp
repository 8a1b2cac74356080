// round.cpp -- generates the round's pictures: the hourglass with its two sand
// images, the ready/go/win/loss banners and the glowing announcements.
#include "formats/output.h"
#include "paint/layers.h"
#include "paint/random.h"
#include "paint/text.h"
#include "sections.h"

#include <cmath>
#include <cstdio>

namespace {

// ---- hourglass ----------------------------------------------------------------
// The game draws the frame and both sand images over the same 128 x 256 box and
// cuts each sand image off above a level line, so the sand only has to fill the
// glass: the upper bulb for the top sand, the lower bulb for the bottom sand.

constexpr int kGlassW = 128;
constexpr int kGlassH = 256;
constexpr double kMidX = 64.0;
constexpr double kCapH = 18.0;
constexpr double kTopCapY = 4.0;                      // upper cap, rows 4..22
constexpr double kBottomCapY = kGlassH - 4.0 - kCapH; // lower cap, rows 234..252
constexpr double kGlassTop = kTopCapY + kCapH;
constexpr double kGlassBottom = kBottomCapY;
constexpr double kNeckY = kGlassH / 2.0; // the middle of the box
constexpr double kBulbHalfW = 45.0;
constexpr double kNeckHalfW = 3.6;
// The game shows the top sand below its level line, which sinks to 14.5 rows
// above the middle at 0 seconds: the top sand ends there, so none is left.
constexpr double kTopSandEnd = kNeckY - 14.5;
constexpr double kGlassThickness = 2.5;
constexpr double kPostX[2] = {11.0, 117.0}; // centres of the two posts
constexpr double kPostHalfW = 4.5;

// Half the outer width of the glass at row y.
double glass_half_width(double y) {
    double t = y < kNeckY ? (y - kGlassTop) / (kNeckY - kGlassTop) : (kGlassBottom - y) / (kGlassBottom - kNeckY);
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double bulge = std::pow(1.0 - std::pow(t, 2.3), 1.5);
    // The glass turns in a little where it meets the caps.
    const double lip = 1.0 - 0.1 * std::exp(-t * 14.0);
    return kNeckHalfW + (kBulbHalfW - kNeckHalfW) * bulge * lip;
}

// The two walls of the glass from row top to row bottom, inset by `inset`, as
// open lines for stroking.
void glass_walls(cairo_t *cr, double top, double bottom, double inset) {
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, kMidX + side * (glass_half_width(top) - inset), top);
        for (double y = top; y <= bottom; y += 0.5)
            cairo_line_to(cr, kMidX + side * std::fmax(glass_half_width(y) - inset, 0.6), y);
    }
}

// The inside of the glass from row top to row bottom, inset by `inset`, closed for filling.
void glass_path(cairo_t *cr, double top, double bottom, double inset) {
    const double step = 0.5;
    cairo_move_to(cr, kMidX - (glass_half_width(top) - inset), top);
    for (double y = top; y <= bottom; y += step)
        cairo_line_to(cr, kMidX - std::fmax(glass_half_width(y) - inset, 0.6), y);
    for (double y = bottom; y >= top; y -= step)
        cairo_line_to(cr, kMidX + std::fmax(glass_half_width(y) - inset, 0.6), y);
    cairo_close_path(cr);
}

// Sand of one bulb: warm gold, darker towards the glass and the bottom, grainy.
Image make_sand(double top, double bottom, uint32_t seed) {
    Canvas canvas(kGlassW, kGlassH);
    cairo_t *cr = canvas.cr();
    glass_path(cr, top, bottom, kGlassThickness);
    cairo_clip(cr);
    cairo_pattern_t *body = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgb(body, 0.0, 1.0, 0.84, 0.50);
    cairo_pattern_add_color_stop_rgb(body, 1.0, 0.86, 0.56, 0.24);
    cairo_set_source(cr, body);
    cairo_paint(cr);
    cairo_pattern_destroy(body);
    cairo_pattern_t *shade = cairo_pattern_create_linear(kMidX - kBulbHalfW, 0, kMidX + kBulbHalfW, 0);
    cairo_pattern_add_color_stop_rgba(shade, 0.0, 0.25, 0.08, 0.05, 0.55);
    cairo_pattern_add_color_stop_rgba(shade, 0.35, 0.25, 0.08, 0.05, 0.0);
    cairo_pattern_add_color_stop_rgba(shade, 0.6, 0.25, 0.08, 0.05, 0.0);
    cairo_pattern_add_color_stop_rgba(shade, 1.0, 0.25, 0.08, 0.05, 0.6);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    Image img = canvas.finish();

    // Grains: a little light and shade on every pixel, and a few glints.
    Rng rng(seed, Rng::Stream::Xorshift64);
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
            uint8_t *p = img.at(x, y);
            const float k = 0.92f + 0.14f * rng.uniform();
            const bool glint = rng.uniform() < 0.005f;
            if (p[3] == 0)
                continue;
            for (int c = 0; c < 3; ++c) {
                const float v = glint ? float(p[c]) * 1.35f + 30.0f : float(p[c]) * k;
                p[c] = uint8_t(v > 255.0f ? 255.0f : v);
            }
        }
    }
    return img;
}

// A gold bar lit from the left: dark edge, bright ridge, warm middle, dark edge.
cairo_pattern_t *gold_across(double x0, double x1) {
    cairo_pattern_t *p = cairo_pattern_create_linear(x0, 0, x1, 0);
    cairo_pattern_add_color_stop_rgb(p, 0.0, 0.45, 0.24, 0.06);
    cairo_pattern_add_color_stop_rgb(p, 0.28, 1.0, 0.9, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 0.6, 0.85, 0.58, 0.18);
    cairo_pattern_add_color_stop_rgb(p, 1.0, 0.38, 0.2, 0.05);
    return p;
}

cairo_pattern_t *gold_down(double y0, double y1) {
    cairo_pattern_t *p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0.0, 1.0, 0.9, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 0.45, 0.88, 0.6, 0.2);
    cairo_pattern_add_color_stop_rgb(p, 1.0, 0.45, 0.24, 0.06);
    return p;
}

void draw_cap(cairo_t *cr, double y) {
    paint_rounded_rect<float>(cr, 2, y, kGlassW - 4, kCapH, 5);
    cairo_pattern_t *p = gold_down(y, y + kCapH);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, 0.25, 0.1, 0.05, 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // An inlaid groove and a violet jewel in the middle.
    cairo_set_source_rgba(cr, 0.22, 0.08, 0.3, 0.7);
    cairo_set_line_width(cr, 1.4);
    cairo_move_to(cr, 9, y + kCapH * 0.5);
    cairo_line_to(cr, kGlassW - 9, y + kCapH * 0.5);
    cairo_stroke(cr);
    cairo_arc(cr, kMidX, y + kCapH * 0.5, 6.0, 0, 2 * kPiF);
    cairo_pattern_t *gem =
        cairo_pattern_create_radial(kMidX - 2, y + kCapH * 0.5 - 2, 0.5, kMidX, y + kCapH * 0.5, 6.0);
    cairo_pattern_add_color_stop_rgb(gem, 0.0, 0.95, 0.8, 1.0);
    cairo_pattern_add_color_stop_rgb(gem, 0.5, 0.6, 0.25, 0.9);
    cairo_pattern_add_color_stop_rgb(gem, 1.0, 0.25, 0.06, 0.45);
    cairo_set_source(cr, gem);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gem);
    cairo_set_source_rgb(cr, 0.35, 0.18, 0.05);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void draw_post(cairo_t *cr, double cx) {
    const double x0 = cx - kPostHalfW, x1 = cx + kPostHalfW;
    cairo_rectangle(cr, x0, kGlassTop - 1, x1 - x0, kGlassBottom - kGlassTop + 2);
    // Turned knobs: at both ends and in the middle.
    for (double y : {kGlassTop + 6.0, kNeckY, kGlassBottom - 6.0}) {
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, y);
        cairo_scale(cr, kPostHalfW * 1.45, 5.5);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPiF);
        cairo_restore(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_pattern_t *p = gold_across(x0 - 2, x1 + 2);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, 0.25, 0.1, 0.05, 0.8);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
}

Image make_hourglass() {
    Canvas canvas(kGlassW, kGlassH);
    cairo_t *cr = canvas.cr();

    // The glass: almost clear, with a faint cool tint, a rim and highlights.
    glass_path(cr, kGlassTop, kGlassBottom, 0.0);
    cairo_set_source_rgba(cr, 0.75, 0.85, 1.0, 0.06);
    cairo_fill(cr);
    glass_walls(cr, kGlassTop, kGlassBottom, 0.0);
    cairo_set_source_rgba(cr, 0.86, 0.93, 1.0, 0.8);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    glass_walls(cr, kGlassTop + 1.5, kGlassBottom - 1.5, kGlassThickness);
    cairo_set_source_rgba(cr, 0.8, 0.9, 1.0, 0.3);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int bulb = 0; bulb < 2; ++bulb) {
        const double y0 = bulb == 0 ? kGlassTop + 8 : kNeckY + 22;
        const double y1 = bulb == 0 ? kNeckY - 22 : kGlassBottom - 8;
        for (int side = 0; side < 2; ++side) {
            const double sign = side == 0 ? -1.0 : 1.0;
            const double in = side == 0 ? 0.72 : 0.8;
            cairo_move_to(cr, kMidX + sign * glass_half_width(y0) * in, y0);
            for (double y = y0; y <= y1; y += 1.0)
                cairo_line_to(cr, kMidX + sign * glass_half_width(y) * in, y);
            cairo_set_source_rgba(cr, 1, 1, 1, side == 0 ? 0.28 : 0.12);
            cairo_set_line_width(cr, side == 0 ? 2.6 : 1.4);
            cairo_stroke(cr);
        }
    }

    for (double cx : kPostX)
        draw_post(cr, cx);
    draw_cap(cr, kTopCapY);
    draw_cap(cr, kBottomCapY);
    return canvas.finish();
}

// ---- banners and announcements --------------------------------------------------

const Light kInk = {0.10f, 0.04f, 0.22f}; // deep night violet for outlines

struct Banner {
    const char *file;
    int w, h;
    const char *text;
    Box box;
    TextLook look;
};

// A four-pointed twinkle of light.
void twinkle(cairo_t *cr, double x, double y, double r) {
    cairo_move_to(cr, x, y - r);
    cairo_curve_to(cr, x + r * 0.12, y - r * 0.12, x + r * 0.12, y - r * 0.12, x + r, y);
    cairo_curve_to(cr, x + r * 0.12, y + r * 0.12, x + r * 0.12, y + r * 0.12, x, y + r);
    cairo_curve_to(cr, x - r * 0.12, y + r * 0.12, x - r * 0.12, y + r * 0.12, x - r, y);
    cairo_curve_to(cr, x - r * 0.12, y - r * 0.12, x - r * 0.12, y - r * 0.12, x, y - r);
    cairo_close_path(cr);
}

// Twinkles in the margins of a banner, on their own glowing layer.
Layer twinkles(int w, int h, Light colour) {
    struct Spot {
        double x, y, r; // fractions of the width and height; radius in pixels
    };
    static const Spot kSpots[] = {{0.05, 0.3, 11}, {0.09, 0.76, 7}, {0.025, 0.6, 5}, {0.95, 0.28, 11},
                                  {0.92, 0.8, 7},  {0.98, 0.56, 5}, {0.4, 0.07, 5},  {0.66, 0.93, 5}};
    Canvas canvas(w, h);
    cairo_t *cr = canvas.cr();
    for (const Spot &s : kSpots)
        twinkle(cr, s.x * w, s.y * h, s.r);
    paint_set(cr, colour_mix(colour, {1, 1, 1}, 0.6f));
    cairo_fill(cr);
    Layer sharp = layer_from(canvas.finish());
    Layer soft = sharp;
    blur(soft, 3.0f);
    Layer out = tinted(soft, colour, 1.2f);
    over(out, sharp);
    return out;
}

void make_banners() {
    const Banner banners[] = {
        // Ready and go are drawn 384 x 192; the countdown caption covers the
        // lowest sixth of the ready picture, so its word sits higher.
        {"gfx/round/ready.tga",
         512,
         256,
         "Ready?",
         {40, 14, 432, 176},
         {{0.88f, 0.98f, 1.0f}, {0.36f, 0.5f, 1.0f}, kInk, 4.5, {0.4f, 0.6f, 1.0f}, 10.0f, 0.95f, 0.45f}},
        {"gfx/round/go.tga",
         512,
         256,
         "Go!",
         {96, 16, 320, 224},
         {{0.95f, 1.0f, 0.7f}, {0.22f, 0.82f, 0.32f}, kInk, 5.0, {0.45f, 1.0f, 0.4f}, 12.0f, 0.95f, 0.45f}},
        // The win banner is drawn 512 x 128, the loss banner 256 x 128.
        {"gfx/round/win.tga",
         512,
         128,
         "Level Clear!",
         {64, 12, 384, 100},
         {{1.0f, 0.97f, 0.75f}, {1.0f, 0.6f, 0.12f}, kInk, 3.5, {1.0f, 0.72f, 0.3f}, 8.0f, 0.95f, 0.4f}},
        {"gfx/round/loss.tga",
         256,
         128,
         "Time Up",
         {8, 10, 240, 104},
         {{1.0f, 0.82f, 0.88f}, {0.86f, 0.2f, 0.38f}, kInk, 3.0, {0.9f, 0.25f, 0.45f}, 7.0f, 0.9f, 0.35f}},
    };
    for (const Banner &b : banners) {
        Layer layer = display_text(b.w, b.h, b.text, FontFace::Display, b.box, 400.0, b.look);
        if (b.h == 128 && b.w == 512) {
            // The win banner celebrates: twinkles behind the words.
            Layer stars = twinkles(b.w, b.h, b.look.glow);
            over(stars, layer);
            layer = stars;
        }
        save_tga(b.file, image_from(layer), true);
    }
}

struct Announcement {
    const char *file;
    const char *text;
    const char *label; // small line above the text, or nullptr
    Light top, bottom, glow;
};

// Bright words on black; drawn additively, so black is see-through.
Image glowing_words(int w, int h, const Announcement &a) {
    const bool small = h <= 64;
    const Box box = small ? Box{4, 6, double(w) - 8, double(h) - 12}
                          : (a.label ? Box{8, 40, double(w) - 16, 74} : Box{8, 20, double(w) - 16, 88});
    TextLook look{a.top, a.bottom, colour_scale(a.glow, 0.3f), small ? 1.2 : 2.2, a.glow, small ? 4.0f : 7.0f,
                  1.0f,  0.3f};
    Layer layer = display_text(w, h, a.text, FontFace::Display, box, 300.0, look);
    if (a.label) {
        TextLook label{{1.0f, 0.96f, 0.8f},
                       {1.0f, 0.78f, 0.4f},
                       colour_scale(a.glow, 0.3f),
                       1.2,
                       {1.0f, 0.7f, 0.3f},
                       4.0f,
                       0.8f,
                       0.0f};
        Layer top = display_text(w, h, a.label, FontFace::DejaVuSansBold, Box{70, 8, double(w) - 140, 26}, 40.0, label);
        over(layer, top);
    }
    return on_black(layer, 1.1f);
}

void make_announcements() {
    // Time lost: drawn 128 x 64.
    const Announcement lost[] = {
        {"gfx/announcement/minus_one.pcx",
         "-0.1 sec",
         nullptr,
         {1.0f, 0.88f, 0.9f},
         {1.0f, 0.35f, 0.42f},
         {1.0f, 0.2f, 0.32f}},
        {"gfx/announcement/minus_four.pcx",
         "-0.4 sec",
         nullptr,
         {1.0f, 0.92f, 0.6f},
         {1.0f, 0.4f, 0.1f},
         {1.0f, 0.3f, 0.05f}},
    };
    for (const Announcement &a : lost)
        save_pcx(a.file, glowing_words(128, 64, a));

    // Combos and bonuses: drawn 180 x 90. Longer chains burn hotter.
    const Announcement big[] = {
        {"gfx/announcement/2combo.pcx",
         "Combo x2",
         nullptr,
         {0.85f, 1.0f, 1.0f},
         {0.3f, 0.75f, 1.0f},
         {0.2f, 0.55f, 1.0f}},
        {"gfx/announcement/3combo.pcx",
         "Combo x3",
         nullptr,
         {0.9f, 1.0f, 0.85f},
         {0.3f, 0.95f, 0.45f},
         {0.2f, 0.85f, 0.35f}},
        {"gfx/announcement/4combo.pcx",
         "Combo x4",
         nullptr,
         {1.0f, 0.98f, 0.8f},
         {1.0f, 0.72f, 0.15f},
         {1.0f, 0.6f, 0.1f}},
        {"gfx/announcement/5combo.pcx",
         "Combo x5",
         nullptr,
         {1.0f, 0.88f, 1.0f},
         {1.0f, 0.3f, 0.8f},
         {0.95f, 0.2f, 0.75f}},
        {"gfx/announcement/2colours.pcx",
         "2 Colours!",
         "BONUS",
         {1.0f, 0.9f, 1.0f},
         {0.75f, 0.45f, 1.0f},
         {0.6f, 0.3f, 1.0f}},
        {"gfx/announcement/2directions.pcx",
         "2 Directions!",
         "BONUS",
         {0.88f, 1.0f, 1.0f},
         {0.3f, 0.9f, 0.95f},
         {0.2f, 0.7f, 0.9f}},
        {"gfx/announcement/square.pcx",
         "Square!",
         "BONUS",
         {1.0f, 1.0f, 0.85f},
         {0.65f, 1.0f, 0.3f},
         {0.45f, 0.95f, 0.2f}},
        {"gfx/announcement/fourormore.pcx",
         "4 or More!",
         "BONUS",
         {1.0f, 0.95f, 0.85f},
         {1.0f, 0.5f, 0.3f},
         {1.0f, 0.38f, 0.2f}},
    };
    for (const Announcement &a : big)
        save_pcx(a.file, glowing_words(256, 128, a));
}

} // namespace

void gen_round_art() {
    save_tga("gfx/timer/hourglass.tga", make_hourglass(), true);
    save_tga("gfx/timer/sand-top.tga", make_sand(kGlassTop + 1.5, kTopSandEnd, 101), true);
    save_tga("gfx/timer/sand-bottom.tga", make_sand(kNeckY + 1.0, kGlassBottom - 1.5, 202), true);
    make_banners();
    make_announcements();
}
