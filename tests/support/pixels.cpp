// pixels.cpp -- back-buffer read-back for drawing tests.
#include "pixels.h"

#include "common.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

void begin_frame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    COMMON_to_ortho();
}

Rgb pixel_at(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, COMMON_DISPLAY_H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgb{p[0], p[1], p[2]};
}

bool near_colour(Rgb actual, Rgb expected, int tolerance) {
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance;
}

std::vector<Rgb> frame_pixels() {
    std::vector<unsigned char> rows(size_t(COMMON_DISPLAY_W) * COMMON_DISPLAY_H * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, COMMON_DISPLAY_W, COMMON_DISPLAY_H, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    std::vector<Rgb> frame(size_t(COMMON_DISPLAY_W) * COMMON_DISPLAY_H);
    for (int y = 0; y < COMMON_DISPLAY_H; ++y)
        for (int x = 0; x < COMMON_DISPLAY_W; ++x) {
            const unsigned char *p = &rows[(size_t(COMMON_DISPLAY_H - 1 - y) * COMMON_DISPLAY_W + size_t(x)) * 3];
            frame[size_t(y) * COMMON_DISPLAY_W + size_t(x)] = Rgb{p[0], p[1], p[2]};
        }
    return frame;
}

bool save_frame_ppm(const std::string &path) {
    const std::vector<Rgb> frame = frame_pixels();
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", COMMON_DISPLAY_W, COMMON_DISPLAY_H);
    for (const Rgb &c : frame) {
        const unsigned char p[3] = {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b};
        std::fwrite(p, 1, sizeof p, f);
    }
    return std::fclose(f) == 0;
}
