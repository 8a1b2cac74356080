// image.cpp -- Cairo canvases, down-filtering and the TGA/PCX writers of the generator.
#include "formats/image.h"

#include <cstdio>
#include <cstring>

// Turns Cairo drawings into straight-alpha pictures and writes those as run-length coded TGA or
// PCX files. A Canvas holds a surface scale_ times larger in both directions, and its context is
// scaled to match, so callers draw in picture units. finish() copies the surface through
// image_from_surface, which undoes Cairo's premultiplying, and hands the result to downsample for
// averaging. The two writers take any Image, code it row by row so that no packet spans rows, and
// report success through close_checked.
Canvas::Canvas(int width, int height, int scale)
    : w_(width), h_(height), scale_(scale),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale)),
      cr_(cairo_create(surface_)) {
    cairo_scale(cr_, scale, scale);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

// Gives up the context and surface references taken by the constructor. Copying is deleted in the
// class so that they are dropped exactly once.
Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// Leaves the surface intact, so drawing can go on and finish() can be called again for a later
// state.
Image Canvas::finish() const {
    cairo_surface_flush(surface_);
    return downsample(image_from_surface(surface_), scale_);
}

Image image_from_surface(cairo_surface_t *surface) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        // Rows are found through the stride, since Cairo may pad them beyond w * 4 bytes. Each
        // pixel is a native-endian 32-bit word with alpha in the top byte, so shifts work on
        // either byte order.
        const uint32_t *row = reinterpret_cast<const uint32_t *>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const unsigned a = p >> 24;
            unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Divides the alpha back out, rounding to nearest: a stored 64 at alpha 128 gives (64
            // * 255 + 64) / 128 = 128. Alpha 0 would divide by zero, and alpha 255 needs no
            // change.
            if (a != 0 && a != 255) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            uint8_t *o = img.at(x, y);
            o[0] = uint8_t(r > 255 ? 255 : r);
            o[1] = uint8_t(g > 255 ? 255 : g);
            o[2] = uint8_t(b > 255 ? 255 : b);
            o[3] = uint8_t(a);
        }
    }
    return img;
}

// A factor of 1 or less returns a plain copy. Otherwise source columns and rows left over after
// dividing by factor are dropped.
Image downsample(const Image &src, int factor) {
    if (factor <= 1)
        return src;
    Image dst(src.w / factor, src.h / factor);
    const unsigned n = unsigned(factor * factor);
    for (int y = 0; y < dst.h; ++y) {
        for (int x = 0; x < dst.w; ++x) {
            unsigned long r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < factor; ++sy) {
                for (int sx = 0; sx < factor; ++sx) {
                    const uint8_t *p = src.at(x * factor + sx, y * factor + sy);
                    // Weights each colour by its alpha, so transparent pixels add nothing. With
                    // factor 2, one opaque pixel of red 255 and three clear ones give r = 65025
                    // and a = 255: red stays 255 while alpha becomes (255 + 2) / 4 = 64.
                    r += unsigned(p[0]) * p[3];
                    g += unsigned(p[1]) * p[3];
                    b += unsigned(p[2]) * p[3];
                    a += p[3];
                }
            }
            uint8_t *o = dst.at(x, y);
            // A fully transparent block has no weight to divide by, so it becomes transparent
            // black.
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            o[0] = uint8_t((r + a / 2) / a);
            o[1] = uint8_t((g + a / 2) / a);
            o[2] = uint8_t((b + a / 2) / a);
            o[3] = uint8_t((a + n / 2) / n);
        }
    }
    return dst;
}

namespace {

// Low byte first, as TGA wants. Higher bits are dropped, so picture sides must fit in 16 bits.
void put16(std::FILE *f, unsigned v) {
    std::fputc(int(v & 0xff), f);
    std::fputc(int((v >> 8) & 0xff), f);
}

// Reads the error flag before closing, because the stream is gone afterwards. fclose comes first
// in the return expression so that it runs even after an earlier error, and its own result catches
// a failure while flushing the last buffered bytes.
bool close_checked(std::FILE *f) {
    const bool ok = !std::ferror(f);
    return (std::fclose(f) == 0) && ok;
}

// TGA run-length packets: a head byte, then one pixel repeated (run) or
// the pixels as they are (raw); at most kTgaMaxPacket pixels a packet.
const int kTgaTrueColourRle = 10;
const int kTgaMaxPacket = 128;
const int kTgaRunPacket = 0x80;

bool same_pixel(const uint8_t *row, int a, int b, int pixel_bytes) {
    return std::memcmp(row + size_t(a) * size_t(pixel_bytes), row + size_t(b) * size_t(pixel_bytes),
                       size_t(pixel_bytes)) == 0;
}

// Codes one row of BGR(A) pixels. Two equal pixels already make a run: a run
// packet of two costs no more than the same two pixels in a raw packet.
void write_tga_row(std::FILE *f, const uint8_t *row, int width, int pixel_bytes) {
    int x = 0;
    while (x < width) {
        int run = 1;
        // The bound on x + run is tested before same_pixel, which would otherwise read past the
        // row.
        while (x + run < width && run < kTgaMaxPacket && same_pixel(row, x, x + run, pixel_bytes))
            ++run;
        if (run > 1) {
            // The low seven bits hold the count less one, so five equal pixels give the head byte
            // 0x84, followed by one pixel.
            std::fputc(kTgaRunPacket | (run - 1), f);
            std::fwrite(row + size_t(x) * size_t(pixel_bytes), 1, size_t(pixel_bytes), f);
            x += run;
            continue;
        }
        // Raw pixels up to the next pair of equal ones.
        int raw = 1;
        // Stops before a pixel that equals its right neighbour, leaving that pair to start a run.
        // For A B C C C this writes head 0x01 with A B, then head 0x82 with C.
        while (x + raw < width && raw < kTgaMaxPacket &&
               !(x + raw + 1 < width && same_pixel(row, x + raw, x + raw + 1, pixel_bytes)))
            ++raw;
        std::fputc(raw - 1, f);
        std::fwrite(row + size_t(x) * size_t(pixel_bytes), 1, size_t(raw) * size_t(pixel_bytes), f);
        x += raw;
    }
}

} // namespace

bool write_tga(const std::string &path, const Image &img, bool with_alpha) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const unsigned char header[12] = {0, 0, kTgaTrueColourRle, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::fwrite(header, 1, sizeof header, f);
    put16(f, unsigned(img.w));
    put16(f, unsigned(img.h));
    const int pixel_bytes = with_alpha ? 4 : 3;
    std::fputc(pixel_bytes * 8, f);
    std::fputc(with_alpha ? (0x20 | 8) : 0x20, f); // top-left origin, alpha bits
    // One row at a time: packets never cross the end of a row (Allegro's
    // reader and the game's check expect that).
    std::vector<uint8_t> row(size_t(img.w) * size_t(pixel_bytes));
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
            const uint8_t *p = img.at(x, y);
            uint8_t *q = &row[size_t(x) * size_t(pixel_bytes)];
            // TGA stores blue first, so red and blue change places here.
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            if (with_alpha)
                q[3] = p[3];
        }
        write_tga_row(f, row.data(), img.w, pixel_bytes);
    }
    return close_checked(f);
}

// Each row is written as a full red line, then green, then blue, and each line is packed by
// itself.
bool write_pcx24(const std::string &path, const Image &img) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const int bytes_per_line = img.w + (img.w & 1); // PCX wants an even count
    unsigned char header[128] = {};
    header[0] = 10; // manufacturer
    header[1] = 5;  // version 3.0
    header[2] = 1;  // RLE
    header[3] = 8;  // bits per plane
    // The header holds the last column and row, not the size: a picture 15 wide stores 14 here.
    header[8] = uint8_t((img.w - 1) & 0xff);
    header[9] = uint8_t((img.w - 1) >> 8);
    header[10] = uint8_t((img.h - 1) & 0xff);
    header[11] = uint8_t((img.h - 1) >> 8);
    header[12] = 72; // dpi
    header[14] = 72;
    header[65] = 3; // planes
    header[66] = uint8_t(bytes_per_line & 0xff);
    header[67] = uint8_t(bytes_per_line >> 8);
    header[68] = 1; // colour palette
    std::fwrite(header, 1, sizeof header, f);
    std::vector<uint8_t> line(static_cast<size_t>(bytes_per_line));
    for (int y = 0; y < img.h; ++y) {
        for (int plane = 0; plane < 3; ++plane) {
            for (int x = 0; x < bytes_per_line; ++x)
                line[size_t(x)] = x < img.w ? img.at(x, y)[plane] : 0;
            // A run ends with its plane line and holds at most 63 bytes, since the count has only
            // six bits.
            for (int x = 0; x < bytes_per_line;) {
                int run = 1;
                while (x + run < bytes_per_line && run < 63 && line[size_t(x + run)] == line[size_t(x)])
                    ++run;
                const uint8_t v = line[size_t(x)];
                // A byte with both top bits set would be read as a count, so even a single one
                // needs a count before it: 0xC5 is written as 0xC1 0xC5. Other single bytes go out
                // bare.
                if (run > 1 || (v & 0xc0) == 0xc0)
                    std::fputc(0xc0 | run, f);
                std::fputc(v, f);
                x += run;
            }
        }
    }
    return close_checked(f);
}
