// text_test.cpp -- the bitmap-font text on the real platform: which glyph each
// character draws, where each starts, an empty line, and when the font loads.
#include "platform.h"

#include "bytes.h"
#include "settings.h"
#include "textures.h"

#include <gtest/gtest.h>

// ---- bitmap font text -----------------------------------------------------------

class GlprintTest : public CommonTest {
  protected:
    void SetUp() override {
        ScratchDir dir;
        ASSERT_TRUE(write_file("cells.tga", make_tga(16, 8, 24, TGA_RAW, true, cell_colour)));
        font_ = COMMON_load_texture("cells.tga");
        nearest_filtering();
        begin_frame();
        opaque_white();
    }
    void TearDown() override { glDeleteTextures(1, &font_); }
    static Rgb cell_of(char c) {
        const int m = c - 32;
        return cell_colour(m % 16, m / 16);
    }
    GLuint font_ = 0;
};

TEST_F(GlprintTest, CapitalAUsesColumnOneOfRowTwo) {
    COMMON_glprint(font_, 100, 100, 0, 32, 0, "A");
    EXPECT_TRUE(near_colour(cell_of('A'), cell_colour(1, 2), 0));
    for (int y : {100, 115, 131})
        for (int x : {100, 116, 131})
            EXPECT_TRUE(near_colour(pixel_at(x, y), cell_colour(1, 2), 2)) << rgb_text(pixel_at(x, y));
    EXPECT_TRUE(near_colour(pixel_at(132, 116), kBlack));
    EXPECT_TRUE(near_colour(pixel_at(116, 132), kBlack));
}

TEST_F(GlprintTest, OverlappingGlyphsStartEveryAdvance) {
    COMMON_glprint(font_, 352, 256, 3, 32, -8, "Play");
    const char *text = "Play";
    const int starts[] = {352, 376, 400, 424};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(text[i]);
        EXPECT_TRUE(near_colour(pixel_at(starts[i], 270), cell_of(text[i]), 2)) << rgb_text(pixel_at(starts[i], 270));
        EXPECT_TRUE(near_colour(pixel_at(starts[i] + 23, 270), cell_of(text[i]), 2));
    }
    EXPECT_TRUE(near_colour(pixel_at(455, 270), cell_of('y'), 2)) << "the last glyph is 32 wide";
    EXPECT_TRUE(near_colour(pixel_at(456, 270), kBlack));
    EXPECT_TRUE(near_colour(pixel_at(351, 270), kBlack));
}

TEST_F(GlprintTest, WithoutSpacingNCharactersCoverNTimesTheSize) {
    COMMON_glprint(font_, 0, 300, 0, 20, 0, "!!!!!");
    EXPECT_TRUE(near_colour(pixel_at(0, 310), cell_of('!'), 2));
    EXPECT_TRUE(near_colour(pixel_at(99, 310), cell_of('!'), 2));
    EXPECT_TRUE(near_colour(pixel_at(100, 310), kBlack));
}

TEST_F(GlprintTest, EmptyStringDrawsNothing) {
    COMMON_glprint(font_, 0, 0, 0, 600, 0, "");
    for (int x : {0, 300, 599})
        EXPECT_TRUE(near_colour(pixel_at(x, 300), kBlack)) << rgb_text(pixel_at(x, 300));
}

// ---- the font's loading -----------------------------------------------------------

// The game's first frame goes out before the font is loaded; the font then
// loads once, and the mute note, the one text that can come sooner, loads it
// itself.
TEST_F(CommonTest, TheFontLoadsOnceAndTheMuteNoteLoadsItWhenItComesFirst) {
    COMMON_unload_font();
    ASSERT_EQ(common_gamefont, 0u);
    settings_notice_timer = SETTINGS_NOTICE_TICKS;
    begin_frame();
    SETTINGS_draw();
    settings_notice_timer = 0;
    const GLuint loaded = common_gamefont;
    EXPECT_NE(loaded, 0u) << "the note drew with no font";
    COMMON_load_font();
    EXPECT_EQ(common_gamefont, loaded) << "loaded a second time";
    COMMON_unload_font();
    COMMON_load_font();
    EXPECT_NE(common_gamefont, 0u) << "an unloaded font loads again";
}

// ---- glyphs drawn as the part of their cell that shows --------------------------------

// The game's font draws each glyph as the part of its cell that is not clear
// (a space not at all): blended over a busy background at sizes from shrunk
// to magnified and at fractions of a pixel, every character draws what its
// whole cell draws (the same font loaded again, whose parts are not known),
// give or take the rounding of the texture's interpolation.
TEST_F(CommonTest, GlyphsDrawnAsTheirInkShowWhatTheirWholeCellsShow) {
    COMMON_load_font();
    ASSERT_NE(common_gamefont, 0u);
    std::string all;
    for (char c = 32; c < 127; ++c)
        all += c;
    // Every character, in lines that fit the screen, over stripes of colour.
    const auto draw = [&](float size, float spacing, float x, float y, bool text) {
        begin_frame();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        for (int stripe = 0; stripe < 20; ++stripe) {
            glColor3ub(GLubyte(40 * stripe % 256), GLubyte(255 - 13 * stripe), GLubyte(90 + 7 * stripe));
            glRectf(float(stripe * 40), 0, float(stripe * 40 + 40), 600);
        }
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4ub(255, 230, 140, 192);
        const size_t per_line = size_t((800 - size) / (size + spacing));
        for (size_t first = 0; text && first < all.size(); first += per_line, y += size) {
            const std::string line = all.substr(first, per_line);
            COMMON_glprint(common_gamefont, x, y, 0, size, spacing, line.c_str());
        }
        return frame_pixels();
    };
    const struct {
        float size, spacing, x, y;
    } cases[] = {{12, -2, 0.25f, 2.5f},  {24, -6, 3.7f, 20.125f}, {28, -8, 1.5f, 50.3f},
                 {44, -12, 0.1f, 90.9f}, {64, 0, 2.6f, 10.45f},   {100, -30, 0.75f, 0.2f}};
    for (const auto &c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        const std::vector<Rgb> parts = draw(c.size, c.spacing, c.x, c.y, true);
        StandInTextures whole;
        whole.put(common_gamefont, COMMON_load_texture("./gfx/font/gamefont.tga", COMMON_FULL_SIZE_ONLY));
        const std::vector<Rgb> cells = draw(c.size, c.spacing, c.x, c.y, true);
        whole.undo();
        // The part's corners lie elsewhere than the cell's, so the renderer
        // interpolates the texture a hair differently: at most 2/255 apart.
        EXPECT_LE(largest_difference(parts, cells), 2);
        EXPECT_GT(largest_difference(cells, draw(c.size, c.spacing, c.x, c.y, false)), 100) << "no text drawn";
    }
}

// A space is wholly clear: it queues nothing to draw; a letter does.
TEST_F(CommonTest, ASpaceOfTheGameFontDrawsNothing) {
    COMMON_load_font();
    begin_frame();
    COMMON_flush_sprites();
    COMMON_glprint(common_gamefont, 10, 10, 0, 24, 0, "   ");
    EXPECT_EQ(common_sprites_queued, 0);
    COMMON_glprint(common_gamefont, 10, 10, 0, 24, 0, " A ");
    EXPECT_EQ(common_sprites_queued, 1);
    COMMON_flush_sprites();
}
