// text.cpp -- the bitmap-font text (see text.h): glyphs queued in the sprite
// batch, its one measure and centring, the backing panel and the FPS line.
#include "common/text.h"

#include "common/gfx.h"
#include "common/report.h"
#include "common/shared.h"

#include <cstdio>
#include <cstring>

GLuint common_gamefont = 0;

// ==== module-private state ===================================================

namespace {

// The font image: 16 glyphs a row, 8 rows, from the space (character 32).
const int kFontColumns = 16, kFontRows = 8, kFirstGlyph = 32;
// The frame-rate line: red below 30 frames a second, yellow below 40.
const int kFpsLow = 30, kFpsFair = 40;
const float kFpsLeft = 8, kFpsTop = 8, kFpsSize = 16;

const char kFontPath[] = "./gfx/font/gamefont.tga";
bool font_tried = false; // loaded, or found missing and reported

// The part of each glyph's cell that shows anything (COMMON_texture_ink):
// most of a cell is clear, and text is blended, so a glyph is drawn as that
// part alone, a space not at all. Known for the font texture they were
// measured on (0: none).
const int kGlyphs = kFontColumns * kFontRows;
COMMON_uv_box glyph_ink[kGlyphs];
GLuint glyph_ink_font = 0;

} // namespace

// ==== the font ==================================================================

void COMMON_load_font() {
    if (font_tried)
        return;
    font_tried = true;
    if (!exists(kFontPath)) {
        COMMON_REPORT(-1, "missing image: %s", kFontPath); // text is drawn without it
        return;
    }
    // Text is filtered from the full-size glyphs (linear, no mipmaps) at every
    // size: smaller levels would never be sampled.
    common_gamefont = COMMON_load_texture(kFontPath, COMMON_FULL_SIZE_ONLY);
    if (COMMON_texture_ink(common_gamefont, kFontColumns, kFontRows, glyph_ink))
        glyph_ink_font = common_gamefont;
}

void COMMON_unload_font() {
    glDeleteTextures(1, &common_gamefont);
    common_gamefont = 0;
    font_tried = false;
    glyph_ink_font = 0;
}

// ==== bitmap font text =======================================================

void COMMON_glprint(GLuint texture, float x, float y, float z, float size, float spacing, const char *text) {
    const float advance = size + spacing;
    const float across = size * kFontColumns, down = size * kFontRows; // the whole font's picture, drawn
    const bool measured = glyph_ink_font != 0 && texture == glyph_ink_font;
    for (size_t i = 0; text[i]; ++i) {
        const int m = int(static_cast<signed char>(text[i])) - kFirstGlyph;
        const float column = float(m % kFontColumns), row = float(m / kFontColumns);
        const float left = x + float(i) * advance;
        const float u0 = column / kFontColumns, u1 = (column + 1) / kFontColumns, v0 = row / kFontRows,
                    v1 = (row + 1) / kFontRows;
        if (!measured || m < 0 || m >= kGlyphs) {
            COMMON_draw_sprite_part(texture, left, y, left + size, y + size, z, u0, v0, u1, v1);
            continue;
        }
        const COMMON_uv_box &ink = glyph_ink[m];
        if (ink.u0 == ink.u1)
            continue;
        // The cell's part, where it lies in the size x size box.
        COMMON_draw_sprite_part(texture, left + (ink.u0 - u0) * across, y + (ink.v0 - v0) * down,
                                left + (ink.u1 - u0) * across, y + (ink.v1 - v0) * down, z, ink.u0, ink.v0, ink.u1,
                                ink.v1);
    }
}

float COMMON_text_width(const char *text, float size, float spacing) {
    const size_t n = std::strlen(text);
    return n ? (size + spacing) * float(n - 1) + size : 0;
}

float COMMON_centred_text_left(const char *text, float size, float spacing) {
    return (common_effective_display_width - COMMON_text_width(text, size, spacing)) / 2;
}

void COMMON_draw_panel(float left, float top, float right, float bottom, float alpha) {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, alpha);
    glRectf(left, top, right, bottom);
    glEnable(GL_TEXTURE_2D);
}

void COMMON_show_fps() {
    const int fps = common_frames_per_sec;
    if (fps < kFpsLow)
        glColor4f(1, 0, 0, 1);
    else if (fps < kFpsFair)
        glColor4f(1, 1, 0, 1);
    else
        glColor4f(0, 1, 0, 1);
    char text[16];
    std::snprintf(text, sizeof text, "FPS: %03d", fps);
    COMMON_glprint(common_gamefont, kFpsLeft, kFpsTop, 0, kFpsSize, 0, text);
}
