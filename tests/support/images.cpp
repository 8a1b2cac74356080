// images.cpp -- reading generated pictures back in tests.
// GoogleTest comes before Allegro (see harness.h).
#include <gtest/gtest.h>

#include "images.h"

#include <algorithm>

// Loads pictures and measures them through px, which splits a pixel by the bitmap's own colour
// depth into channels. load_picture leaves Allegro's global colour depth and conversion mode
// changed, and its result is null when loading fails. The edge and corner measures need a non-null
// bitmap.
BitmapPtr load_picture(const std::string &path) {
    set_color_depth(24);
    set_color_conversion(COLORCONV_KEEP_ALPHA);
    return BitmapPtr(load_bitmap(path.c_str(), nullptr), destroy_bitmap);
}

Px px(BITMAP *bmp, int x, int y) {
    const int depth = bitmap_color_depth(bmp);
    const int c = getpixel(bmp, x, y);
    return {getr_depth(depth, c), getg_depth(depth, c), getb_depth(depth, c), depth == 32 ? geta32(c) : 255};
}

// Subtracting one flips the lowest set bit and those below it: 64 & 63 is 0, but 96 & 95 leaves
// 64.
bool is_power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

int brightest_edge(BITMAP *bmp) {
    int edge = 0;
    for (int x = 0; x < bmp->w; ++x)
        for (const Px &p : {px(bmp, x, 0), px(bmp, x, bmp->h - 1)})
            edge = std::max({edge, p.r, p.g, p.b});
    for (int y = 0; y < bmp->h; ++y)
        for (const Px &p : {px(bmp, 0, y), px(bmp, bmp->w - 1, y)})
            edge = std::max({edge, p.r, p.g, p.b});
    return edge;
}

int brightest_corner(BITMAP *bmp) {
    int corner = 0;
    for (const Px &p : {px(bmp, 0, 0), px(bmp, bmp->w - 1, 0), px(bmp, 0, bmp->h - 1), px(bmp, bmp->w - 1, bmp->h - 1)})
        corner = std::max(corner, p.r + p.g + p.b);
    return corner;
}

void expect_picture_shape(const std::string &path, int w, int h, int depth) {
    SCOPED_TRACE(path);
    BitmapPtr bmp = load_picture(path);
    // Leaves this function on a failed load, before the checks below dereference the null pointer.
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->w, w);
    EXPECT_EQ(bmp->h, h);
    EXPECT_TRUE(is_power_of_two(bmp->w) && is_power_of_two(bmp->h));
    EXPECT_EQ(bitmap_color_depth(bmp.get()), depth);
}
