// texture_count.cpp -- an LD_PRELOAD library for the soak test: it follows the
// game's OpenGL texture calls (an image uploaded to a bound name makes it live,
// glDeleteTextures ends it) and, at each buffer swap where the number of live
// textures changed, appends "<swap> <live>" to the file named by
// PINECREST_TEXTURE_LOG. The game itself is not changed.
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

const GLuint kNames = 1 << 16; // texture names followed; the game hands out small ones
unsigned char live[kNames];
GLuint bound = 0;
long live_count = 0, logged_count = -1, swaps = 0;

template <typename F> F next(const char *name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }

} // namespace

extern "C" {

void glBindTexture(GLenum target, GLuint texture) {
    static auto real = next<void (*)(GLenum, GLuint)>("glBindTexture");
    if (target == GL_TEXTURE_2D)
        bound = texture;
    real(target, texture);
}

void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,
                  GLenum type, const void *pixels) {
    static auto real =
        next<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void *)>("glTexImage2D");
    if (target == GL_TEXTURE_2D && level == 0 && bound > 0 && bound < kNames && !live[bound]) {
        live[bound] = 1;
        ++live_count;
    }
    real(target, level, internal, w, h, border, format, type, pixels);
}

void glDeleteTextures(GLsizei n, const GLuint *textures) {
    static auto real = next<void (*)(GLsizei, const GLuint *)>("glDeleteTextures");
    for (GLsizei i = 0; i < n; ++i) {
        const GLuint t = textures[i];
        if (t > 0 && t < kNames && live[t]) {
            live[t] = 0;
            --live_count;
        }
    }
    real(n, textures);
}

void glXSwapBuffers(Display *display, GLXDrawable drawable) {
    static auto real = next<void (*)(Display *, GLXDrawable)>("glXSwapBuffers");
    ++swaps;
    if (live_count != logged_count) {
        if (const char *path = std::getenv("PINECREST_TEXTURE_LOG")) {
            if (std::FILE *f = std::fopen(path, "a")) {
                std::fprintf(f, "%ld %ld\n", swaps, live_count);
                std::fclose(f);
            }
        }
        logged_count = live_count;
    }
    real(display, drawable);
}

} // extern "C"
