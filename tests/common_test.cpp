// common_test.cpp -- the game core: textures, sprites, text and music on the
// real platform.
#include "harness.h"
#include "pixels.h"

#include <gtest/gtest.h>

class CommonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { harness_start(); }
};

TEST_F(CommonTest, MissingImageDrawsGreenAndIsReportedInRed) {
    GLuint tex = 0;
    const std::string err = capture_stderr([&] { tex = COMMON_load_texture("./gfx/nothing-here.tga"); });
    EXPECT_NE(tex, 0u);
    EXPECT_NE(err.find("\033[31msrc/common.cpp, COMMON_load_texture(), line "), std::string::npos) << err;
    EXPECT_NE(err.find("missing image: ./gfx/nothing-here.tga"), std::string::npos) << err;
    begin_frame();
    glColor3ub(255, 255, 255);
    glDisable(GL_BLEND);
    COMMON_draw_sprite(tex, 100, 100, 0, 50, 40);
    EXPECT_TRUE(near_colour(pixel_at(120, 120), {0, 255, 0}));
    EXPECT_TRUE(near_colour(pixel_at(160, 120), {0, 0, 0}));
    glDeleteTextures(1, &tex);
}
