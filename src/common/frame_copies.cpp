// frame_copies.cpp -- parts of the frame kept in textures and drawn back: by
// the framebuffer blit where the driver has it, else by a texture copy and a quad.
#include "common/frame_copies.h"

#include "common/shared.h"

namespace {

int blits_wanted = 1;
GLuint framebuffer = 0; // holds the texture being copied to or from, only during a copy

int driver_blits() {
    return allegro_gl_extensions_GL.EXT_framebuffer_object && allegro_gl_extensions_GL.EXT_framebuffer_blit;
}

// Attaches the texture to the framebuffer bound at target; non-zero when it
// can be blitted to and from (else the framebuffer is left unbound).
int attach(GLenum target, GLuint texture) {
    if (!framebuffer) // the display is opened once a run: one framebuffer serves it
        glGenFramebuffersEXT(1, &framebuffer);
    glBindFramebufferEXT(target, framebuffer);
    glFramebufferTexture2DEXT(target, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    if (glCheckFramebufferStatusEXT(target) == GL_FRAMEBUFFER_COMPLETE_EXT)
        return 1;
    glFramebufferTexture2DEXT(target, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    glBindFramebufferEXT(target, 0);
    return 0;
}

// Lets go of the texture (a texture deleted while attached would live on)
// and gives the frame back to target.
void detach(GLenum target) {
    glFramebufferTexture2DEXT(target, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    glBindFramebufferEXT(target, 0);
}

// Each blit below names the texture's rectangle upside down (its first row
// after its last). The frame keeps its top row first in memory, a texture
// its bottom row, as OpenGL counts rows, so the renderer turns the frame's
// rectangle over itself; with the texture's turned over too, the blit is a
// plain copy of rows, and llvmpipe copies the memory as it is. Named the
// plain way, it would be a picture turned over, drawn through a shader.

} // namespace

int COMMON_frame_blits() { return blits_wanted && driver_blits(); }

void COMMON_use_frame_blits(int on) { blits_wanted = on; }

void COMMON_copy_from_frame(GLuint texture, int texture_h, const COMMON_pixel_box &box, int x, int y) {
    COMMON_SPRITE_BARRIER();
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (COMMON_frame_blits() && attach(GL_DRAW_FRAMEBUFFER_EXT, texture)) {
        glBlitFramebufferEXT(box.x0, COMMON_DISPLAY_H - box.y1, box.x1, COMMON_DISPLAY_H - box.y0, x, y + h, x + w, y,
                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
        detach(GL_DRAW_FRAMEBUFFER_EXT);
        return;
    }
    // OpenGL's copy keeps its rows bottom up: the box's bottom row goes to
    // the texture's row y + h - 1 from the top.
    COMMON_bind_texture(texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, texture_h - y - h, box.x0, COMMON_DISPLAY_H - box.y1, w, h);
}

void COMMON_copy_to_frame(GLuint texture, int texture_w, int texture_h, int x, int y, const COMMON_pixel_box &box) {
    COMMON_SPRITE_BARRIER();
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (COMMON_frame_blits() && attach(GL_READ_FRAMEBUFFER_EXT, texture)) {
        glBlitFramebufferEXT(x, y + h, x + w, y, box.x0, COMMON_DISPLAY_H - box.y1, box.x1, COMMON_DISPLAY_H - box.y0,
                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
        detach(GL_READ_FRAMEBUFFER_EXT);
        return;
    }
    // The texels as they are: unblended, whatever the colour.
    float left = 0, top = 0, right = 0, bottom = 0;
    COMMON_logical_box(box, &left, &top, &right, &bottom);
    const float tw = float(texture_w), th = float(texture_h);
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    COMMON_draw_texture_part(texture, left, top, right, bottom, float(x) / tw, float(texture_h - y) / th,
                             float(x + w) / tw, float(texture_h - y - h) / th);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}
