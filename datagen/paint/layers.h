// layers.h -- whole pictures in the drawing toolkit: premultiplied float layers for
// composing light, the blur, and the filters and compositing of finished pictures.
#pragma once

#include "formats/image.h"
#include "paint/paint.h"

#include <cairo.h>
#include <vector>

// A picture being composed: premultiplied RGBA floats, top row first.
struct Layer {
    int w = 0;
    int h = 0;
    std::vector<float> px; // 4 floats a pixel: r, g, b (premultiplied), a

    Layer() = default;
    Layer(int width, int height) : w(width), h(height), px(size_t(width) * height * 4, 0.0f) {}
    float *at(int x, int y) { return &px[(size_t(y) * w + x) * 4]; }
    const float *at(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
};

Layer layer_from(const Image &img);
// Back to straight alpha bytes (colours clamped).
Image image_from(const Layer &layer);
// Flattens onto black for additive drawing: colour = premultiplied colour,
// passed through a soft shoulder so bright overlaps do not clip hard.
Image on_black(const Layer &layer, float exposure = 1.0f);

// A side x side picture of light on black: f(dx, dy) gives the light of the
// pixel dx, dy from the middle of the picture.
template <class F> Image centred_light(int side, F f) {
    Layer light(side, side);
    const float c = side * 0.5f - 0.5f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const Light l = f(float(x) - c, float(y) - c);
            float *p = light.at(x, y);
            p[0] = l.r;
            p[1] = l.g;
            p[2] = l.b;
            p[3] = 1.0f;
        }
    }
    return on_black(light);
}

// Gaussian-like blur of deviation `radius` (three box passes); transparent beyond the edges.
void blur(Layer &layer, float radius);
// The same three box passes, each max(1, radius / 2) wide, on a finished picture.
Image image_blur(const Image &src, int radius);

// Puts src over dst (both premultiplied).
void over(Layer &dst, const Layer &src);
// Adds src times gain to dst.
void add(Layer &dst, const Layer &src, float gain = 1.0f);
// A layer of one colour whose alpha is the mask's alpha times strength (clamped to 1).
Layer tinted(const Layer &mask, Light colour, float strength = 1.0f);

// The picture's blurred shape tinted with `glow` (its alpha times strength), with
// the picture itself on top.
Image image_with_glow(const Image &src, int radius, Colour glow, double strength = 1.0);
// A dark edge one pixel wide around the picture's shape (the edge colour's alpha),
// with the picture on top: keeps small sprites readable on any background.
Image image_outline(const Image &src, Colour edge);
// Paints a picture onto a Cairo context at (x, y), one picture pixel per unit.
void paint_image(cairo_t *cr, const Image &img, double x, double y, double alpha = 1.0);
