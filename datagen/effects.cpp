// effects.cpp -- layers, blur, glowing text, periodic noise and the random source
// used by the particle, round and front-end art.
#include "effects.h"
#include "paint.h"

#include <algorithm>
#include <cmath>

namespace fx {

// Works on layers of four floats per pixel, with colour already multiplied by alpha and free to go
// above 1, so light can pile up without clipping. Pixels come in from 8-bit images through
// layer_from, are blurred, tinted and combined, and leave through image_from, which keeps
// transparency, or on_black, which flattens them. display_text follows that path itself, laying
// sharp letters over a blurred copy of their own shape. The random source carries state, so its
// results depend on the order of draws, while the noise depends only on its arguments.
Rgbf mix(Rgbf a, Rgbf b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Nothing is clamped, so a factor above 1 gives an over-bright colour.
Rgbf scaled(Rgbf c, float k) { return {c.r * k, c.g * k, c.b * k}; }

void set_rgba(cairo_t *cr, Rgbf c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Particles glow additively on the dark: each takes its gem's hue at full
// brightness (the gems themselves differ in brightness too).
Rgbf gem_colour(int colour) {
    // The leading :: reaches the global palette function; without it this function would call
    // itself. Indices outside the palette go to its nearest end.
    const Colour c = ::gem_colour(std::clamp(colour, 0, GEM_COLOURS - 1));
    // The small floor avoids dividing by zero for black. A colour of 0.2, 0.4, 0.8 becomes 0.25,
    // 0.5, 1, so the hue is kept.
    const double peak = std::max({c.r, c.g, c.b, 1e-6});
    return {float(c.r / peak), float(c.g / peak), float(c.b / peak)};
}

float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// The edges must differ. With edges 2 and 6, x = 3 gives t = 0.25 and a result of 0.156; swapping
// the edges gives a falling curve instead.
float smoothstep(float edge0, float edge1, float x) {
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// ---- layers -----------------------------------------------------------------

Layer layer_from(const Image &img) {
    Layer layer(img.w, img.h);
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
            const uint8_t *p = img.at(x, y);
            float *o = layer.at(x, y);
            // Multiplying by alpha here lets blur average pixels without colour from transparent
            // ones leaking into the edges.
            const float a = p[3] / 255.0f;
            o[0] = p[0] / 255.0f * a;
            o[1] = p[1] / 255.0f * a;
            o[2] = p[2] / 255.0f * a;
            o[3] = a;
        }
    }
    return layer;
}

namespace {
uint8_t to_byte(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }

// Keeps values up to the knee, bends the rest softly towards 1.
float shoulder(float v) {
    // The curve leaves the knee with slope 1, so no crease shows there. An input of 1 gives 0.926
    // and an input of 2 gives 0.9995.
    const float knee = 0.8f;
    if (v <= knee)
        return std::max(v, 0.0f);
    return knee + (1.0f - knee) * (1.0f - std::exp(-(v - knee) / (1.0f - knee)));
}
} // namespace

Image image_from(const Layer &layer) {
    Image img(layer.w, layer.h);
    for (int y = 0; y < layer.h; ++y) {
        for (int x = 0; x < layer.w; ++x) {
            const float *p = layer.at(x, y);
            uint8_t *o = img.at(x, y);
            const float a = clamp01(p[3]);
            // Clear pixels are written as zeros, because the division that takes alpha back out of
            // the colour would otherwise divide by zero.
            if (a <= 0.0f) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            o[0] = to_byte(p[0] / a);
            o[1] = to_byte(p[1] / a);
            o[2] = to_byte(p[2] / a);
            o[3] = to_byte(a);
        }
    }
    return img;
}

Image on_black(const Layer &layer, float exposure) {
    Image img(layer.w, layer.h);
    for (int y = 0; y < layer.h; ++y) {
        for (int x = 0; x < layer.w; ++x) {
            const float *p = layer.at(x, y);
            uint8_t *o = img.at(x, y);
            // Colour multiplied by alpha is already what the layer looks like over black, so alpha
            // is not read. The shoulder keeps detail in light that was added up past 1.
            for (int c = 0; c < 3; ++c)
                o[c] = to_byte(shoulder(p[c] * exposure));
            o[3] = 255;
        }
    }
    return img;
}

namespace {
// One box pass of the given radius along a line of n samples spaced by stride.
void box_line(float *data, int n, size_t stride, int radius, std::vector<float> &scratch) {
    // Results go to scratch because the sliding window still has to subtract original samples it
    // has passed. The caller's vector is reused to avoid an allocation per line.
    scratch.assign(size_t(n), 0.0f);
    // The divisor stays the full window even at the ends, so samples beyond the line count as zero
    // and light fades out there: with radius 1, 3 0 0 becomes 1 1 0.
    const float norm = 1.0f / float(2 * radius + 1);
    float sum = 0.0f;
    for (int i = 0; i <= radius && i < n; ++i)
        sum += data[size_t(i) * stride];
    for (int i = 0; i < n; ++i) {
        scratch[size_t(i)] = sum * norm;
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
} // namespace

void blur(Layer &layer, float radius) {
    if (radius <= 0.0f)
        return;
    // Three box passes of width w have the variance of a Gaussian of deviation radius.
    const float width = std::sqrt(4.0f * radius * radius + 1.0f);
    // Radius 2 gives a width of 4.12 and so a half width of 2, a box of 5 samples. The minimum of
    // 1 means that even a tiny positive radius blurs.
    const int box = std::max(1, int(std::lround((width - 1.0f) * 0.5f)));
    std::vector<float> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int c = 0; c < 4; ++c) {
            // Rows step 4 floats to the same channel of the next pixel, columns a whole row of
            // pixels. Doing the two directions separately costs far less than a square window.
            for (int y = 0; y < layer.h; ++y)
                box_line(&layer.px[size_t(y) * layer.w * 4 + c], layer.w, 4, box, scratch);
            for (int x = 0; x < layer.w; ++x)
                box_line(&layer.px[size_t(x) * 4 + c], layer.h, size_t(layer.w) * 4, box, scratch);
        }
    }
}

void over(Layer &dst, const Layer &src) {
    // Writing the test as i + 3 avoids unsigned wrap-around on an empty layer. The loop stops at
    // the smaller buffer but does not compare widths, so both layers need the same size for their
    // pixels to line up.
    for (size_t i = 0; i + 3 < dst.px.size() && i + 3 < src.px.size(); i += 4) {
        const float keep = 1.0f - src.px[i + 3];
        for (int c = 0; c < 4; ++c)
            dst.px[i + size_t(c)] = src.px[i + size_t(c)] + dst.px[i + size_t(c)] * keep;
    }
}

// Adds alpha as well as colour and clamps neither; limits are applied when the layer is turned
// into an image.
void add(Layer &dst, const Layer &src, float gain) {
    for (size_t i = 0; i < dst.px.size() && i < src.px.size(); ++i)
        dst.px[i] += src.px[i] * gain;
}

Layer tinted(const Layer &mask, Rgbf colour, float strength) {
    Layer out(mask.w, mask.h);
    for (size_t i = 0; i + 3 < mask.px.size(); i += 4) {
        // Only the mask's alpha matters. A strength above 1 thickens the halo: at 1.6, a mask of
        // 0.5 becomes 0.8 and anything from 0.625 up becomes solid.
        const float a = clamp01(mask.px[i + 3] * strength);
        out.px[i + 0] = colour.r * a;
        out.px[i + 1] = colour.g * a;
        out.px[i + 2] = colour.b * a;
        out.px[i + 3] = a;
    }
    return out;
}

// ---- text -------------------------------------------------------------------

double text_path_fitted(cairo_t *cr, const char *text, FontFace face, Box box, double max_size) {
    cairo_set_font_face(cr, font_face(face));
    cairo_font_options_t *options = cairo_font_options_create();
    // Hinting would snap glyphs to whole pixels, and their extents would then no longer grow in
    // proportion to the size, which the fitting below relies on.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);

    const double probe = 100.0;
    cairo_set_font_size(cr, probe);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    double size = max_size;
    // Text measuring 400 by 80 at the probe size, in a box of 200 by 100 with a maximum of 60,
    // gets min(60, 50, 125) = 50. Text with no ink keeps max_size.
    if (ext.width > 0.0 && ext.height > 0.0)
        size = std::min({max_size, probe * box.w / ext.width, probe * box.h / ext.height});
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, text, &ext);
    // Subtracting the bearings centres the visible ink rather than the pen origin. The path is
    // left on the context for the caller to stroke and fill.
    const double x = box.x + (box.w - ext.width) * 0.5 - ext.x_bearing;
    const double y = box.y + (box.h - ext.height) * 0.5 - ext.y_bearing;
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text);
    return size;
}

// Both canvases fit the text with the same arguments, so the halo and the letters line up exactly.
Layer display_text(int w, int h, const char *text, FontFace face, Box box, double max_size, const TextLook &look) {
    // The halo: the letters with their outline, blurred and coloured.
    Layer glow;
    {
        Canvas canvas(w, h);
        cairo_t *cr = canvas.cr();
        text_path_fitted(cr, text, face, box, max_size);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // A stroke is centred on the outline, so it is drawn at double width to reach
        // outline_width beyond the letter. The inner half is covered by the fill.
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
    // The gradient spans the letters' own height, not the box, so the text shows the full range
    // from top to bottom colour whatever size was chosen.
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    if (look.outline_width > 0.0) {
        set_rgba(cr, look.outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 2.0 * look.outline_width);
        cairo_stroke_preserve(cr);
    }
    cairo_pattern_t *fill = cairo_pattern_create_linear(0, y1, 0, y2);
    cairo_pattern_add_color_stop_rgb(fill, 0.0, look.top.r, look.top.g, look.top.b);
    cairo_pattern_add_color_stop_rgb(fill, 1.0, look.bottom.r, look.bottom.g, look.bottom.b);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    if (look.shine > 0.0f) {
        cairo_save(cr);
        // Clipping confines the gloss to the letters and uses up the path; the restore below lifts
        // the clip again. For letters from y = 20 to 120 the band ends at 66.
        cairo_clip(cr);
        const double band = y1 + (y2 - y1) * 0.46;
        cairo_pattern_t *gloss = cairo_pattern_create_linear(0, y1, 0, band);
        cairo_pattern_add_color_stop_rgba(gloss, 0.0, 1, 1, 1, look.shine);
        cairo_pattern_add_color_stop_rgba(gloss, 1.0, 1, 1, 1, look.shine * 0.25);
        cairo_set_source(cr, gloss);
        cairo_rectangle(cr, x1, y1, x2 - x1, band - y1);
        cairo_fill(cr);
        cairo_pattern_destroy(gloss);
        cairo_restore(cr);
    }
    cairo_new_path(cr);
    over(glow, layer_from(canvas.finish()));
    return glow;
}

// ---- random numbers and noise -------------------------------------------------

Rng::Rng(uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ (uint64_t(seed) * 0xBF58476D1CE4E5B9ull)) {
    // A xorshift generator that holds zero stays at zero for ever, so that one state is replaced.
    if (state_ == 0)
        state_ = 1;
    // The first draws are thrown away so that the seed's bits are well mixed before use.
    for (int i = 0; i < 4; ++i)
        next();
}

uint32_t Rng::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return uint32_t(state_ >> 32);
}

// 24 bits fit a float exactly, so the largest result is 1 - 2^-24 and 1 itself is not reached.
float Rng::uniform() { return float(next() >> 8) * (1.0f / 16777216.0f); }

float Rng::range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

float Rng::gaussian() {
    // Sum of uniforms: close enough to a bell for scattering stars.
    float sum = 0.0f;
    // Six uniforms have mean 3 and variance 0.5, so the result has mean 0 and deviation 1, and
    // stays within about 4.24 either way. Each call uses six draws.
    for (int i = 0; i < 6; ++i)
        sum += uniform();
    return (sum - 3.0f) * 1.41421356f;
}

namespace {
// Slope and curvature are both zero at 0 and 1, so neighbouring noise cells join without visible
// creases.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

int wrap(int i, int period) {
    // The remainder of a negative number is negative or zero in C++: -1 with period 4 gives -1,
    // which is moved up to 3. The period must be positive.
    const int m = i % period;
    return m < 0 ? m + period : m;
}

float corner(int ix, int iy, float dx, float dy, int period_x, int period_y, uint32_t seed) {
    static const float kDirs[16][2] = {
        {1.0f, 0.0f},         {0.92388f, 0.38268f},  {0.70711f, 0.70711f},  {0.38268f, 0.92388f},
        {0.0f, 1.0f},         {-0.38268f, 0.92388f}, {-0.70711f, 0.70711f}, {-0.92388f, 0.38268f},
        {-1.0f, 0.0f},        {-0.92388f, -0.38268f}, {-0.70711f, -0.70711f}, {-0.38268f, -0.92388f},
        {0.0f, -1.0f},        {0.38268f, -0.92388f}, {0.70711f, -0.70711f}, {0.92388f, -0.38268f},
    };
    // Wrapping before hashing gives cells on opposite borders the same gradient, and that makes
    // the noise tile. The low four bits pick one of the 16 unit directions.
    const uint32_t h = paint_hash(uint32_t(wrap(ix, period_x)), uint32_t(wrap(iy, period_y)), seed) & 15u;
    return kDirs[h][0] * dx + kDirs[h][1] * dy;
}
} // namespace

float periodic_noise(float x, float y, int period_x, int period_y, uint32_t seed) {
    // Floor, unlike a plain cast, rounds down below zero too: x = -0.25 lies in cell -1 at offset
    // 0.75, so offsets stay between 0 and 1.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float dx = x - fx, dy = y - fy;
    const float n00 = corner(ix, iy, dx, dy, period_x, period_y, seed);
    const float n10 = corner(ix + 1, iy, dx - 1.0f, dy, period_x, period_y, seed);
    const float n01 = corner(ix, iy + 1, dx, dy - 1.0f, period_x, period_y, seed);
    const float n11 = corner(ix + 1, iy + 1, dx - 1.0f, dy - 1.0f, period_x, period_y, seed);
    const float u = fade(dx), v = fade(dy);
    const float top = n00 + (n10 - n00) * u;
    const float bottom = n01 + (n11 - n01) * u;
    // Two-dimensional noise from unit gradients peaks near 0.707, so this factor stretches it to
    // about -1 to 1.
    return (top + (bottom - top) * v) * 1.41421356f;
}

float periodic_fbm(float u, float v, int base_cells, int octaves, float gain, uint32_t seed) {
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    int cells = base_cells;
    for (int k = 0; k < octaves; ++k) {
        // The period equals the cell count, so each octave repeats exactly when u or v grows by 1.
        // The seed step gives each octave its own pattern.
        sum += amplitude * periodic_noise(u * float(cells), v * float(cells), cells, cells, seed + uint32_t(k) * 1013u);
        total += amplitude;
        amplitude *= gain;
        cells *= 2;
    }
    // Dividing by the summed amplitudes, 1.75 for three octaves at gain 0.5, keeps the range of a
    // single octave. At least one octave is needed, or this is 0 / 0.
    return sum / total;
}

} // namespace fx
