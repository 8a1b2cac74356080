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

bool save_frame_ppm(const std::string &path) {
    std::vector<unsigned char> rows(size_t(COMMON_DISPLAY_W) * COMMON_DISPLAY_H * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, COMMON_DISPLAY_W, COMMON_DISPLAY_H, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", COMMON_DISPLAY_W, COMMON_DISPLAY_H);
    for (int y = COMMON_DISPLAY_H - 1; y >= 0; --y)
        std::fwrite(&rows[size_t(y) * COMMON_DISPLAY_W * 3], 1, size_t(COMMON_DISPLAY_W) * 3, f);
    return std::fclose(f) == 0;
}
