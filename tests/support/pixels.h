// pixels.h -- reading back what a test drew: pixels of the back buffer in
// logical-screen coordinates (800x600 window, y downward), and screenshots.
#pragma once

#include <string>
#include <vector>

struct Rgb {
    int r, g, b;
};
inline bool operator==(const Rgb &a, const Rgb &b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Clears the frame and selects the logical screen, as the main loop does
// before a state's draw.
void begin_frame();
// The colour at logical (x, y) of the frame drawn so far (not yet flipped).
Rgb pixel_at(int x, int y);
// Every pixel of the frame drawn so far, rows top first (index y * 800 + x).
std::vector<Rgb> frame_pixels();
// True when every channel is within tolerance of the expected colour.
bool near_colour(Rgb actual, Rgb expected, int tolerance = 8);
// Writes the frame drawn so far as a PNG-convertible PPM (for looking at it).
bool save_frame_ppm(const std::string &path);
// Starts a frame for drawing pictures by hand (begin_frame), textured, with
// no blending and no vertex colours, in white: each picture in its own colours.
void begin_picture_frame();
// Saves the frame drawn so far as <name>.ppm into the folder that the
// environment variable PINECREST_FRAMES names, for a person to look at; does
// nothing when it is not set.
void keep_frame(const char *name);

// A box of the logical screen (x0, y0 inclusive; x1, y1 exclusive).
struct PixelBox {
    int x0, y0, x1, y1;
};
// How readable ink is: the luminance contrast ratio (1 to 21, as for text on
// screens) between the mean of the ink pixels and the mean of the pixels around
// them inside box. Ink is where the same drawing over black (alone) is at least
// half as bright as its brightest pixel; the surroundings are where it is dark.
double ink_contrast(const std::vector<Rgb> &alone, const std::vector<Rgb> &frame, PixelBox box);
// The largest difference of any channel between two frames (rows top first,
// as frame_pixels gives them), but for the pixels of skipped (none by default).
int largest_difference(const std::vector<Rgb> &a, const std::vector<Rgb> &b, PixelBox skipped = {0, 0, 0, 0});
// Fills the screen with one colour (no blending, no texture), as a background.
void fill_screen(Rgb colour);
