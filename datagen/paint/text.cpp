// text.cpp -- fonts, text paths and display text of the drawing toolkit.
#include "paint/text.h"

#include <algorithm>

namespace {
// Unhinted outlines and metrics, so text scales cleanly.
void set_unhinted(cairo_t *cr, bool gray_antialias) {
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // With metric hinting off, extents grow in proportion to the font size, which text_path_fitted
    // relies on when it scales from its probe size.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    if (gray_antialias)
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// Strokes the look's outline round the current path, then fills it with the
// look's gradient running from y_top to y_bottom; the path is kept.
void outline_and_fill(cairo_t *cr, const TextLook &look, double y_top, double y_bottom) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (look.outline_width > 0.0) {
        paint_set(cr, look.outline);
        // A stroke straddles the edge, so it is made twice as wide. For an outline of 3 the line
        // is 6 wide, and the fill painted afterwards covers the inner 3.
        cairo_set_line_width(cr, 2.0 * look.outline_width);
        cairo_stroke_preserve(cr);
    }
    paint_fill_pattern(cr, paint_linear(0, y_top, 0, y_bottom, {{0.0, Colour(look.top)}, {1.0, Colour(look.bottom)}}),
                       true);
}

constexpr double kProbeSize = 100.0; // the size text is measured at before fitting
constexpr double kShineBand = 0.46;  // the gloss covers this much of the letters' height
constexpr float kShineFoot = 0.25f;  // and fades to this part of its opacity
} // namespace

void paint_font(cairo_t *cr, FontFace face, double size) {
    cairo_set_font_face(cr, font_face(face));
    cairo_set_font_size(cr, size);
    set_unhinted(cr, true);
}

TextBox paint_text_box(cairo_t *cr, const char *text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    return {e.x_bearing, e.y_bearing, e.width, e.height, e.x_advance};
}

void paint_text_path_centred(cairo_t *cr, const char *text, double cx, double baseline) {
    const TextBox box = paint_text_box(cr, text);
    // The bearing is the gap from the pen to the ink. With bearing 2, width 40 and cx 100 the pen
    // starts at 78 and the ink covers 80 to 120.
    cairo_move_to(cr, cx - box.x_bearing - box.width / 2.0, baseline);
    cairo_text_path(cr, text);
}

double text_path_fitted(cairo_t *cr, const char *text, FontFace face, Box box, double max_size) {
    cairo_set_font_face(cr, font_face(face));
    set_unhinted(cr, false);

    cairo_set_font_size(cr, kProbeSize);
    TextBox ink = paint_text_box(cr, text);
    double size = max_size;
    // Text without ink, such as an empty string, keeps max_size, as the divisions below would be
    // by zero. Otherwise ink 400 wide at the probe size in a box 200 wide gives 100 * 200 / 400 =
    // 50, unless the height or max_size asks for less.
    if (ink.width > 0.0 && ink.height > 0.0)
        size = std::min({max_size, kProbeSize * box.w / ink.width, kProbeSize * box.h / ink.height});
    cairo_set_font_size(cr, size);
    // Measured again at the final size, because the centring below needs the bearings and extents
    // of the letters as drawn.
    ink = paint_text_box(cr, text);
    const double x = box.x + (box.w - ink.width) * 0.5 - ink.x_bearing;
    // y_bearing is negative for ink above the baseline, so subtracting it moves the baseline down
    // from the top of the ink.
    const double y = box.y + (box.h - ink.height) * 0.5 - ink.y_bearing;
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text);
    return size;
}

Layer display_text(int w, int h, const char *text, FontFace face, Box box, double max_size, const TextLook &look) {
    // The halo: the letters with their outline, blurred and coloured.
    Layer glow;
    {
        Canvas canvas(w, h);
        cairo_t *cr = canvas.cr();
        text_path_fitted(cr, text, face, box, max_size);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 2.0 * look.outline_width);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        Layer mask = layer_from(canvas.finish());
        blur(mask, look.glow_radius);
        glow = tinted(mask, look.glow, look.glow_strength);
    }

    // The letters: outline, gradient fill and a glossy band.
    Canvas canvas(w, h);
    cairo_t *cr = canvas.cr();
    text_path_fitted(cr, text, face, box, max_size);
    double x1, y1, x2, y2;
    // These extents cover the letters without their outline, so the gradient spans just the fill.
    // They must be read while the path is still current.
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    outline_and_fill(cr, look, y1, y2);
    if (look.shine > 0.0f) {
        cairo_save(cr);
        // Clipping keeps the gloss inside the letters and uses up the path that outline_and_fill
        // kept. The surrounding save and restore lift the clip again.
        cairo_clip(cr);
        const double band = y1 + (y2 - y1) * kShineBand;
        const Colour white = colour_hex(0xffffff);
        cairo_rectangle(cr, x1, y1, x2 - x1, band - y1);
        paint_fill_pattern(cr, paint_linear(0, y1, 0, band,
                                            {{0.0, colour_with_alpha(white, look.shine)},
                                             {1.0, colour_with_alpha(white, look.shine * kShineFoot)}}));
        cairo_restore(cr);
    }
    // Without a shine the letters' path is still current here, so it is dropped before the canvas
    // is finished.
    cairo_new_path(cr);
    over(glow, layer_from(canvas.finish()));
    return glow;
}

Image display_text_at(int w, int h, const char *text, FontFace face, double size, double cx, double baseline,
                      const TextLook &look) {
    Canvas canvas(w, h);
    cairo_t *cr = canvas.cr();
    paint_font(cr, face, size);
    const TextBox box = paint_text_box(cr, text);
    paint_text_path_centred(cr, text, cx, baseline);
    // The ink's top is the baseline plus the negative bearing: baseline 50, bearing -30 and height
    // 38 run the gradient from 20 to 58.
    outline_and_fill(cr, look, baseline + box.y_bearing, baseline + box.y_bearing + box.height);
    cairo_new_path(cr);
    Image img = canvas.finish();
    // The radius is cut to whole pixels here, so 2.9 acts as 2.
    if (look.glow_radius > 0.0f)
        img = image_with_glow(img, int(look.glow_radius), Colour(look.glow), look.glow_strength);
    return img;
}
