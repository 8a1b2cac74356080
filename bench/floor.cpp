// floor.cpp -- the benchmark's floor: the least an AllegroGL program on this
// machine costs (800x600 OpenGL display, one textured quad a frame, the same
// 60 Hz timer and rest(1) wait as the game, no depth buffer). Runs PINECREST_BENCH_SECONDS (10).
// With PINECREST_FLOOR_FILL set, the quad covers the whole screen: the least a
// frame that fills every pixel once (as a full-screen background does) costs.
#include <allegro.h>
#include <alleggl.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

std::atomic<int> tick{0};
void heartbeat() { tick = 1; }
END_OF_FUNCTION(heartbeat)

const int kHz = 60, kW = 800, kH = 600, kSide = 64, kDefaultSeconds = 10;

} // namespace

int main() {
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0)
        return 1;
    install_allegro_gl();
    install_keyboard();
    install_mouse();
    set_color_depth(desktop_color_depth() ? desktop_color_depth() : 16);
    allegro_gl_set(AGL_Z_DEPTH, 0); // no depth buffer: the least a display costs
    allegro_gl_set(AGL_COLOR_DEPTH, get_color_depth());
    allegro_gl_set(AGL_FULLSCREEN, 0);
    allegro_gl_set(AGL_DOUBLEBUFFER, -1);
    allegro_gl_set(AGL_REQUIRE, AGL_Z_DEPTH);
    allegro_gl_set(AGL_SUGGEST, AGL_FULLSCREEN | AGL_DOUBLEBUFFER | AGL_COLOR_DEPTH);
    if (set_gfx_mode(GFX_OPENGL, kW, kH, 0, 0) != 0)
        return 1;
    static unsigned char pixels[kSide * kSide * 3];
    for (int i = 0; i < kSide * kSide * 3; ++i)
        pixels[i] = (unsigned char)(i * 7);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kSide, kSide, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, kW, kH, 0, -10, 100);
    glMatrixMode(GL_MODELVIEW);

    LOCK_FUNCTION(heartbeat);
    install_int_ex(heartbeat, BPS_TO_TIMER(kHz));
    const char *s = std::getenv("PINECREST_BENCH_SECONDS");
    const long frames = (s && std::atol(s) > 0 ? std::atol(s) : kDefaultSeconds) * kHz;
    const GLfloat uv[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const GLfloat corner = 100, side = kSide;
    const GLfloat small[] = {corner,        corner,        0, corner + side, corner,        0,
                             corner + side, corner + side, 0, corner,        corner + side, 0};
    const GLfloat whole[] = {0, 0, 0, kW, 0, 0, kW, kH, 0, 0, kH, 0};
    const GLfloat *quad = std::getenv("PINECREST_FLOOR_FILL") ? whole : small;
    for (long frame = 0; frame < frames && !key[KEY_ESC]; ++frame) {
        while (!tick)
            rest(1);
        tick = 0;
        glTexCoordPointer(2, GL_FLOAT, 0, uv);
        glVertexPointer(3, GL_FLOAT, 0, quad);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        allegro_gl_flip();
        glClear(GL_COLOR_BUFFER_BIT);
    }
    return 0;
}
END_OF_MAIN()
