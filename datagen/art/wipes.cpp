// wipes.cpp -- generates the two screen wipe masks: a soft front between the
// covering white edge and the clear black edge, stretched by the game to the screen.
#include "formats/output.h"
#include "sections.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kWidth = 256, kHeight = 32;
// The gradient runs between these fractions of the width; outside it the mask
// is pure white or pure black, so both edges are exact under filtering.
constexpr double kRampFrom = 0.15, kRampTo = 0.85;

// Coverage 1 (white) at x = 0 falling smoothly to 0 (black) at the far edge.
double coverage(int x) {
    const double u = (x + 0.5) / kWidth;
    double t = (u - kRampFrom) / (kRampTo - kRampFrom);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return 1.0 - t * t * (3.0 - 2.0 * t);
}

Image mask(bool white_on_left) {
    Image img(kWidth, kHeight);
    for (int x = 0; x < kWidth; ++x) {
        const double c = coverage(white_on_left ? x : kWidth - 1 - x);
        const uint8_t v = uint8_t(std::lround(c * 255.0));
        for (int y = 0; y < kHeight; ++y) {
            uint8_t *p = img.at(x, y);
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
    return img;
}

} // namespace

void gen_wipes() {
    save_pcx("gfx/transition/wipe_in.pcx", mask(true));
    save_pcx("gfx/transition/wipe_out.pcx", mask(false));
}
