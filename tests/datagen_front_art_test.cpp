// datagen_front_art_test.cpp -- the generated menu, background and cursor pictures:
// sizes and depths as the game loads them, galaxies that scroll without a seam and
// differ from each other, the cursor's hot spot, and a mock menu frame.
#include "harness.h"
#include "pixels.h"
#include "images.h"
#include "textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string galaxy_path(int n) {
    char name[64];
    std::snprintf(name, sizeof name, "./gfx/background/bgscroll%d.tga", n);
    return name;
}

// Mean difference per channel (0..255) between two rows of a picture.
double row_difference(BITMAP *bmp, int y0, int y1) {
    double sum = 0.0;
    for (int x = 0; x < bmp->w; ++x) {
        const Px a = px(bmp, x, y0), b = px(bmp, x, y1);
        sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    return sum / (3.0 * bmp->w);
}

struct Expected {
    std::string path;
    int w, h;
    int depth; // 32: transparency kept; 24: opaque
};

class DatagenFrontArtTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { harness_start(); }
};

TEST_F(DatagenFrontArtTest, EveryPictureLoadsWithItsSizeAndDepth) {
    std::vector<Expected> list = {
        {"./gfx/mainmenu/logo.tga", 512, 256, 32},   {"./gfx/mainmenu/highlight.pcx", 512, 64, 24},
        {"./gfx/background/star.tga", 64, 64, 24},   {"./gfx/mouse/cursor.tga", 64, 64, 32},
        {"./gfx/mouse/shockring.pcx", 256, 256, 24},
    };
    for (int n = 1; n <= 6; ++n)
        list.push_back({galaxy_path(n), 1024, 1024, 24});
    for (const Expected &e : list)
        expect_picture_shape(e.path, e.w, e.h, e.depth);
}

TEST_F(DatagenFrontArtTest, GalaxiesContinueFromBottomRowToTopRow) {
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(galaxy_path(n));
        BitmapPtr bmp = load_picture(galaxy_path(n));
        ASSERT_NE(bmp, nullptr);
        const int last = bmp->h - 1;
        // How much neighbouring rows differ anywhere in the picture...
        double neighbours = 0.0;
        const int samples = 16;
        for (int k = 0; k < samples; ++k) {
            const int y = 8 + k * (bmp->h - 16) / samples;
            neighbours += row_difference(bmp.get(), y, y + 1);
        }
        neighbours /= samples;
        // ...the stacked picture's seam is just another pair of neighbours,
        const double seam = row_difference(bmp.get(), last, 0);
        EXPECT_LE(seam, neighbours * 1.5 + 0.5) << "seam " << seam << " vs neighbours " << neighbours;
        // while rows far apart differ clearly (so the comparison can fail).
        EXPECT_GT(row_difference(bmp.get(), 0, bmp->h / 2), seam * 2.0);
    }
}

// The scroll stacks any galaxy over any other: the bottom row of the one above
// continues into the top row of the one below as neighbouring rows do.
TEST_F(DatagenFrontArtTest, EveryGalaxysBottomRowContinuesIntoEveryGalaxysTopRow) {
    std::vector<BitmapPtr> galaxies;
    std::vector<double> neighbours;
    for (int n = 1; n <= 6; ++n) {
        galaxies.push_back(load_picture(galaxy_path(n)));
        ASSERT_NE(galaxies.back(), nullptr);
        BITMAP *bmp = galaxies.back().get();
        double sum = 0.0;
        const int samples = 16;
        for (int k = 0; k < samples; ++k) {
            const int y = 8 + k * (bmp->h - 16) / samples;
            sum += row_difference(bmp, y, y + 1);
        }
        neighbours.push_back(sum / samples);
    }
    for (size_t above = 0; above < galaxies.size(); ++above) {
        for (size_t below = 0; below < galaxies.size(); ++below) {
            BITMAP *a = galaxies[above].get(), *b = galaxies[below].get();
            double sum = 0.0;
            for (int x = 0; x < a->w; ++x) {
                const Px p = px(a, x, a->h - 1), q = px(b, x, 0);
                sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            }
            const double seam = sum / (3.0 * a->w);
            const double own = std::max(neighbours[above], neighbours[below]);
            EXPECT_LE(seam, own * 1.5 + 0.5)
                << "galaxy " << above + 1 << " over galaxy " << below + 1 << ": seam " << seam << " vs " << own;
        }
    }
}

TEST_F(DatagenFrontArtTest, SixGalaxiesDifferAndStayDark) {
    std::vector<BitmapPtr> galaxies;
    for (int n = 1; n <= 6; ++n) {
        galaxies.push_back(load_picture(galaxy_path(n)));
        ASSERT_NE(galaxies.back(), nullptr);
    }
    const int step = 4;
    for (size_t i = 0; i < galaxies.size(); ++i) {
        double luma = 0.0, blue = 0.0, green = 0.0;
        int count = 0;
        for (int y = 0; y < 1024; y += step)
            for (int x = 0; x < 1024; x += step) {
                const Px p = px(galaxies[i].get(), x, y);
                luma += 0.3 * p.r + 0.59 * p.g + 0.11 * p.b;
                blue += p.b;
                green += p.g;
                ++count;
            }
        SCOPED_TRACE(galaxy_path(int(i) + 1));
        EXPECT_GT(luma / count, 6.0) << "not a black picture";
        EXPECT_LT(luma / count, 60.0) << "dark enough for the board and text on top";
        EXPECT_GT(blue, green) << "night-sky blue, not daylight";
        for (size_t j = i + 1; j < galaxies.size(); ++j) {
            double diff = 0.0;
            for (int y = 0; y < 1024; y += step)
                for (int x = 0; x < 1024; x += step) {
                    const Px a = px(galaxies[i].get(), x, y), b = px(galaxies[j].get(), x, y);
                    diff += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                }
            EXPECT_GT(diff / (3.0 * count), 5.0) << "galaxies " << i + 1 << " and " << j + 1 << " look alike";
        }
    }
}

TEST_F(DatagenFrontArtTest, AdditivePicturesHaveBlackCorners) {
    for (const char *path :
         {"./gfx/mainmenu/highlight.pcx", "./gfx/background/star.tga", "./gfx/mouse/shockring.pcx"}) {
        SCOPED_TRACE(path);
        BitmapPtr bmp = load_picture(path);
        ASSERT_NE(bmp, nullptr);
        const int w = bmp->w, h = bmp->h;
        EXPECT_LE(brightest_corner(bmp.get()), 3);
        const Px middle = px(bmp.get(), w / 2, h / 2);
        if (std::string(path).find("shockring") == std::string::npos)
            EXPECT_GT(middle.r + middle.g + middle.b, 400) << "lit in the middle";
        else
            EXPECT_LT(middle.r + middle.g + middle.b, 30) << "a ring is dark inside";
    }
}

TEST_F(DatagenFrontArtTest, ShockRingIsBrightOnItsRimAndBlackAtTheEdges) {
    BitmapPtr bmp = load_picture("./gfx/mouse/shockring.pcx");
    ASSERT_NE(bmp, nullptr);
    // The edge texels repeat when the ring is drawn with clamping: all black.
    EXPECT_LE(brightest_edge(bmp.get()), 2);
    int rim = 0;
    for (int x = 0; x < bmp->w / 2; ++x) {
        const Px p = px(bmp.get(), x, bmp->h / 2);
        rim = std::max(rim, std::min({p.r, p.g, p.b}));
    }
    EXPECT_GE(rim, 200) << "a near-white rim";
}

TEST_F(DatagenFrontArtTest, CursorTipSitsOnTheHotSpot) {
    BitmapPtr bmp = load_picture("./gfx/mouse/cursor.tga");
    ASSERT_NE(bmp, nullptr);
    // Drawn 32 units wide, the hot spot 4 units in from the top-left corner.
    const double hot = 4.0 * bmp->w / 32.0;
    int tip_x = -1, tip_y = -1;
    for (int d = 0; d < bmp->w * 2 && tip_x < 0; ++d)
        for (int x = 0; x <= d; ++x) {
            const int y = d - x;
            if (x < bmp->w && y < bmp->h && px(bmp.get(), x, y).a >= 128) {
                tip_x = x;
                tip_y = y;
                break;
            }
        }
    ASSERT_GE(tip_x, 0) << "the cursor has an opaque arrow";
    EXPECT_NEAR(tip_x, hot, 1.5);
    EXPECT_NEAR(tip_y, hot, 1.5);
    for (int y = 0; y < int(hot) - 2; ++y)
        for (int x = 0; x < int(hot) - 2; ++x)
            EXPECT_LT(px(bmp.get(), x, y).a, 40) << "clear before the tip at " << x << "," << y;
}

TEST_F(DatagenFrontArtTest, MockMenuFrameShowsLogoBarStarAndCursor) {
    const LoadedPictures art({"./gfx/background/bgscroll1.tga", "./gfx/mainmenu/logo.tga",
                              "./gfx/mainmenu/highlight.pcx", "./gfx/background/star.tga", "./gfx/mouse/cursor.tga",
                              "./gfx/mouse/shockring.pcx"});
    const auto &[galaxy, logo, bar, star, cursor, ring] = art.textures();
    const float w = common_effective_display_width;

    begin_picture_frame();
    COMMON_draw_sprite(galaxy, 0, -100, 4, int(w), int(w));
    const Rgb sky_at_bar = pixel_at(int(w / 2), 340);
    const Rgb sky_at_star = pixel_at(110, 510);
    const Rgb sky_at_cursor = pixel_at(597, 397);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    COMMON_draw_sprite(logo, (w - 360) / 2, 40, 4, 360, 180);
    // The highlight bar behind item 2, tinted and added as the menu does.
    glColor3f(0.8f, 0.75f, 0.9f);
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    COMMON_draw_sprite(bar, (w - 512) / 2, 244 + 36 * 2, 4, 512, 48);
    glColor3ub(223, 223, 223);
    COMMON_draw_sprite(star, 100, 500, 3, 20, 20);
    glColor3f(1, 1, 1);
    COMMON_draw_sprite(ring, 600 - 60, 400 - 60, 0, 120, 120);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    COMMON_draw_sprite(cursor, 600 - 4, 400 - 4, -1, 32, 32);
    glDisable(GL_BLEND);

    keep_frame("front_art");

    // Gold lettering in the middle of the logo.
    int gold = 0;
    for (int x = int(w / 2) - 150; x < int(w / 2) + 150; x += 3) {
        const Rgb p = pixel_at(x, 115);
        gold += p.r > 180 && p.r > p.b + 60;
    }
    EXPECT_GT(gold, 10);
    // The bar and the star brighten what lies under them.
    const Rgb lit_bar = pixel_at(int(w / 2), 340); // the bar's middle line
    EXPECT_GT(lit_bar.r + lit_bar.g + lit_bar.b, sky_at_bar.r + sky_at_bar.g + sky_at_bar.b + 150);
    const Rgb lit_star = pixel_at(110, 510);
    EXPECT_GT(lit_star.r + lit_star.g + lit_star.b, sky_at_star.r + sky_at_star.g + sky_at_star.b + 300);
    // The arrow hangs down and right from the hot spot, nothing of it before it.
    const Rgb arrow = pixel_at(603, 410);
    EXPECT_GT(arrow.r, 200);
    EXPECT_TRUE(near_colour(pixel_at(597, 397), sky_at_cursor, 12));
}

} // namespace
