// frame_copies.h -- parts of the frame kept in textures and drawn back, one
// pixel a pixel: the galaxy's rings and the still board.
#pragma once

#include "common/flush_before_gl.h"
#include "common/gfx.h"

// The copies' rows are counted from the top of the texture, as the frame's
// are: row y of a texture texture_h rows high. Where the driver has the
// framebuffer blit (OpenGL's framebuffer extensions) a copy either way is a
// blit (on llvmpipe a copy of memory, a twentieth of the cost of drawing
// the pixels); without it the frame is copied into the texture and the
// texture drawn as a quad, unblended (blending is left off). The
// textures are those of COMMON_make_copy_texture (common/gfx.h).
// Either way the pixels are the frame's own. Nothing may be clipped
// (COMMON_clip_to) during a copy.

// The frame's pixels in box into the texture, from its column x, row y on.
void COMMON_copy_from_frame(GLuint texture, int texture_h, const COMMON_pixel_box &box, int x, int y);
// The texture's pixels from its column x, row y on over the frame's box.
void COMMON_copy_to_frame(GLuint texture, int texture_w, int texture_h, int x, int y, const COMMON_pixel_box &box);
// Whether the copies use the framebuffer blit when the driver has one (on
// at the start; the tests compare the two ways). Call it with no copy made yet.
void COMMON_use_frame_blits(int on);
// Non-zero when the copies are made by the framebuffer blit.
int COMMON_frame_blits();
