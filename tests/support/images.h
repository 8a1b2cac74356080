// images.h -- reading generated pictures back in tests: loading a file the way the
// game's texture loader does and looking at its pixels with alpha.
#pragma once

#include <allegro.h>

#include <memory>
#include <string>

using BitmapPtr = std::unique_ptr<BITMAP, void (*)(BITMAP *)>;

// Loads a picture the way the game's texture loader does: 24-bit, alpha kept.
BitmapPtr load_picture(const std::string &path);

struct Px {
    int r, g, b, a;
};

// The colour at (x, y) of a loaded picture; alpha is 255 on pictures without it.
Px px(BITMAP *bmp, int x, int y);

bool is_power_of_two(int n);

// The brightest channel (0..255) among the picture's border texels: those a
// clamped texture repeats beyond its edges.
int brightest_edge(BITMAP *bmp);
// The largest r + g + b (0..765) of the picture's four corner texels: near 0
// where a picture drawn additively must leave its surround untouched.
int brightest_corner(BITMAP *bmp);

// Checks that a generated picture loads with the given sides (each a power of
// two, as OpenGL 1.4 wants) and colour depth (32: transparency kept, 24: opaque).
void expect_picture_shape(const std::string &path, int w, int h, int depth);
