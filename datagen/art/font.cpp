// font.cpp -- generates the bitmap font grid: 16 x 8 square cells for the codes
// 32 to 159, white DejaVu Sans Bold glyphs on transparent, for the game to tint.
#include "formats/output.h"
#include "paint/text.h"
#include "sections.h"

#include <cairo.h>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kColumns = 16, kRows = 8;
constexpr int kCell = 64; // pixels; the game draws cells at 16 to 36 units
constexpr int kFirstCode = 32;
constexpr int kLastPrintable = 126;
// The game steps from one glyph to the next by about three quarters of the
// cell (spacing about -0.25 of the size), so glyphs are drawn full: as tall as
// the cell allows and widened, so that letters sit as close as in print.
constexpr double kFontSize = 55;
constexpr double kWiden = 1.22;
// Widest ink allowed in a cell: a wide letter is narrowed to keep clear of
// its neighbours at that step.
constexpr double kMaxInkWidth = 0.72 * kCell;
constexpr double kMaxSymbolHeight = 0.72 * kCell;
// The step the game's texts take from glyph to glyph, about three quarters of
// the cell. A letter or digit whose ink, widened, covers less than kNarrowInk
// of it ('i', 'l', 'j', 'I'...) leaves wide gaps beside it, so that a word such
// as "Difficulty" reads as spaced letters: such a glyph is drawn from the
// family's monospaced cut instead, whose narrow letters carry slabs and arms
// made to fill a fixed step, widened to at least kNarrowInk.
constexpr double kStep = 0.75 * kCell;
constexpr double kNarrowInk = 0.66 * kStep;
constexpr double kCellMargin = 4; // pixels of each cell's edge that no glyph touches

// Symbols for the cells after the printable set (codes 128 to 143); the rest
// stay empty. UTF-8 strings of glyphs that DejaVu Sans Bold has.
const char *const kSymbols[] = {
    "\u2665", "\u2605", "\u25c6", "\u25cf", "\u25b2", "\u25bc", "\u25c0", "\u25b6",
    "\u266a", "\u266b", "\u2713", "\u2717", "\u263a", "\u2600", "\u2190", "\u2192",
};
constexpr int kFirstSymbolCode = 128;

// True when the face has a real glyph (not the missing-glyph box) for the text.
bool face_has_glyphs(cairo_t *cr, const char *text) {
    cairo_scaled_font_t *font = cairo_get_scaled_font(cr);
    cairo_glyph_t *glyphs = nullptr;
    int count = 0;
    bool ok = cairo_scaled_font_text_to_glyphs(font, 0, 0, text, -1, &glyphs, &count, nullptr, nullptr, nullptr) ==
              CAIRO_STATUS_SUCCESS;
    for (int i = 0; ok && i < count; ++i)
        ok = glyphs[i].index != 0;
    cairo_glyph_free(glyphs);
    return ok && count > 0;
}

bool letter_or_digit(const char *text) {
    const char c = text[0];
    return text[1] == 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
}

// One glyph, its ink centred across the cell. Letters share one baseline and
// are widened (a wide one only as far as kMaxInkWidth, a narrow one from the
// monospaced cut to at least kNarrowInk); a symbol is scaled evenly and
// centred both ways.
void draw_glyph(cairo_t *cr, const char *text, int cell, double baseline, bool symbol) {
    TextBox box = paint_text_box(cr, text);
    if (box.width <= 0 || !face_has_glyphs(cr, text))
        return;
    const bool narrow = !symbol && letter_or_digit(text) && box.width * kWiden < kNarrowInk;
    if (narrow) {
        paint_font(cr, FontFace::DejaVuSansMonoBold, kFontSize);
        box = paint_text_box(cr, text);
    }
    const double cx = (cell % kColumns + 0.5) * kCell;
    const double top = (cell / kColumns) * kCell;
    double sx = std::min(kWiden, kMaxInkWidth / box.width), sy = 1.0;
    if (narrow) {
        sx = std::min(std::max(kWiden, kNarrowInk / box.width), kMaxInkWidth / box.width);
        // The monospaced cut's dots and tails reach higher and lower: kept
        // inside the cell by a little shrinking toward the baseline.
        const double above = -box.y_bearing, below = box.y_bearing + box.height;
        if (above > 0)
            sy = std::min(sy, (baseline - kCellMargin) / above);
        if (below > 0)
            sy = std::min(sy, (kCell - kCellMargin - baseline) / below);
    }
    double y = top + baseline;
    if (symbol) {
        sx = sy = std::min(1.0, std::min(kMaxInkWidth / box.width, kMaxSymbolHeight / box.height));
        y = top + kCell / 2.0 - (box.y_bearing + box.height / 2.0) * sy;
    }
    cairo_save(cr);
    cairo_translate(cr, cx, y);
    cairo_scale(cr, sx, sy);
    cairo_move_to(cr, -box.x_bearing - box.width / 2.0, 0);
    cairo_text_path(cr, text);
    cairo_restore(cr);
    cairo_fill(cr);
    if (narrow)
        paint_font(cr, FontFace::DejaVuSansBold, kFontSize);
}

} // namespace

void gen_font() {
    Canvas canvas(kColumns * kCell, kRows * kCell);
    cairo_t *cr = canvas.cr();
    paint_font(cr, FontFace::DejaVuSansBold, kFontSize);
    paint_set(cr, colour_hex(0xffffff));

    // Centre the span from the tallest ascender to the deepest descender.
    const TextBox span = paint_text_box(cr, "dgjy|[]()`");
    const double baseline = kCell / 2.0 - (span.y_bearing + span.height / 2.0);

    char text[2] = {0, 0};
    for (int code = kFirstCode + 1; code <= kLastPrintable; ++code) {
        text[0] = char(code);
        draw_glyph(cr, text, code - kFirstCode, baseline, false);
    }
    int code = kFirstSymbolCode;
    for (const char *symbol : kSymbols)
        draw_glyph(cr, symbol, code++ - kFirstCode, baseline, true);

    save_tga("gfx/font/gamefont.tga", canvas.finish(), true);
}
