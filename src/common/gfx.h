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
GLuint COMMON_load_clamped_texture(const char *path, GLint wrap);
// Reports a missing or unreadable image as the loader does, without loading
// it (for a picture loaded later, when it is first needed); non-zero when the
// loader can read it.
int COMMON_vet_image(const char *path);
void COMMON_bind_texture(GLuint texture);

// ---- sprites ---------------------------------------------------------------------
void COMMON_draw_sprite(GLuint texture, float x, float y, float z, int width, int height);
// Draws one quad at once (not batched) as a triangle fan, in the current
// state: four corners (x, y, z each) and their texture coordinates (u, v each).
void COMMON_draw_quad(const GLfloat vertices[12], const GLfloat uv[8]);
// Draws a whole picture at once (not batched) stretched over the box from
// (left, top) to (right, bottom) at depth 0, blended by its alpha times alpha:
// the round's Ready, Go, win and loss banners.
void COMMON_draw_blended_picture(GLuint texture, float left, float top, float right, float bottom, float alpha);
// Corner brightness: top-left, top-right, bottom-right, bottom-left.
void COMMON_draw_lit_sprite(GLuint texture, float x, float y, float z, int width, int height, float top_left,
                            float top_right, float bottom_right, float bottom_left);
// One size x size square at (left, top) showing the part (u0, v0)..(u1, v1) of
// the texture, in the current colour: a glyph of the bitmap font. Batched as
// the sprites are.
void COMMON_draw_texture_cell(GLuint texture, float left, float top, float z, float size, float u0, float v0, float u1,
                              float v1);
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
