// datagen_round_art_test.cpp -- the generated particle and round pictures: sizes and
// depths as the game loads them, black surrounds on additive pictures, sand that
// fits the hourglass, and a mock round frame read back from the screen.
#include "harness.h"
#include "pixels.h"
#include "images.h"
#include "textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Expected {
    std::string path;
    int w, h;
    int depth; // 32: transparency kept; 24: opaque (black = clear when drawn additively)
};

std::vector<Expected> round_pictures() {
    std::vector<Expected> list;
    char name[64];
    for (int i = 1; i <= 6; ++i) {
        std::snprintf(name, sizeof name, "./gfx/particle/heart/%02d.tga", i);
        list.push_back({name, 64, 64, 24});
        std::snprintf(name, sizeof name, "./gfx/particle/spark/%02d.tga", i);
        list.push_back({name, 64, 64, 24});
    }
    list.push_back({"./gfx/particle/confetti.tga", 32, 32, 32});
    list.push_back({"./gfx/timer/hourglass.tga", 128, 256, 32});
    list.push_back({"./gfx/timer/sand-top.tga", 128, 256, 32});
    list.push_back({"./gfx/timer/sand-bottom.tga", 128, 256, 32});
    list.push_back({"./gfx/round/ready.tga", 512, 256, 32});
    list.push_back({"./gfx/round/go.tga", 512, 256, 32});
    list.push_back({"./gfx/round/win.tga", 512, 128, 32});
    list.push_back({"./gfx/round/loss.tga", 256, 128, 32});
    for (const char *a : {"minus_one", "minus_four"})
        list.push_back({std::string("./gfx/announcement/") + a + ".pcx", 128, 64, 24});
    for (const char *a : {"2combo", "3combo", "4combo", "5combo", "2colours", "2directions", "square", "fourormore"})
        list.push_back({std::string("./gfx/announcement/") + a + ".pcx", 256, 128, 24});
    return list;
}

// Pictures drawn additively: their surround must be black.
std::vector<std::string> additive_pictures() {
    std::vector<std::string> list;
    for (const Expected &e : round_pictures())
        if (e.depth == 24)
            list.push_back(e.path);
    return list;
}

class DatagenRoundArtTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { harness_start(); }
};

TEST_F(DatagenRoundArtTest, EveryPictureLoadsWithItsSizeAndDepth) {
    for (const Expected &e : round_pictures())
        expect_picture_shape(e.path, e.w, e.h, e.depth);
}

TEST_F(DatagenRoundArtTest, AdditivePicturesAreBrightOnBlackCorners) {
    for (const std::string &path : additive_pictures()) {
        SCOPED_TRACE(path);
        BitmapPtr bmp = load_picture(path);
        ASSERT_NE(bmp, nullptr);
        const int w = bmp->w, h = bmp->h;
        EXPECT_LE(brightest_corner(bmp.get()), 3);
        int brightest = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Px p = px(bmp.get(), x, y);
                brightest = std::max({brightest, p.r, p.g, p.b});
            }
        EXPECT_GE(brightest, 230);
    }
}

TEST_F(DatagenRoundArtTest, ParticleEdgesAreBlackAllRound) {
    // Hearts and sparks are small sprites in large numbers: any light on the
    // border would draw a visible square.
    for (const char *kind : {"heart", "spark"}) {
        for (int i = 1; i <= 6; ++i) {
            char path[64];
            std::snprintf(path, sizeof path, "./gfx/particle/%s/%02d.tga", kind, i);
            SCOPED_TRACE(path);
            BitmapPtr bmp = load_picture(path);
            ASSERT_NE(bmp, nullptr);
            EXPECT_LE(brightest_edge(bmp.get()), 2);
        }
    }
}

TEST_F(DatagenRoundArtTest, HeartsAndSparksTakeTheirGemColour) {
    // The board's six gem hues, in gem colour order.
    const Rgb gems[6] = {{124, 8, 28}, {58, 128, 255}, {64, 224, 112}, {255, 232, 96}, {144, 52, 220}, {208, 248, 255}};
    auto chroma = [](double r, double g, double b, double out[3]) {
        const double sum = r + g + b + 1e-9;
        out[0] = r / sum;
        out[1] = g / sum;
        out[2] = b / sum;
    };
    for (const char *kind : {"heart", "spark"}) {
        for (int i = 0; i < 6; ++i) {
            char path[64];
            std::snprintf(path, sizeof path, "./gfx/particle/%s/%02d.tga", kind, i + 1);
            SCOPED_TRACE(path);
            BitmapPtr bmp = load_picture(path);
            ASSERT_NE(bmp, nullptr);
            // The mean colour of the glow (mid-bright pixels, not the white-hot core).
            double sum[3] = {0, 0, 0};
            for (int y = 0; y < bmp->h; ++y)
                for (int x = 0; x < bmp->w; ++x) {
                    const Px p = px(bmp.get(), x, y);
                    const int peak = std::max({p.r, p.g, p.b});
                    if (peak > 40 && peak < 250) {
                        sum[0] += p.r;
                        sum[1] += p.g;
                        sum[2] += p.b;
                    }
                }
            double mine[3];
            chroma(sum[0], sum[1], sum[2], mine);
            int nearest = -1;
            double best = 1e9;
            for (int k = 0; k < 6; ++k) {
                double ref[3];
                chroma(gems[k].r, gems[k].g, gems[k].b, ref);
                const double d = (mine[0] - ref[0]) * (mine[0] - ref[0]) + (mine[1] - ref[1]) * (mine[1] - ref[1]) +
                                 (mine[2] - ref[2]) * (mine[2] - ref[2]);
                if (d < best) {
                    best = d;
                    nearest = k;
                }
            }
            EXPECT_EQ(nearest, i);
        }
    }
}

class HourglassTest : public DatagenRoundArtTest {
  protected:
    void SetUp() override {
        frame = load_picture("./gfx/timer/hourglass.tga");
        top = load_picture("./gfx/timer/sand-top.tga");
        bottom = load_picture("./gfx/timer/sand-bottom.tga");
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(top, nullptr);
        ASSERT_NE(bottom, nullptr);
    }
    BitmapPtr frame{nullptr, destroy_bitmap};
    BitmapPtr top{nullptr, destroy_bitmap};
    BitmapPtr bottom{nullptr, destroy_bitmap};
};

TEST_F(HourglassTest, GlassIsClearWhereTheSandShows) {
    for (BITMAP *sand : {top.get(), bottom.get()}) {
        int sand_pixels = 0, clear = 0, densest = 0;
        for (int y = 0; y < sand->h; ++y)
            for (int x = 0; x < sand->w; ++x) {
                if (px(sand, x, y).a < 200)
                    continue;
                ++sand_pixels;
                const int glass = px(frame.get(), x, y).a;
                clear += glass <= 48;
                densest = std::max(densest, glass);
            }
        ASSERT_GT(sand_pixels, 2000);
        EXPECT_GE(clear, sand_pixels * 9 / 10) << "glass over the sand should be see-through";
        EXPECT_LT(densest, 128) << "nothing opaque in front of the sand";
    }
}

TEST_F(HourglassTest, EachSandFillsOnlyItsOwnBulb) {
    // The game shows the top sand from its level line down to the bottom of the
    // box, and the bottom sand below its own line: each must stay in its bulb.
    const int neck = 128;
    for (int y = neck + 4; y < 256; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(px(top.get(), x, y).a, 0) << "top sand below the neck at " << x << "," << y;
    for (int y = 0; y < neck; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(px(bottom.get(), x, y).a, 0) << "bottom sand above the neck at " << x << "," << y;
    // Sand rows the game can show: the top bulb from its brim down to its level
    // line at 0 seconds (row 113.5), below which the top sand must be gone, and
    // the bottom bulb from row 143 down.
    for (int y : {30, 60, 100, 110})
        EXPECT_GE(px(top.get(), 64, y).a, 200) << "top sand row " << y;
    for (int y = 114; y < 256; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(px(top.get(), x, y).a, 0) << "top sand left at 0 seconds at " << x << "," << y;
    for (int y : {146, 180, 220})
        EXPECT_GE(px(bottom.get(), 64, y).a, 200) << "bottom sand row " << y;
}

// Draws a sand image cut off above level line `cut_y`, as the round clock does.
void draw_cut_sand(GLuint tex, float x, float box_y, float cut_y) {
    const float v = (cut_y - box_y) / 256.0f;
    const float verts[] = {x, cut_y, 0, x + 128, cut_y, 0, x, box_y + 256, 0, x + 128, box_y + 256, 0};
    const float uvs[] = {0, v, 1, v, 0, 1, 1, 1};
    COMMON_bind_texture(tex);
    glVertexPointer(3, GL_FLOAT, 0, verts);
    glTexCoordPointer(2, GL_FLOAT, 0, uvs);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

int brightness(Rgb c) { return c.r + c.g + c.b; }

TEST_F(DatagenRoundArtTest, MockRoundFrameShowsSandBannerAndAnnouncement) {
    const LoadedPictures art({"./gfx/timer/hourglass.tga", "./gfx/timer/sand-top.tga", "./gfx/timer/sand-bottom.tga",
                              "./gfx/round/ready.tga", "./gfx/announcement/3combo.pcx", "./gfx/particle/heart/01.tga"});
    const auto &[glass, sand_top, sand_bottom, ready, combo, heart] = art.textures();

    begin_picture_frame();
    // A dim violet sky where the round goes.
    glDisable(GL_TEXTURE_2D);
    glColor3ub(30, 20, 60);
    glRectf(0, 0, 800, 600);
    glEnable(GL_TEXTURE_2D);

    // The hourglass at 30.0 seconds: s = 29/256 + 227/256 * 300/480.
    const float w = common_effective_display_width;
    const float s = 0.11328125f + 0.88671875f * (300.0f / 480.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor3ub(255, 255, 255);
    draw_cut_sand(sand_top, w - 160, 32, 160 - 128 * s);
    draw_cut_sand(sand_bottom, w - 160, 32, 160 + 128 * s);
    COMMON_draw_sprite(glass, w - 160, 32, 0, 128, 256);

    // The ready banner at rest and a combo announcement with a heart, additive.
    COMMON_draw_sprite(ready, w / 2 - 192, 204 - 300.0f / 36, 0, 384, 192);
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    glColor3f(1, 1, 1);
    COMMON_draw_sprite(combo, 500, 430, -1, 180, 90);
    glColor3ub(230, 230, 230);
    COMMON_draw_sprite(heart, 300, 470, 0.5f, 36, 36);
    glDisable(GL_BLEND);

    keep_frame("round_art");

    const int mid = int(w) - 96;
    const Rgb top_sand = pixel_at(mid, 120);     // below the top surface (y ~ 74.6)
    const Rgb top_empty = pixel_at(mid, 50);     // above it: empty glass
    const Rgb bottom_sand = pixel_at(mid, 262);  // below the bottom surface (y ~ 245.4)
    const Rgb bottom_empty = pixel_at(mid, 200); // above it
    EXPECT_GT(top_sand.r, 150);
    EXPECT_GT(top_sand.r, top_sand.b + 60) << "warm sand";
    EXPECT_GT(bottom_sand.r, 150);
    EXPECT_LT(brightness(top_empty), 250) << "clear glass over the sky";
    EXPECT_LT(brightness(bottom_empty), 250);

    // Additive pictures leave the sky untouched outside their light.
    EXPECT_TRUE(near_colour(pixel_at(502, 432), {30, 20, 60}, 4));
    EXPECT_TRUE(near_colour(pixel_at(301, 471), {30, 20, 60}, 4));
    const Rgb heart_middle = pixel_at(318, 488);
    EXPECT_GT(heart_middle.r, 150);
    EXPECT_GT(heart_middle.r, heart_middle.g + 60);

    // The banner's words show over the sky, and its corner lets the sky through.
    int lit = 0;
    for (int x = int(w / 2) - 150; x < int(w / 2) + 150; x += 3)
        lit += brightness(pixel_at(x, 260)) > 400;
    EXPECT_GT(lit, 10);
    EXPECT_TRUE(near_colour(pixel_at(int(w / 2) - 188, 199), {30, 20, 60}, 6));
}

} // namespace
