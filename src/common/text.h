// text.h -- the bitmap-font text: drawing it, the one way to measure and centre
// it, the backing panel behind it and the frame-rate line.
#pragma once

#include "common/flush_before_gl.h"

extern GLuint common_gamefont; // 0 when the font image is missing or not loaded yet

// Loads the font the first time it is called; later calls do nothing. The game
// calls it just after its first frame (the splash shows no text), and before
// any text that could come sooner.
void COMMON_load_font();
void COMMON_unload_font();

// Draws text as size x size glyphs, each placed size + spacing after the last,
// blended as all text is: with the game's font, a glyph is drawn as the part of
// its cell that is not clear (COMMON_texture_ink), a space not at all.
void COMMON_glprint(GLuint texture, float x, float y, float z, float size, float spacing, const char *text);
// The width COMMON_glprint covers with text: the first glyph's left edge to the last one's right edge.
float COMMON_text_width(const char *text, float size, float spacing);
// The left edge that centres text (its COMMON_text_width) on the logical screen.
float COMMON_centred_text_left(const char *text, float size, float spacing);
// A see-through black backing panel (opacity alpha) that keeps text or a picture
// drawn over it readable; leaves alpha blending on and texturing enabled.
void COMMON_draw_panel(float left, float top, float right, float bottom, float alpha);
void COMMON_show_fps();

// The gold of the game's titles, best times and the goal line.
const float COMMON_GOLD_R = 1, COMMON_GOLD_G = 0.85f, COMMON_GOLD_B = 0.3f;
