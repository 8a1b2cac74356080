// text_test.cpp -- the bitmap-font text on the real platform: which glyph each
// character draws, where each starts, an empty line, and when the font loads.
#include "platform.h"

#include "bytes.h"
#include "settings.h"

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
