// layers.cpp -- float layers, the box blur, and the filters and compositing of
// finished pictures.
#include "paint/layers.h"

#include <algorithm>
#include <cmath>

namespace {
// Works on pictures in two forms: Image holds straight-alpha bytes, Layer holds premultiplied
// floats. A blur of a finished picture goes from bytes to a layer, through the shared box passes,
// and back to bytes. Light is composed on layers by laying over, adding and tinting, then
// flattened onto black or converted back. The glow and outline filters build a one-colour picture
// from the source's alpha and lay the source on top of it.
uint8_t to_byte(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }
uint8_t to_byte(double v) { return uint8_t(std::lround(clamp01(v) * 255.0)); }

// Keeps values up to the knee, bends the rest softly towards 1.
float shoulder(float v) {
    // The bend leaves the knee with slope 1, so there is no visible kink, and it nears 1 without
    // passing it: 1.0 becomes about 0.926 and 2.0 about 0.9995.
    const float knee = 0.8f;
    if (v <= knee)
        return std::max(v, 0.0f);
    return knee + (1.0f - knee) * (1.0f - std::exp(-(v - knee) / (1.0f - knee)));
}
// Calls f(x, y) for every pixel of a w x h picture, row by row.
template <class F> void each_pixel(int w, int h, F f) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f(x, y);
}
} // namespace

// Colours are weighted by alpha here so that a later blur averages them correctly: a fully
// transparent pixel adds nothing, whatever colour its bytes hold.
Layer layer_from(const Image &img) {
    Layer layer(img.w, img.h);
    each_pixel(img.w, img.h, [&](int x, int y) {
        const uint8_t *p = img.at(x, y);
        float *o = layer.at(x, y);
        const float a = p[3] / 255.0f;
        o[0] = p[0] / 255.0f * a;
        o[1] = p[1] / 255.0f * a;
        o[2] = p[2] / 255.0f * a;
        o[3] = a;
    });
    return layer;
}

Image image_from(const Layer &layer) {
    Image img(layer.w, layer.h);
    each_pixel(layer.w, layer.h, [&](int x, int y) {
        const float *p = layer.at(x, y);
        uint8_t *o = img.at(x, y);
        const float a = clamp01(p[3]);
        // With no alpha there is no colour to recover, and the divisions below would be by zero.
        if (a <= 0.0f) {
            o[0] = o[1] = o[2] = o[3] = 0;
            return;
        }
        // Undoes the premultiplication. Added light can leave a channel above its alpha, as 0.6
        // over 0.5 gives 1.2, which to_byte clamps to 255.
        o[0] = to_byte(p[0] / a);
        o[1] = to_byte(p[1] / a);
        o[2] = to_byte(p[2] / a);
        o[3] = to_byte(a);
    });
    return img;
}

// The layer's alpha is not read: a premultiplied colour is already what shows over black.
Image on_black(const Layer &layer, float exposure) {
    Image img(layer.w, layer.h);
    each_pixel(layer.w, layer.h, [&](int x, int y) {
        const float *p = layer.at(x, y);
        uint8_t *o = img.at(x, y);
        for (int c = 0; c < 3; ++c)
            o[c] = to_byte(shoulder(p[c] * exposure));
        o[3] = 255;
    });
    return img;
}

// ---- blur -------------------------------------------------------------------

namespace {
// One box pass of the given radius along a line of n samples spaced by stride.
void box_line(float *data, int n, size_t stride, int radius, std::vector<float> &scratch) {
    // Results go to scratch because the running sum must later subtract the original samples
    // behind the current one; writing in place would feed blurred values back in.
    scratch.assign(size_t(n), 0.0f);
    // The divisor stays the full window width even near the ends, so samples beyond the line count
    // as zero and the borders fade.
    const float norm = 1.0f / float(2 * radius + 1);
    float sum = 0.0f;
    for (int i = 0; i <= radius && i < n; ++i)
        sum += data[size_t(i) * stride];
    for (int i = 0; i < n; ++i) {
        scratch[size_t(i)] = sum * norm;
        // Moves the window from i - radius..i + radius to the next position: one sample enters,
        // one leaves, so the cost per sample does not grow with the radius.
        const int in = i + radius + 1;
        const int out = i - radius;
        if (in < n)
            sum += data[size_t(in) * stride];
        if (out >= 0)
            sum -= data[size_t(out) * stride];
    }
    for (int i = 0; i < n; ++i)
        data[size_t(i) * stride] = scratch[size_t(i)];
}

constexpr int kBoxPasses = 3;

// Three box passes of the given radius, rows then columns, each channel.
void box_blur(Layer &layer, int box) {
    std::vector<float> scratch;
    for (int pass = 0; pass < kBoxPasses; ++pass) {
        for (int c = 0; c < 4; ++c) {
            // Starting at channel c, a stride of 4 floats walks along a row; the column pass below
            // strides a whole row instead.
            for (int y = 0; y < layer.h; ++y)
                box_line(&layer.px[size_t(y) * layer.w * 4 + c], layer.w, 4, box, scratch);
            for (int x = 0; x < layer.w; ++x)
                box_line(&layer.px[size_t(x) * 4 + c], layer.h, size_t(layer.w) * 4, box, scratch);
        }
    }
}
} // namespace

void blur(Layer &layer, float radius) {
    if (radius <= 0.0f)
        return;
    // Three box passes of width w have the variance of a Gaussian of deviation radius.
    const float width = std::sqrt(4.0f * radius * radius + 1.0f);
    // A box of radius b is 2b + 1 samples wide, hence half of width - 1. Radius 4 gives a width of
    // about 8.06 and a box radius of 4. The minimum of 1 keeps a tiny positive radius from doing
    // nothing.
    box_blur(layer, std::max(1, int(std::lround((width - 1.0f) * 0.5f))));
}

Image image_blur(const Image &src, int radius) {
    if (radius <= 0)
        return src;
    Layer layer = layer_from(src);
    // Halving makes this softer than blur() for the same number: radius 6 uses boxes of radius 3
    // here, but of radius 6 there.
    box_blur(layer, std::max(1, radius / 2));
    return image_from(layer);
}

// ---- layers -------------------------------------------------------------------

void over(Layer &dst, const Layer &src) {
    // Pixels are paired by position in the buffer, so both layers need the same width to line up.
    for (size_t i = 0; i + 3 < dst.px.size() && i + 3 < src.px.size(); i += 4) {
        // The source is already weighted by its alpha and is added whole; only dst is scaled, by
        // the share the source leaves uncovered.
        const float keep = 1.0f - src.px[i + 3];
        for (int c = 0; c < 4; ++c)
            dst.px[i + size_t(c)] = src.px[i + size_t(c)] + dst.px[i + size_t(c)] * keep;
    }
}

// Alpha is added along with colour and nothing is clamped, so sums may pass 1 until image_from or
// on_black brings them into range.
void add(Layer &dst, const Layer &src, float gain) {
    for (size_t i = 0; i < dst.px.size() && i < src.px.size(); ++i)
        dst.px[i] += src.px[i] * gain;
}

// Only the mask's alpha counts; its own colours are dropped. The colour is multiplied by the
// resulting alpha to keep the layer premultiplied.
Layer tinted(const Layer &mask, Light colour, float strength) {
    Layer out(mask.w, mask.h);
    for (size_t i = 0; i + 3 < mask.px.size(); i += 4) {
        const float a = clamp01(mask.px[i + 3] * strength);
        out.px[i + 0] = colour.r * a;
        out.px[i + 1] = colour.g * a;
        out.px[i + 2] = colour.b * a;
        out.px[i + 3] = a;
    }
    return out;
}

// ---- finished pictures ----------------------------------------------------------

namespace {
// Straight-alpha `src` laid over `dst`.
void image_over(Image &dst, const Image &src) {
    for (int y = 0; y < src.h && y < dst.h; ++y) {
        for (int x = 0; x < src.w && x < dst.w; ++x) {
            const uint8_t *s = src.at(x, y);
            uint8_t *d = dst.at(x, y);
            const double sa = s[3] / 255.0, da = d[3] / 255.0;
            const double oa = sa + da * (1.0 - sa);
            if (oa <= 0.0) {
                d[0] = d[1] = d[2] = d[3] = 0;
                continue;
            }
            // Straight colours are weighted by their alphas, summed, then divided by the combined
            // alpha. White at alpha 128 over opaque black gives 128.
            for (int c = 0; c < 3; ++c)
                d[c] = to_byte((s[c] / 255.0 * sa + d[c] / 255.0 * da * (1.0 - sa)) / oa);
            d[3] = to_byte(oa);
        }
    }
}

// A picture of one colour whose alpha is `coverage` (0..1) times the colour's alpha.
template <class Coverage> Image solid_with_coverage(int w, int h, Colour colour, Coverage coverage) {
    Image out(w, h);
    each_pixel(w, h, [&](int x, int y) {
        uint8_t *o = out.at(x, y);
        o[0] = to_byte(colour.r);
        o[1] = to_byte(colour.g);
        o[2] = to_byte(colour.b);
        o[3] = to_byte(coverage(x, y) * colour.a);
    });
    return out;
}
} // namespace

Image image_with_glow(const Image &src, int radius, Colour glow, double strength) {
    const Image blurred = image_blur(src, radius);
    // The cap applies before the glow's own alpha: strength 2 lifts a blurred alpha of 0.6 to 1,
    // and glow.a then scales that.
    Image out = solid_with_coverage(
        src.w, src.h, glow, [&](int x, int y) { return std::min(1.0, blurred.at(x, y)[3] / 255.0 * strength); });
    image_over(out, src);
    return out;
}

Image image_outline(const Image &src, Colour edge) {
    // Takes the highest alpha in the 3 x 3 block around each pixel, which grows the shape by one
    // pixel, diagonals included. The picture keeps its size, so a shape touching the border gets
    // no edge beyond it.
    Image out = solid_with_coverage(src.w, src.h, edge, [&](int x, int y) {
        int most = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int sx = x + dx, sy = y + dy;
                if (sx >= 0 && sy >= 0 && sx < src.w && sy < src.h)
                    most = std::max(most, int(src.at(sx, sy)[3]));
            }
        return most / 255.0;
    });
    image_over(out, src);
    return out;
}

void paint_image(cairo_t *cr, const Image &img, double x, double y, double alpha) {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.w, img.h);
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards, or
    // it may draw stale contents.
    cairo_surface_flush(s);
    unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int py = 0; py < img.h; ++py) {
        // The stride is in bytes and chosen by Cairo, so rows are found through it and not through
        // the width.
        uint32_t *row = reinterpret_cast<uint32_t *>(data + size_t(py) * stride);
        for (int px = 0; px < img.w; ++px) {
            const uint8_t *p = img.at(px, py);
            const unsigned a = p[3];
            // ARGB32 expects premultiplied channels; adding 127 rounds to nearest. A channel of
            // 200 at alpha 128 becomes 100.
            const unsigned r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            row[px] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    cairo_save(cr);
    cairo_set_source_surface(cr, s, x, y);
    // The filter belongs to the source pattern, so it has to be set after the surface becomes the
    // source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}
