// frame_copies_test.cpp -- parts of the frame copied into textures and drawn
// back: the same pixels, from the rows and columns asked for, both ways.
#include "platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every pixel of the screen told apart by its colour.
Rgb pattern(int x, int y) { return Rgb{x & 255, y & 255, (x >> 8) * 16 + (y >> 8)}; }

// Draws the pattern over the screen, one texel a pixel.
void draw_pattern() {
    static std::vector<unsigned char> texels;
    texels.resize(size_t(COMMON_DISPLAY_W) * COMMON_DISPLAY_H * 3);
    for (int y = 0; y < COMMON_DISPLAY_H; ++y)
        for (int x = 0; x < COMMON_DISPLAY_W; ++x) {
            const Rgb c = pattern(x, y);
            unsigned char *t = &texels[(size_t(y) * COMMON_DISPLAY_W + size_t(x)) * 3];
            t[0] = (unsigned char)c.r;
            t[1] = (unsigned char)c.g;
            t[2] = (unsigned char)c.b;
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    COMMON_bind_texture(texture);
    nearest_filtering();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, COMMON_DISPLAY_W, COMMON_DISPLAY_H, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 texels.data());
    opaque_white();
    COMMON_draw_texture_part(texture, 0, 0, float(COMMON_DISPLAY_W), float(COMMON_DISPLAY_H), 0, 0, 1, 1);
    COMMON_bind_texture(0);
    glDeleteTextures(1, &texture);
}

struct Piece {
    COMMON_pixel_box frame; // the frame's pixels
    int x, y;               // where they lie in the texture
};

bool inside(const COMMON_pixel_box &b, int x, int y) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; }

} // namespace

// Pieces of the frame copied into a texture at their places, then one piece
// of the texture drawn back elsewhere on a cleared frame: it shows the
// pixels that were copied there, and nothing else is drawn. The rings of the
// galaxy copy many runs of rows into one texture and draw them back apart.
TEST_F(CommonTest, CopiesFromTheFrameAreDrawnBackAsTheyWere) {
    const std::vector<Piece> two = {{{10, 20, 110, 70}, 0, 0}, {{600, 500, 700, 550}, 0, 50}};
    const struct {
        const char *what;
        int texture_w, texture_h;
        std::vector<Piece> copied;
        Piece drawn;            // its frame box: where it is drawn; x, y: from where in the texture
        COMMON_pixel_box shows; // the frame's pixels it shows
    } cases[] = {
        {"one piece", 512, 256, {{{100, 50, 400, 250}, 0, 0}}, {{300, 300, 600, 500}, 0, 0}, {100, 50, 400, 250}},
        {"the lower of two", 128, 128, two, {{200, 100, 300, 150}, 0, 50}, {600, 500, 700, 550}},
        {"the upper of two", 128, 128, two, {{400, 300, 500, 350}, 0, 0}, {10, 20, 110, 70}},
        {"part of a piece", 128, 128, {{{10, 20, 110, 70}, 0, 0}}, {{400, 300, 450, 320}, 30, 10}, {40, 30, 90, 50}},
        {"whole columns side by side",
         200,
         640,
         {{{0, 0, 100, 600}, 0, 40}, {{700, 0, 800, 600}, 100, 40}},
         {{350, 0, 450, 600}, 100, 40},
         {700, 0, 800, 600}},
    };
    for (const int blits : {1, 0}) {
        COMMON_use_frame_blits(blits);
        ASSERT_EQ(COMMON_frame_blits(), blits) << "this machine's driver has the framebuffer blit";
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (blits ? ", framebuffer blits" : ", texture copies"));
            const GLuint texture = COMMON_make_copy_texture(c.texture_w, c.texture_h);
            begin_frame();
            draw_pattern();
            for (const Piece &p : c.copied)
                COMMON_copy_from_frame(texture, c.texture_h, p.frame, p.x, p.y);
            begin_frame();
            COMMON_copy_to_frame(texture, c.texture_w, c.texture_h, c.drawn.x, c.drawn.y, c.drawn.frame);
            const std::vector<Rgb> frame = frame_pixels();
            glDeleteTextures(1, &texture);
            int wrong = 0;
            for (int y = 0; y < COMMON_DISPLAY_H; ++y)
                for (int x = 0; x < COMMON_DISPLAY_W; ++x) {
                    const COMMON_pixel_box &to = c.drawn.frame;
                    const Rgb want =
                        inside(to, x, y) ? pattern(c.shows.x0 + x - to.x0, c.shows.y0 + y - to.y0) : kBlack;
                    const Rgb got = frame[size_t(y) * COMMON_DISPLAY_W + size_t(x)];
                    if (!(got == want) && wrong++ < 3)
                        ADD_FAILURE() << "at (" << x << ", " << y << "): " << rgb_text(got) << ", not "
                                      << rgb_text(want);
                }
            EXPECT_EQ(wrong, 0);
        }
    }
    COMMON_use_frame_blits(1);
}
