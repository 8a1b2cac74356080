// pixels.cpp -- back-buffer read-back for drawing tests.
#include "pixels.h"

#include "common.h"

#include <GL/gl.h>
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// Prepares the back buffer for drawing and reads it back before a swap. begin_frame comes first,
// then the test draws, then pixel_at or frame_pixels copies the result with rows counted from the
// top. ink_contrast compares two such copies: one of the drawing alone over black, which serves as
// a mask, and one of the full scene.
void begin_frame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    COMMON_to_ortho();
}

Rgb pixel_at(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts rows from the bottom, so logical y = 0 reads the row COMMON_DISPLAY_H - 1.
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
    // The index below takes rows as tightly packed, with no padding at their ends.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, COMMON_DISPLAY_W, COMMON_DISPLAY_H, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    std::vector<Rgb> frame(size_t(COMMON_DISPLAY_W) * COMMON_DISPLAY_H);
    for (int y = 0; y < COMMON_DISPLAY_H; ++y)
        for (int x = 0; x < COMMON_DISPLAY_W; ++x) {
            // For the top left pixel of an 800x600 frame this is row 599, byte 599 * 800 * 3 =
            // 1437600.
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
    // Closing flushes the last buffered bytes, so a write that fails there is reported too.
    return std::fclose(f) == 0;
}

void begin_picture_frame() {
    begin_frame();
    // An enabled colour array would override the white set below.
    glDisableClientState(GL_COLOR_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3ub(255, 255, 255);
}

void keep_frame(const char *name) {
    if (const char *dir = std::getenv("PINECREST_FRAMES"))
        save_frame_ppm(std::string(dir) + "/" + name + ".ppm");
}

namespace {

// Decodes each sRGB channel to linear light, then weights them; the weights add up to 1, so black
// gives 0 and white 1.
double relative_luminance(Rgb c) {
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The shares are fractions of the mask's brightest luminance; the flare is added to both sides of
// the ratio, which keeps the divisor above zero.
const double kInkShare = 0.5, kDarkShare = 0.05, kFlare = 0.05;

} // namespace

double ink_contrast(const std::vector<Rgb> &alone, const std::vector<Rgb> &frame, PixelBox box) {
    double brightest = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            brightest = std::max(brightest, relative_luminance(alone[size_t(y) * COMMON_DISPLAY_W + size_t(x)]));
    double ink = 0, around = 0;
    int inks = 0, arounds = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const size_t i = size_t(y) * COMMON_DISPLAY_W + size_t(x);
            const double mask = relative_luminance(alone[i]);
            // With a brightest mask of 0.8, ink starts at 0.4 and surroundings end at 0.04; pixels
            // between, such as soft edges, count as neither.
            if (mask >= kInkShare * brightest) {
                ink += relative_luminance(frame[i]);
                ++inks;
            } else if (mask <= kDarkShare * brightest) {
                around += relative_luminance(frame[i]);
                ++arounds;
            }
        }
    // An empty box, an all-black mask or a box with no dark surroundings has nothing to compare,
    // and reports no contrast.
    if (!inks || !arounds || brightest <= 0)
        return 1;
    // The larger mean goes on top, so dark ink on light scores like light on dark: means of 1 and
    // 0 give 1.05 / 0.05 = 21.
    const double a = ink / inks, b = around / arounds;
    return (std::max(a, b) + kFlare) / (std::min(a, b) + kFlare);
}

int largest_difference(const std::vector<Rgb> &a, const std::vector<Rgb> &b, PixelBox skipped) {
    int most = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int x = int(i % COMMON_DISPLAY_W), y = int(i / COMMON_DISPLAY_W);
        if (x >= skipped.x0 && x < skipped.x1 && y >= skipped.y0 && y < skipped.y1)
            continue;
        most = std::max({most, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b)});
    }
    return most;
}

void fill_screen(Rgb colour) {
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor3ub(GLubyte(colour.r), GLubyte(colour.g), GLubyte(colour.b));
    glRectf(0, 0, common_effective_display_width, float(COMMON_DISPLAY_H));
    // Texturing is on again for the drawing that follows, while blending stays off.
    glEnable(GL_TEXTURE_2D);
}
