// platform.h -- what the core's tests on the real platform share: the fixture
// that opens it, and small drawing helpers (filtering, colour, the bound texture).
#pragma once

#include "harness.h"
#include "pixels.h"

#include <string>

inline const Rgb kGreen{0, 255, 0};
inline const Rgb kBlack{0, 0, 0};

inline void nearest_filtering() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

inline void opaque_white() {
    glDisable(GL_BLEND);
    glColor3ub(255, 255, 255);
}

inline GLuint bound_texture() {
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return GLuint(name);
}

inline std::string rgb_text(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

class CommonTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { harness_start(); }
};
