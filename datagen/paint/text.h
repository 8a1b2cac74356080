// text.h -- text in the drawing toolkit: fonts on a Cairo context, text boxes and
// paths, and outlined display text with a gradient fill, a glow and a gloss.
#pragma once

#include "formats/image.h"
#include "paint/fonts.h"
#include "paint/layers.h"
#include "paint/paint.h"

#include <cairo.h>

struct TextBox {
    double x_bearing, y_bearing, width, height, x_advance;
};
// Sets the face and size (no hinting, so text scales cleanly).
void paint_font(cairo_t *cr, FontFace face, double size);
TextBox paint_text_box(cairo_t *cr, const char *text);
// Adds the text's outline to the path, its ink centred on cx horizontally and
// its baseline at `baseline`.
void paint_text_path_centred(cairo_t *cr, const char *text, double cx, double baseline);

// A rectangle in picture units.
struct Box {
    double x, y, w, h;
};
// Adds the text's outline to the path, scaled to fit the box (never above
// max_size) and centred in it. Returns the font size used.
double text_path_fitted(cairo_t *cr, const char *text, FontFace face, Box box, double max_size);

// How a line of display text is painted.
struct TextLook {
    Light top, bottom;    // fill gradient from the top of the letters to their foot
    Light outline;        // outline colour
    double outline_width; // in picture units, each side of the edge; 0 for none
    Light glow;           // halo colour (its alpha too, for display_text_at)
    float glow_radius;    // in picture pixels; 0 for none
    float glow_strength;  // halo opacity at the letters
    float shine;          // opacity of the glossy band over the upper half (0: none)
};

// Paints text fitted in the box on a transparent w x h layer, its halo blurred
// as light.
Layer display_text(int w, int h, const char *text, FontFace face, Box box, double max_size, const TextLook &look);
// Paints text of the given size, its ink centred on cx and its baseline at
// `baseline`, on a transparent w x h picture, its halo the picture's own glow
// (image_with_glow). The look's shine is not drawn.
Image display_text_at(int w, int h, const char *text, FontFace face, double size, double cx, double baseline,
                      const TextLook &look);
