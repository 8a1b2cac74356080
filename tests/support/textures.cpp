// textures.cpp -- stand-in textures for drawing tests.
#include "harness.h"
#include "textures.h"

#include <GL/gl.h>

// Makes flat-coloured textures, either uploaded directly as one texel or written to a file and
// read by the game's loader. The caller owns the returned name.
GLuint solid_texture(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const unsigned char pixel[4] = {r, g, b, a};
    // The default minifying filter expects mipmaps, and only level 0 is uploaded here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    COMMON_bind_texture(0);
    return name;
}

GLuint solid_texture_loaded(Rgb colour) {
    // Holds the TGA until the loader has returned, then removes it.
    ScratchDir dir;
    BITMAP *bmp = create_bitmap_ex(24, 16, 16);
    clear_to_color(bmp, makecol24(colour.r, colour.g, colour.b));
    save_bitmap("solid.tga", bmp, nullptr);
    destroy_bitmap(bmp);
    return COMMON_load_texture("solid.tga");
}
