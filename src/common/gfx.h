// gfx.h -- drawing under every screen: textures loaded from the data tree, the
// sprite batch, the projections and the end of a frame (the flip).
#pragma once

#include "common/flush_before_gl.h"

// ---- textures ------------------------------------------------------------------
// Which levels a texture keeps: mipmaps for a picture drawn smaller than it
// is, or the full-size level alone for one drawn at about its own size (the
// mipmaps would take a third more memory and their making time, unused).
enum COMMON_texture_levels { COMMON_MIPMAPPED, COMMON_FULL_SIZE_ONLY };
// Loads a TGA or PCX image as a texture (left bound). A missing or unreadable
// image is reported and replaced by a one-pixel green texture.
GLuint COMMON_load_texture(const char *path, COMMON_texture_levels levels = COMMON_MIPMAPPED);
// The same for a picture drawn edge to edge, whose sides must not wrap round:
// wrap is GL_CLAMP (the edge fades into the clear border, as gems and the
// cursor have it) or GL_CLAMP_TO_EDGE (the edge pixels go on, as the wipes need).
GLuint COMMON_load_clamped_texture(const char *path, GLint wrap, COMMON_texture_levels levels = COMMON_MIPMAPPED);
// Reports a missing or unreadable image as the loader does, without loading
// it (for a picture loaded later, when it is first needed); non-zero when the
// loader can read it.
int COMMON_vet_image(const char *path);
void COMMON_bind_texture(GLuint texture);
// Binds the texture and gives its full-size level's size (0 x 0 when it has none).
void COMMON_bind_full_level(GLuint texture, GLint *w, GLint *h);
// An empty width x height texture (nearest filtering, clamped, no mipmaps)
// to copy pixels of the frame into (common/frame_copies.h), its texels kept
// in the frame's own byte order; left bound.
GLuint COMMON_make_copy_texture(int width, int height);
// Non-zero when textures may be of any size, not only powers of two (the
// copies of whole screens need it).
int COMMON_textures_of_any_size();
// Non-zero when every texel of the texture's full-size level in the part
// (u0, v0)..(u1, v1) is opaque (a picture without alpha is). Reads the
// texture back: for a check when a picture is loaded, not for every frame.
int COMMON_texture_opaque(GLuint texture, float u0, float v0, float u1, float v1);
// The part of a texture, in texture coordinates (u0 == u1: none).
struct COMMON_uv_box {
    float u0, v0, u1, v1;
};
// For each cell of a columns x rows grid over the texture's full-size level
// (row by row, from the top), the part of the cell that shows anything when
// drawn blended: its texels that are not wholly clear (every channel 0) and
// those of the texels round the cell that filtering reaches from it (the
// neighbouring cells', and across the texture's edges as wrapping reads
// them), with one texel more all round, within the cell. Drawing only that
// part of the cell leaves every pixel as drawing the whole cell does, with
// nearest or linear filtering at any size, as long as a clear texel changes
// nothing it is blended over. Non-zero when measured; where the texture
// cannot be read back, has mipmaps or does not divide into the cells, every
// part is the whole cell. Reads the texture back: for when a picture is loaded.
int COMMON_texture_ink(GLuint texture, int columns, int rows, COMMON_uv_box *parts);
// Sets the texture's filters: nearest (for a picture drawn one texel a
// pixel, as fast as a copy and the same pixels) or linear, with mipmaps when
// it has them.
void COMMON_set_nearest_filter(GLuint texture, int nearest);

// Pictures drawn at a known size. The game's filter for a mipmapped picture
// (linear within the nearest level) samples one level alone wherever the
// picture is drawn at about one size: the full-size level where it is
// magnified or shrunk by less than a factor of sqrt(2), level 1 (half size)
// where it is shrunk by 2 give or take that factor, and so on. Such a picture
// needs no other level: with that level alone and linear filtering it shows
// the same pixels, and llvmpipe draws a texture without mipmaps on its fast
// path (one with mipmaps never).
// Where a picture's corners fall: anywhere, or always on whole logical units
// (then, drawn one texel a pixel, nearest filtering shows the same pixels as
// linear, faster).
enum COMMON_placement { COMMON_ANYWHERE, COMMON_ON_WHOLE_UNITS };
// The level that filter samples of a picture texel_width texels wide drawn
// drawn_least to drawn_most logical units wide (its height in proportion), at
// the real logical-to-pixel scale (a wide full screen shrinks pictures across);
// -1 when the sizes span two levels or one lies too near the change from a
// level to the next to tell.
int COMMON_sampled_level(int texel_width, float drawn_least, float drawn_most);
// Loads a picture drawn drawn_least to drawn_most units wide (height in
// proportion), its sides wrapped as wrap says (GL_REPEAT, GL_CLAMP, ...), left
// bound: it keeps only the level COMMON_sampled_level names, filtered
// linearly, or nearest when that level is drawn one texel a pixel on whole
// units; where no one level is sampled it keeps its mipmaps.
GLuint COMMON_load_sized_texture(const char *path, float drawn_least, float drawn_most, GLint wrap,
                                 COMMON_placement placement);

// ---- sprites ---------------------------------------------------------------------
void COMMON_draw_sprite(GLuint texture, float x, float y, float z, int width, int height);
// Draws one quad at once (not batched) as a triangle fan, in the current
// state: four corners (x, y, z each) and their texture coordinates (u, v each).
void COMMON_draw_quad(const GLfloat vertices[12], const GLfloat uv[8]);
// Draws the part (u0, v0)..(u1, v1) of the texture over the box (left, top)..
// (right, bottom) at depth 0, at once (not batched), in the current colour
// and blending.
void COMMON_draw_texture_part(GLuint texture, float left, float top, float right, float bottom, float u0, float v0,
                              float u1, float v1);
// Draws a whole picture at once (not batched) stretched over the box from
// (left, top) to (right, bottom) at depth 0, blended by its alpha times alpha:
// the round's Ready, Go, win and loss banners.
void COMMON_draw_blended_picture(GLuint texture, float left, float top, float right, float bottom, float alpha);
// Corner brightness: top-left, top-right, bottom-right, bottom-left.
void COMMON_draw_lit_sprite(GLuint texture, float x, float y, float z, int width, int height, float top_left,
                            float top_right, float bottom_right, float bottom_left);
// The box (left, top)..(right, bottom) at depth z showing the part (u0, v0)..
// (u1, v1) of the texture, in the current colour: a glyph of the bitmap font,
// or the part of a glow that still shows. Batched as the sprites are.
void COMMON_draw_sprite_part(GLuint texture, float left, float top, float right, float bottom, float z, float u0,
                             float v0, float u1, float v1);
// Sprites and glyphs are gathered into one batch (fixed client-side arrays) and
// sent with one glDrawArrays per run of the same texture; each quad keeps the
// colour current when it was queued. The batch is sent before anything else
// touches OpenGL (common/flush_before_gl.h) and before the buffer swap, so the
// screen shows exactly what drawing each sprite at once would show.
// COMMON_set_sprite_batching(0) draws every sprite at once instead (the
// reference the pixel tests compare the batch with).
void COMMON_set_sprite_batching(int on);
// Draw calls the batch has sent since the start (a figure for the benchmark).
extern long common_sprite_draw_calls;

// ---- projections and the frame ----------------------------------------------------
void COMMON_to_ortho();
void COMMON_to_perspective();
void COMMON_look_at(float eye_x, float eye_y, float eye_z, float target_x, float target_y, float target_z);
// Ends a frame: COMMON_step_music, buffer swap, clear, frame count.
void COMMON_flip_buffer();

// ---- pixels of the display ---------------------------------------------------------
// The screen pixels a logical box covers: those whose centres lie inside it,
// clipped to the display; x0/y0 inclusive, x1/y1 exclusive, top row 0.
struct COMMON_pixel_box {
    int x0, y0, x1, y1;
};
COMMON_pixel_box COMMON_pixels_of(float left, float top, float right, float bottom);
// The logical box whose edges are those pixels' edges.
void COMMON_logical_box(const COMMON_pixel_box &box, float *left, float *top, float *right, float *bottom);
// Non-zero when one logical unit is one pixel across and down (the window;
// not a wide full screen, whose logical screen is wider than its pixels).
int COMMON_drawn_one_to_one();
// Drawing is kept to the pixels of box (a scissor), until COMMON_unclip().
void COMMON_clip_to(const COMMON_pixel_box &box);
void COMMON_unclip();
