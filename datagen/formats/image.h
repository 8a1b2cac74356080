// image.h -- pictures for the data generator: Cairo canvases drawn large and
// filtered down, and our own TGA and PCX writers.
#pragma once

#include <cairo.h>
#include <cstdint>
#include <string>
#include <vector>

// A picture with straight (not premultiplied) alpha, top row first, RGBA bytes.
struct Image {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(int width, int height) : w(width), h(height), rgba(size_t(width) * height * 4, 0) {}
    uint8_t *at(int x, int y) { return &rgba[(size_t(y) * w + x) * 4]; }
    const uint8_t *at(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
};

// A Cairo surface `scale` times larger than the picture it will become.
// Draw in picture units (the context is already scaled), then finish().
class Canvas {
  public:
    Canvas(int width, int height, int scale = 4);
    ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    cairo_t *cr() const { return cr_; }
    int width() const { return w_; }
    int height() const { return h_; }
    // Box-filters the large surface down to width x height.
    Image finish() const;

  private:
    int w_, h_, scale_;
    cairo_surface_t *surface_;
    cairo_t *cr_;
};

// Converts a Cairo ARGB32 surface to straight-alpha RGBA.
Image image_from_surface(cairo_surface_t *surface);
// Averages factor x factor blocks (in premultiplied space, so edges stay clean).
Image downsample(const Image &src, int factor);

// Writes a run-length coded TGA (type 10), top-left origin, no packet crossing
// a row: 32-bit BGRA with straight alpha when with_alpha is set, else 24-bit
// BGR. Returns false on a write error.
bool write_tga(const std::string &path, const Image &img, bool with_alpha);
// Writes a 24-bit (three planes, RLE) PCX. Alpha is dropped.
bool write_pcx24(const std::string &path, const Image &img);
