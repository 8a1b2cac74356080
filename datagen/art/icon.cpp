// icon.cpp -- the game's icon for the desktop: a 2 x 2 block of the board's gems
// framed in gold on the night sky, as PNG at 16 to 256 pixels and as SVG, and
// as the TGA the game puts on its window (gfx/icon/window.tga).
#include "art/figures.h"
#include "formats/image.h"
#include "formats/output.h"
#include "sections.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <cstdio>

namespace {

constexpr double kUnits = 256; // the icon is drawn in a 256-unit square
const int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
const int kWindowIconSize = 48;            // the window's own icon (_NET_WM_ICON)
const int kBlockColours[4] = {0, 1, 3, 2}; // ruby, sapphire / emerald, topaz in reading order

void paint_icon(cairo_t *cr) {
    const double u = kUnits / 16; // 16 units on the smallest icon's pixel grid
    // Night-sky tile with a gold rim.
    paint_rounded_rect(cr, 0.5 * u, 0.5 * u, 15 * u, 15 * u, 3 * u);
    paint_fill_pattern(
        cr,
        paint_radial(8 * u, 6 * u, 0, 11 * u,
                     {{0.0, colour_hex(0x3a2f8a)}, {0.65, colour_hex(0x1a1650)}, {1.0, colour_hex(0x0a0a26)}}),
        true);
    paint_set(cr, colour_hex(0xe8b440));
    cairo_set_line_width(cr, 0.9 * u);
    cairo_stroke(cr);
    // The four gems of a block, each in its cell.
    const double cell = 5.6 * u, left = 8 * u - cell, top = 8 * u - cell;
    for (int i = 0; i < 4; ++i) {
        const double cx = left + (i % 2 + 0.5) * cell, cy = top + (i / 2 + 0.5) * cell;
        paint_gem(cr, kBlockColours[i], cx, cy, cell * 0.45);
    }
    // The reticle's corner brackets round the block.
    const double a = left - 0.5 * u, b = left + 2 * cell + 0.5 * u, arm = 2.6 * u;
    const double corners[4][4] = {{a, a, 1, 1}, {b, a, -1, 1}, {b, b, -1, -1}, {a, b, 1, -1}};
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const auto &p : corners) {
        cairo_move_to(cr, p[0] + p[2] * arm, p[1]);
        cairo_line_to(cr, p[0], p[1]);
        cairo_line_to(cr, p[0], p[1] + p[3] * arm);
    }
    paint_set(cr, colour_hex(0xfff0b0));
    cairo_set_line_width(cr, 0.8 * u);
    cairo_stroke(cr);
}

// Premultiplies a straight-alpha picture into a Cairo surface and writes it as PNG.
bool write_png(const std::string &path, const Image &img) {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.w, img.h);
    cairo_surface_flush(s);
    unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const uint8_t *p = img.at(x, y);
            const unsigned a = p[3];
            uint32_t *out = reinterpret_cast<uint32_t *>(data + y * stride) + x;
            *out = (a << 24) | (((p[0] * a + 127) / 255) << 16) | (((p[1] * a + 127) / 255) << 8) |
                   ((p[2] * a + 127) / 255);
        }
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

} // namespace

void gen_icons() {
    for (int size : kSizes) {
        Canvas canvas(size, size, size < 64 ? 8 : 4);
        cairo_scale(canvas.cr(), size / kUnits, size / kUnits);
        paint_icon(canvas.cr());
        char name[96];
        std::snprintf(name, sizeof name, "icons/hicolor/%dx%d/apps/pinecrest.png", size, size);
        if (!write_png(output_path(name), canvas.finish()))
            output_failed(name);
    }
    {
        Canvas canvas(kWindowIconSize, kWindowIconSize, 8);
        cairo_scale(canvas.cr(), kWindowIconSize / kUnits, kWindowIconSize / kUnits);
        paint_icon(canvas.cr());
        const char *name = "gfx/icon/window.tga";
        if (!write_tga(output_path(name), canvas.finish(), true))
            output_failed(name);
    }
    const char *svg_name = "icons/hicolor/scalable/apps/pinecrest.svg";
    cairo_surface_t *svg = cairo_svg_surface_create(output_path(svg_name).c_str(), kUnits, kUnits);
    cairo_svg_surface_restrict_to_version(svg, CAIRO_SVG_VERSION_1_1);
    cairo_t *cr = cairo_create(svg);
    paint_icon(cr);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_finish(svg);
    if (!ok || cairo_surface_status(svg) != CAIRO_STATUS_SUCCESS)
        output_failed(svg_name);
    cairo_surface_destroy(svg);
}
