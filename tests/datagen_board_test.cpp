// datagen_board_test.cpp -- the generated font grid, splash picture, wipe masks and
// board pictures: sizes and depths as the game loads them, transparency where the
// drawing needs it, and pictures drawn on the real display and read back.
#include "harness.h"
#include "pixels.h"
#include "images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks generated pictures at two levels: as files decoded into bitmaps, and as pixels read back
// from drawn frames. A table pairs each path with its size and a category, and that category
// selects the expected depth and alpha limits in the tests that walk the table. Other tests open
// particular files and measure them with small helpers for ink, brightness, alpha-weighted
// position and pixel differences. The two drawing tests go through the game's own texture, sprite
// and print calls, finish the whole frame, then sample it. Loaded pictures are not shared between
// tests; what they share is the harness, started once for the suite.
enum Kind {
    OPAQUE,  // 24-bit, drawn without blending or as a mask
    SPRITE,  // 32-bit, transparent surround, opaque ink
    OVERLAY, // 32-bit, transparent surround, translucent white ink (shine, sign, reticle)
    GRID,    // 32-bit font grid
};

struct Expected {
    // An owning string, because the numbered names are built in a buffer that is overwritten on
    // the next pass; a bare pointer would leave those entries sharing one name.
    std::string path;
    int w, h;
    Kind kind;
};

// Builds a fresh list on each call: 11 fixed entries, then 6 gems, 12 shine frames and 24 hero
// frames, 53 in all. A picture added here is picked up by the shape test, and by the clear-corner
// test if it is SPRITE or OVERLAY.
std::vector<Expected> board_pictures() {
    std::vector<Expected> list = {
        {"./gfx/font/gamefont.tga", 1024, 512, GRID},
        {"./gfx/splash/splash.tga", 512, 512, OPAQUE},
        {"./gfx/transition/wipe_in.pcx", 256, 32, OPAQUE},
        {"./gfx/transition/wipe_out.pcx", 256, 32, OPAQUE},
        {"./gfx/puzzle/wall.tga", 64, 64, OPAQUE},
        {"./gfx/puzzle/exit-door.tga", 64, 64, OPAQUE},
        {"./gfx/puzzle/exit-sign.tga", 128, 64, OVERLAY},
        {"./gfx/puzzle/exit-sign-below.tga", 128, 64, OVERLAY},
        {"./gfx/puzzle/puzzle-border.tga", 512, 512, GRID},
        {"./gfx/puzzle/puzzle-back.tga", 512, 512, OPAQUE},
        {"./gfx/puzzle/reticle/reticle.tga", 128, 128, OVERLAY},
    };
    // Reused by the three loops below; push_back turns it into a std::string before the next
    // overwrite. The longest name, a shine frame, has 30 characters, well inside the 64.
    char name[64];
    for (int i = 1; i <= 6; ++i) {
        // Zero-padded to two digits, so 1 becomes 01.tga.
        std::snprintf(name, sizeof name, "./gfx/puzzle/%02d.tga", i);
        list.push_back({name, 64, 64, SPRITE});
    }
    for (int i = 1; i <= 12; ++i) {
        std::snprintf(name, sizeof name, "./gfx/puzzle/shine/shine%02d.tga", i);
        list.push_back({name, 64, 64, OVERLAY});
    }
    for (int i = 1; i <= 24; ++i) {
        std::snprintf(name, sizeof name, "./gfx/hero/idle%02d.tga", i);
        list.push_back({name, 32, 64, SPRITE});
    }
    return list;
}

// Highest alpha found in the picture, from 0 for a wholly clear one up to 255; scanning everything
// means the caller need not know where the ink lies.
int max_alpha(BITMAP *bmp) {
    int most = 0;
    for (int y = 0; y < bmp->h; ++y)
        for (int x = 0; x < bmp->w; ++x)
            most = std::max(most, px(bmp, x, y).a);
    return most;
}

// Number of pixels at least half opaque in a rectangle.
int ink_count(BITMAP *bmp, int x0, int y0, int w, int h) {
    // Each comparison adds 0 or 1. The rectangle is not clipped here, so callers pass one that
    // lies inside the bitmap.
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            n += px(bmp, x, y).a >= 128;
    return n;
}

// The usual Rec. 601 luma weights. They sum to 1, so white gives 255 and black 0; alpha plays no
// part.
double luminance(Px p) { return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b; }

// Averages over the full area with alpha ignored, so it suits pictures without transparency, such
// as the wall and the board back. An empty bitmap would divide zero by zero.
double mean_luminance(BITMAP *bmp) {
    double sum = 0;
    for (int y = 0; y < bmp->h; ++y)
        for (int x = 0; x < bmp->w; ++x)
            sum += luminance(px(bmp, x, y));
    return sum / (bmp->w * bmp->h);
}

// Cell side in pixels: the 1024 by 512 font picture holds 16 columns and 8 rows, 128 cells for
// codes 32 to 159.
constexpr int kFontCell = 64;

class DatagenBoardTest : public ::testing::Test {
  protected:
    // GoogleTest calls this once before the suite's first test, so the harness is running before
    // pictures are loaded or frames drawn.
    static void SetUpTestSuite() { harness_start(); }
};

TEST_F(DatagenBoardTest, EveryPictureLoadsWithItsSizeAndDepth) {
    for (const Expected &e : board_pictures())
        expect_picture_shape(e.path, e.w, e.h, e.kind == OPAQUE ? 24 : 32);
}

TEST_F(DatagenBoardTest, SpritesAndOverlaysAreClearAroundTheirInk) {
    for (const Expected &e : board_pictures()) {
        // OPAQUE pictures have no surround to test, and the GRID ones, the font and the border,
        // have layouts of their own that later tests measure.
        if (e.kind != SPRITE && e.kind != OVERLAY)
            continue;
        SCOPED_TRACE(e.path);
        BitmapPtr bmp = load_picture(e.path);
        // A fatal assertion leaves the whole test, so after a failed load the rest of the table is
        // not examined.
        ASSERT_NE(bmp, nullptr);
        // Sprites end in clear pixels; overlays may reach the edge with a faint glow.
        const int edge_alpha = e.kind == SPRITE ? 0 : 16;
        // The four corners come from the table's size, not the bitmap's: for a 32 by 64 hero frame
        // they are (0,0), (31,0), (0,63) and (31,63).
        for (const auto &corner : {std::pair<int, int>{0, 0}, {e.w - 1, 0}, {0, e.h - 1}, {e.w - 1, e.h - 1}})
            EXPECT_LE(px(bmp.get(), corner.first, corner.second).a, edge_alpha);
        // Sprites have solid ink; even the faintest shine frame shows.
        EXPECT_GE(max_alpha(bmp.get()), e.kind == SPRITE ? 250 : 80);
    }
}

// Where a tint multiplies the picture's colour, white passes it on unchanged, while a grey of 200
// would dim it to 200/255. One shine frame is sampled here on behalf of the twelve.
TEST_F(DatagenBoardTest, OverlaysTheGameTintsAreWhite) {
    for (const char *path :
         {"./gfx/puzzle/exit-sign.tga", "./gfx/puzzle/exit-sign-below.tga", "./gfx/puzzle/reticle/reticle.tga",
          "./gfx/puzzle/shine/shine06.tga", "./gfx/font/gamefont.tga"}) {
        SCOPED_TRACE(path);
        BitmapPtr bmp = load_picture(path);
        ASSERT_NE(bmp, nullptr);
        int off_white = 0;
        for (int y = 0; y < bmp->h; ++y)
            for (int x = 0; x < bmp->w; ++x) {
                const Px p = px(bmp.get(), x, y);
                // Colour under alpha 0 is exempt because it cannot show, but even alpha 1 counts,
                // so soft edges must be white too. Blue 249 at alpha 1 is off-white; at alpha 0 it
                // is ignored.
                off_white += p.a > 0 && (p.r < 250 || p.g < 250 || p.b < 250);
            }
        EXPECT_EQ(off_white, 0);
    }
}

TEST_F(DatagenBoardTest, BorderWindowIsTransparentAndFrameOpaque) {
    BitmapPtr bmp = load_picture("./gfx/puzzle/puzzle-border.tga");
    ASSERT_NE(bmp, nullptr);
    int visible_in_window = 0;
    // The window spans 16 to 495 on both axes, 480 pixels, which leaves a 16-pixel frame on each
    // side of the 512-pixel picture.
    for (int y = 16; y < 496; ++y)
        for (int x = 16; x < 496; ++x)
            visible_in_window += px(bmp.get(), x, y).a != 0;
    EXPECT_EQ(visible_in_window, 0);
    // The band round the window, away from the rounded outer corners.
    int clear_in_frame = 0;
    // Here t is the depth in from an outer edge and s runs along it. Starting at 2 exempts the two
    // outermost lines.
    for (int t = 2; t < 16; ++t)
        for (int s = 16; s < 496; ++s) {
            clear_in_frame += px(bmp.get(), s, t).a != 255;       // top
            // 511 - t mirrors the depth to the far side: t = 2 reads row 509. Anything short of
            // full opacity counts, since the board would show through it.
            clear_in_frame += px(bmp.get(), s, 511 - t).a != 255; // bottom
            clear_in_frame += px(bmp.get(), t, s).a != 255;       // left
            clear_in_frame += px(bmp.get(), 511 - t, s).a != 255; // right
        }
    EXPECT_EQ(clear_in_frame, 0);
}

TEST_F(DatagenBoardTest, FontCellOfAHasCentredInkAndTheSpaceCellIsEmpty) {
    BitmapPtr font = load_picture("./gfx/font/gamefont.tga");
    ASSERT_NE(font, nullptr);
    // Space is code 32, the first code in the grid, so its cell sits at the origin.
    EXPECT_EQ(ink_count(font.get(), 0, 0, kFontCell, kFontCell), 0) << "space";
    // "A" is code 65: column 1, row 2.
    const int ax = 1 * kFontCell, ay = 2 * kFontCell;
    EXPECT_GT(ink_count(font.get(), ax, ay, kFontCell, kFontCell), 400);
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < kFontCell; ++y)
        for (int x = 0; x < kFontCell; ++x) {
            const int a = px(font.get(), ax + x, ay + y).a;
            // Accumulates an alpha-weighted centre. The half adds up to pixel centres, so an
            // evenly filled cell averages exactly 32; without it the result would be 31.5.
            sum += a, sx += a * (x + 0.5), sy += a * (y + 0.5);
        }
    // If the cell were empty the division would give NaN, which fails both checks. The vertical
    // tolerance is wider than the horizontal one.
    EXPECT_NEAR(sx / sum, kFontCell / 2.0, 2.0);
    EXPECT_NEAR(sy / sum, kFontCell / 2.0, 8.0);
}

TEST_F(DatagenBoardTest, EveryPrintableGlyphHasInkAndKeepsClearOfItsCellEdges) {
    BitmapPtr font = load_picture("./gfx/font/gamefont.tga");
    ASSERT_NE(font, nullptr);
    const int pad = 3;
    // Covers all 128 cells, including those beyond ASCII, because ink near an edge could bleed
    // into the neighbouring cell when the texture is filtered.
    for (int code = 32; code <= 159; ++code) {
        // Code 127 is index 95: column 15, row 5, so its cell starts at (960, 320).
        const int cx = (code - 32) % 16 * kFontCell, cy = (code - 32) / 16 * kFontCell;
        int edge = 0;
        for (int y = 0; y < kFontCell; ++y)
            for (int x = 0; x < kFontCell; ++x)
                if (x < pad || y < pad || x >= kFontCell - pad || y >= kFontCell - pad)
                    edge += px(font.get(), cx + x, cy + y).a != 0;
        EXPECT_EQ(edge, 0) << "code " << code;
        // Ink is required for 33 to 126; space and codes 127 to 159 get just the edge check. The
        // floor of 20 pixels leaves room for small marks such as a full stop.
        if (code > 32 && code < 127) {
            EXPECT_GT(ink_count(font.get(), cx, cy, kFontCell, kFontCell), 20) << "code " << code;
        }
    }
}

// The game steps three quarters of a cell from glyph to glyph: letters fill
// most of that step (so text is not widely spaced) and the widest keep clear
// of their neighbours.
TEST_F(DatagenBoardTest, GlyphsAreFullYetClearOfTheirNeighbours) {
    BitmapPtr font = load_picture("./gfx/font/gamefont.tga");
    ASSERT_NE(font, nullptr);
    // 48 pixels at this cell size. The bounds below then mean at least 35 pixels for ordinary
    // letters, at least 29 for narrow ones and at most 46 for the widest.
    const double step = 0.75 * kFontCell;
    // Measures from the leftmost to the rightmost inked column, gaps included. The alpha cut of 64
    // is lower than ink_count's, so soft edges add to the width. The character must be 32 or above
    // for the cell arithmetic to hold.
    auto ink_width = [&](char c) {
        const int cx = (c - 32) % 16 * kFontCell, cy = (c - 32) / 16 * kFontCell;
        // Both start outside the cell, so the first inked pixel sets them together. A cell without
        // ink yields -1 - 64 + 1 = -64.
        int left = kFontCell, right = -1;
        for (int y = 0; y < kFontCell; ++y)
            for (int x = 0; x < kFontCell; ++x)
                if (px(font.get(), cx + x, cy + y).a > 64)
                    left = std::min(left, x), right = std::max(right, x);
        return right - left + 1;
    };
    for (char c : {'o', 'n', 'a', 'e', 'u', 'S', 'E', '0', '5'})
        EXPECT_GE(ink_width(c), 0.72 * step) << c;
    for (char c : {'M', 'W', 'm', 'w', '@', '%'})
        EXPECT_LE(ink_width(c), step - 2) << c;
    // Narrow letters fill their step too, or a word such as "Difficulty" reads
    // as spaced letters: their ink spans well over half of it.
    for (char c : {'i', 'l', 'j', 'f', 't', 'r', 'I', '1'}) {
        EXPECT_GE(ink_width(c), 0.6 * step) << c;
        EXPECT_LE(ink_width(c), step - 2) << c;
    }
}

TEST_F(DatagenBoardTest, WipeMasksRunFromWhiteAtTheCoveringEdgeToBlackAtTheClearEdge) {
    struct Case {
        const char *path;
        bool white_on_left;
    };
    for (const Case &c : {Case{"./gfx/transition/wipe_in.pcx", true}, Case{"./gfx/transition/wipe_out.pcx", false}}) {
        SCOPED_TRACE(c.path);
        BitmapPtr bmp = load_picture(c.path);
        ASSERT_NE(bmp, nullptr);
        const int w = bmp->w;
        for (int y = 0; y < bmp->h; ++y) {
            const Px left = px(bmp.get(), 0, y), right = px(bmp.get(), w - 1, y);
            // Sorting the two ends by role lets the same checks serve masks that run in opposite
            // directions.
            const Px white = c.white_on_left ? left : right, black = c.white_on_left ? right : left;
            EXPECT_TRUE(white.r == 255 && white.g == 255 && white.b == 255);
            EXPECT_TRUE(black.r == 0 && black.g == 0 && black.b == 0);
        }
        // Smooth: never brighter again towards the clear edge, no big steps, grey in between.
        int previous = 255, greys = 0;
        for (int i = 0; i < w; ++i) {
            // Walks from the white end in either mask: for wipe_out, i = 0 reads the last column.
            // The ramp is sampled in the red channel of the top row.
            const int v = px(bmp.get(), c.white_on_left ? i : w - 1 - i, 0).r;
            EXPECT_LE(v, previous);
            EXPECT_LE(previous - v, 8);
            greys += v > 0 && v < 255;
            previous = v;
        }
        // The step limit alone would accept a ramp from 255 to 0 in 32 steps, with 31 greys. At
        // width 256 this demands at least 86, so the fade has to be broad.
        EXPECT_GT(greys, w / 3);
    }
}

TEST_F(DatagenBoardTest, GemsDifferInHueAndInShape) {
    // Colours 0..5: red, blue, green, yellow, purple, white-cyan.
    struct Hue {
        // A lambda without captures converts to a plain function pointer, so each table row can
        // carry its own test. Rows are in colour order, and colour n is read from file n + 1.
        bool (*matches)(double r, double g, double b);
        const char *name;
    };
    const Hue hues[6] = {
        {[](double r, double g, double b) { return r > 1.6 * g && r > 1.6 * b; }, "red"},
        {[](double r, double g, double b) { return b > 1.4 * r && b > 1.2 * g; }, "blue"},
        {[](double r, double g, double b) { return g > 1.4 * r && g > 1.4 * b; }, "green"},
        {[](double r, double g, double b) { return r > 1.5 * b && g > 1.2 * b; }, "yellow"},
        {[](double r, double g, double b) { return r > 1.2 * g && b > 1.4 * g; }, "purple"},
        {[](double r, double g, double b) { return g > 1.1 * r && b > 1.1 * r && r > 90; }, "white-cyan"},
    };
    std::vector<std::vector<bool>> masks;
    for (int colour = 0; colour < 6; ++colour) {
        char path[64];
        std::snprintf(path, sizeof path, "./gfx/puzzle/%02d.tga", colour + 1);
        SCOPED_TRACE(path);
        BitmapPtr bmp = load_picture(path);
        ASSERT_NE(bmp, nullptr);
        // Totals, not averages: a comparison such as r > 1.6 * g comes out the same for both.
        double r = 0, g = 0, b = 0;
        std::vector<bool> mask;
        for (int y = 0; y < bmp->h; ++y)
            for (int x = 0; x < bmp->w; ++x) {
                const Px p = px(bmp.get(), x, y);
                mask.push_back(p.a >= 128);
                // Hue is taken from fully opaque pixels, so blended edges do not sway it, while
                // the outline mask above includes pixels from half opacity up.
                if (p.a == 255)
                    r += p.r, g += p.g, b += p.b;
            }
        EXPECT_TRUE(hues[colour].matches(r, g, b)) << hues[colour].name << " mean " << r << " " << g << " " << b;
        masks.push_back(mask);
    }
    // Starting j at i + 1 visits each of the 15 pairs once and never compares a gem with itself.
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j) {
            int differ = 0;
            // Index k means the same pixel in both masks because both were filled row by row; this
            // relies on the gems having equal sizes. The 400 required is about a tenth of 4096
            // pixels.
            for (size_t k = 0; k < masks[size_t(i)].size(); ++k)
                differ += masks[size_t(i)][k] != masks[size_t(j)][k];
            EXPECT_GT(differ, 400) << "gems " << i << " and " << j << " have nearly the same outline";
        }
}

// Colour-blind players (and a greyscale screen) tell the gems apart by their
// brightness too: seen in grey, every two gems differ clearly on average, and
// pixel by pixel over much of their shape.
TEST_F(DatagenBoardTest, GemsDifferInGreyscale) {
    // With six gems this spreads the sorted means over at least 5 * 18 = 90 grey levels.
    const double kMinMeanGap = 18;         // grey levels between two gems' mean brightness
    const double kMinDifferentShare = 0.4; // of the pixels either gem covers
    const int kPixelGap = 24;              // a pixel differs when its greys are this far apart
    std::vector<std::vector<int>> greys;   // -1 where the gem is see-through
    std::vector<double> means;
    for (int colour = 0; colour < 6; ++colour) {
        char path[64];
        std::snprintf(path, sizeof path, "./gfx/puzzle/%02d.tga", colour + 1);
        BitmapPtr bmp = load_picture(path);
        ASSERT_NE(bmp, nullptr) << path;
        std::vector<int> grey;
        double sum = 0;
        int count = 0;
        for (int y = 0; y < bmp->h; ++y)
            for (int x = 0; x < bmp->w; ++x) {
                const Px p = px(bmp.get(), x, y);
                const int v = int(std::lround(0.299 * p.r + 0.587 * p.g + 0.114 * p.b));
                // -1 cannot be mistaken for a real grey, which lies between 0 and 255.
                grey.push_back(p.a >= 128 ? v : -1);
                if (p.a >= 128)
                    sum += v, ++count;
            }
        // Guards the division that produces the mean.
        ASSERT_GT(count, 0) << path;
        greys.push_back(grey);
        means.push_back(sum / count);
    }
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j) {
            EXPECT_GE(std::fabs(means[size_t(i)] - means[size_t(j)]), kMinMeanGap)
                << "gems " << i + 1 << " and " << j + 1 << " look alike in grey: " << means[size_t(i)] << " and "
                << means[size_t(j)];
            int covered = 0, different = 0;
            for (size_t k = 0; k < greys[size_t(i)].size(); ++k) {
                const int a = greys[size_t(i)][k], b = greys[size_t(j)][k];
                // Pixels clear in both gems are left out, or the shared empty surround would
                // dilute the share.
                if (a < 0 && b < 0)
                    continue;
                ++covered;
                // A pixel covered by just one gem counts as different whatever its grey. Where
                // both cover it, 100 against 124 counts and 100 against 123 does not.
                different += a < 0 || b < 0 || std::abs(a - b) >= kPixelGap;
            }
            // The share is relative to the joint outline: 1000 covered pixels need 400 that
            // differ.
            EXPECT_GE(different, kMinDifferentShare * covered)
                << "gems " << i + 1 << " and " << j + 1 << ": " << different << " of " << covered
                << " pixels differ in grey";
        }
}

// The alpha-weighted centre of a picture along the diagonal, x + y.
double diagonal_centre(BITMAP *bmp) {
    // Sums alpha and alpha times x + y. In a 64 by 64 picture x + y runs from 0 at the upper left
    // to 126 at the lower right, with 63 midway.
    double sum = 0, at = 0;
    for (int y = 0; y < bmp->h; ++y)
        for (int x = 0; x < bmp->w; ++x) {
            const int a = px(bmp, x, y).a;
            sum += a, at += a * (x + y);
        }
    // A wholly clear picture gives -1, a value no real position can have.
    return sum > 0 ? at / sum : -1;
}

TEST_F(DatagenBoardTest, ShineSweepsFromTheUpperLeftInPlayingOrder) {
    // The game plays shine12 first and shine01 last.
    BitmapPtr first = load_picture("./gfx/puzzle/shine/shine12.tga");
    BitmapPtr last = load_picture("./gfx/puzzle/shine/shine01.tga");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    // The limits of 60 and 68 lie on either side of the middle diagonal, so the first frame must
    // lean to the upper left and the last to the lower right.
    EXPECT_LT(diagonal_centre(first.get()), 60.0);
    EXPECT_GT(diagonal_centre(last.get()), 68.0);
}

// Counts changed pixels in rows y0 up to but not including y1, over the full width of the first
// picture; the second must be at least as large.
int pixels_differing(BITMAP *a, BITMAP *b, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < a->w; ++x) {
            const Px p = px(a, x, y), q = px(b, x, y);
            // The four channel gaps are added before the comparison, so small shading changes
            // pass: 6 in each channel totals 24 and does not count, one more does.
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a) > 24;
        }
    return n;
}

TEST_F(DatagenBoardTest, PrincessBreathesAndBlinksInPlace) {
    BitmapPtr rest = load_picture("./gfx/hero/idle01.tga");
    BitmapPtr breath_in = load_picture("./gfx/hero/idle13.tga");
    BitmapPtr blink = load_picture("./gfx/hero/idle20.tga");
    // Checks all three before the first use, since the helpers read through the pointers.
    ASSERT_TRUE(rest && breath_in && blink);
    EXPECT_GT(pixels_differing(rest.get(), breath_in.get(), 0, 40), 8) << "no breath";
    // Limited to rows 18 to 25, so movement elsewhere in the figure cannot pass for a blink.
    EXPECT_GT(pixels_differing(rest.get(), blink.get(), 18, 26), 2) << "no blink";
    // The hem and feet stay put, so she does not hop on her cell.
    EXPECT_EQ(pixels_differing(rest.get(), breath_in.get(), 56, 64), 0);
    // She stands in her cell: ink reaches the lower rows and the crown the top ones.
    EXPECT_GT(ink_count(rest.get(), 0, 58, 32, 4), 10);
    EXPECT_GT(ink_count(rest.get(), 0, 4, 32, 8), 10);
}

TEST_F(DatagenBoardTest, WallIsLightStoneAndTheBoardBackIsDark) {
    BitmapPtr wall = load_picture("./gfx/puzzle/wall.tga");
    BitmapPtr back = load_picture("./gfx/puzzle/puzzle-back.tga");
    ASSERT_TRUE(wall && back);
    const double wall_light = mean_luminance(wall.get());
    // Taken with the limit on the back, this keeps the two more than 50 levels apart, so walls
    // stand out from the board.
    EXPECT_GT(wall_light, 110.0);
    EXPECT_LT(wall_light, 220.0);
    EXPECT_LT(mean_luminance(back.get()), 60.0);
}

TEST_F(DatagenBoardTest, SplashIsARichPictureWithAGoldTitle) {
    BitmapPtr splash = load_picture("./gfx/splash/splash.tga");
    ASSERT_NE(splash, nullptr);
    std::set<int> colours;
    int gold = 0;
    for (int y = 0; y < splash->h; ++y)
        for (int x = 0; x < splash->w; ++x) {
            const Px p = px(splash.get(), x, y);
            // Packs the channels into separate bytes of one integer, so two pixels share a set
            // entry only when all three match.
            colours.insert((p.r << 16) | (p.g << 8) | p.b);
            // Counts gold in the top 180 rows alone; warm colours lower in the picture do not help
            // the title pass.
            if (y < 180)
                gold += p.r > 200 && p.g > 140 && p.b < 120;
        }
    EXPECT_GT(colours.size(), 5000u);
    EXPECT_GT(gold, 3000) << "the title's gold lettering";
}

// The pictures on the real display, drawn as the board draws them.
TEST_F(DatagenBoardTest, BoardPicturesDrawnOnScreenShowFrameGemAndClearWindow) {
    const GLuint back = COMMON_load_texture("./gfx/puzzle/puzzle-back.tga");
    const GLuint border = COMMON_load_texture("./gfx/puzzle/puzzle-border.tga");
    const GLuint ruby = COMMON_load_texture("./gfx/puzzle/01.tga");
    const GLuint reticle = COMMON_load_texture("./gfx/puzzle/reticle/reticle.tga");
    begin_frame();
    glColor4f(1, 1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Drawn back to front, because blending mixes each sprite with what the frame already holds.
    // The board starts at (106, 48), and its first cell 16 pixels further in, at (122, 64).
    COMMON_draw_sprite(back, 106, 48, 3, 512, 512);
    COMMON_draw_sprite(ruby, 122 + 32 * 5, 64 + 32 * 5, 2, 32, 32);
    COMMON_draw_sprite(border, 106, 48, 1, 512, 512);
    // Additive from here: the reticle can brighten the board beneath it but not darken it.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // Surrounds a block of two by two cells whose corner is (410, 352): 67 pixels are 64 plus 1.5
    // of overhang on each side, so drawing starts at (408.5, 350.5).
    COMMON_draw_sprite(reticle, 106 + 32 * 10 - 16 - 1.5f, 48 + 32 * 10 - 16 - 1.5f, 1, 67, 67);
    glDisable(GL_BLEND);
    save_frame_ppm("datagen_board_frame.ppm");

    // Four pixels down into the border's top band, well away from the corners.
    const Rgb frame = pixel_at(106 + 200, 48 + 4);
    EXPECT_GT(frame.r, 150) << "gold frame";
    // The lead of red over blue tells gold from a white or grey frame, which would pass the
    // brightness check alone.
    EXPECT_GT(frame.r, frame.b + 60);
    const Rgb gem = pixel_at(122 + 32 * 5 + 20, 64 + 32 * 5 + 20);
    EXPECT_GT(gem.r, 2 * gem.g) << "ruby in its cell";
    // The centre of column 7, row 7, at (362, 304), where neither gem nor reticle was drawn.
    const Rgb empty = pixel_at(122 + 32 * 7 + 16, 64 + 32 * 7 + 16);
    EXPECT_LT(empty.r + empty.g + empty.b, 240) << "the dark back shows through an empty cell";
    EXPECT_GT(empty.b, empty.g);
    // The reticle's corner bracket lights the block's upper-left corner, not its middle.
    const Rgb bracket = pixel_at(106 + 32 * 10 - 16 + 1, 48 + 32 * 10 - 16 + 4);
    EXPECT_GT(bracket.r + bracket.g + bracket.b, 600);
    // 24 pixels into the block both ways, clear of the bracket.
    const Rgb middle = pixel_at(106 + 32 * 10 + 8, 48 + 32 * 10 + 8);
    EXPECT_LT(middle.r + middle.g + middle.b, 300);
    // Freed after the last read, so the textures do not pile up in the context for later tests.
    GLuint all[] = {back, border, ruby, reticle};
    glDeleteTextures(4, all);
}

} // namespace

namespace {

// Text drawn by the game's own print call, at the sizes the screens use.
TEST_F(DatagenBoardTest, FontPrintsLegiblyAtTheGameSizes) {
    struct Line {
        const char *text;
        // Size is the side of a glyph's square and spacing is added to it for the step: 32 with -8
        // advances 24, the same three quarters of a cell used in the width test.
        float x, y, size, spacing;
    };
    // The lines stand at least 22 pixels apart vertically, so the blank-row checks below cannot
    // touch a neighbouring line.
    const Line lines[] = {
        {"Play", 352, 40, 32, -8},       {"Level 10", 32, 100, 18, -4},
        {"29.9 sec.", 200, 140, 24, -6}, {"Clear Time: 12.3 sec.", 100, 200, 28, -8},
        {"WM@% mw", 100, 260, 36, -8},
    };
    begin_frame();
    glColor4f(1, 1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Everything is printed before the first read, so all the lines are checked in one frame.
    for (const Line &l : lines)
        COMMON_glprint(common_gamefont, l.x, l.y, 0, l.size, l.spacing, l.text);
    glDisable(GL_BLEND);
    save_frame_ppm("datagen_board_text.ppm");
    for (const Line &l : lines) {
        SCOPED_TRACE(l.text);
        const float advance = l.size + l.spacing;
        for (int i = 0; l.text[i]; ++i) {
            // A space has no ink, but its index still counts, which keeps later glyphs at the
            // right position.
            if (l.text[i] == ' ')
                continue;
            // Some bright ink inside each glyph's square.
            int bright = 0;
            // For "Play", glyph 3 starts at 352 + 3 * 24 = 424 and its square covers columns 424
            // to 455. Negative spacing makes neighbouring squares overlap.
            for (int y = int(l.y); y < int(l.y + l.size); ++y)
                for (int x = int(l.x + i * advance); x < int(l.x + i * advance + l.size); ++x) {
                    const Rgb p = pixel_at(x, y);
                    bright += p.r > 200 && p.g > 200 && p.b > 200;
                }
            EXPECT_GT(bright, 1) << "glyph " << i;
        }
        // Nothing above or below the line's squares.
        for (int x = int(l.x); x < int(l.x + advance * 8); ++x) {
            EXPECT_TRUE(near_colour(pixel_at(x, int(l.y) - 2), {0, 0, 0}));
            EXPECT_TRUE(near_colour(pixel_at(x, int(l.y + l.size) + 1), {0, 0, 0}));
        }
    }
}

} // namespace
