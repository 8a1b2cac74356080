// common_test.cpp -- the game core on the real platform: texture handles and
// the placeholder, safe loading of broken images, sprites, font text, the
// mouse correction and the background music.
#include "harness.h"
#include "pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using PixelFn = std::function<Rgb(int x, int y)>;

// The colour of the placeholder texture; a probe that finds it shows that the loader fell back.
const Rgb kGreen{0, 255, 0};
// What a probe finds where nothing was drawn since begin_frame.
const Rgb kBlack{0, 0, 0};

// Low byte first, the order of the TGA header's words: 300 is stored as 0x2c, 0x01.
void put16(Bytes &b, int v) {
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}

enum TgaLayout { TGA_RAW, TGA_RLE };

// A true-colour TGA (24 or 32 bits), stored top row first or bottom row first.
Bytes make_tga(int w, int h, int bits, TgaLayout layout, bool top_left, const PixelFn &pixel) {
    // The header is 18 bytes: these 8, then origin, width (at 12), height (at 14), depth (at 16)
    // and descriptor (at 17). The broken images further down are patched at these offsets, so the
    // layout here and the numbers there must change together.
    Bytes b = {0, 0, static_cast<unsigned char>(layout == TGA_RLE ? 10 : 2), 0, 0, 0, 0, 0};
    put16(b, 0);
    put16(b, 0);
    put16(b, w);
    put16(b, h);
    b.push_back(static_cast<unsigned char>(bits));
    // Bit 0x20 says that the top row comes first; the low bits give the number of alpha bits per
    // pixel, 8 in a 32-bit image.
    b.push_back(static_cast<unsigned char>((top_left ? 0x20 : 0) | (bits == 32 ? 8 : 0)));
    for (int row = 0; row < h; ++row) {
        // The pixel function always counts y from the top. In a bottom-up file of height 2 the
        // first stored row is y = 1, so both layouts show the same picture.
        const int y = top_left ? row : h - 1 - row;
        for (int x = 0; x < w; ++x) {
            // The high bit marks a run and the low seven bits hold its length less one, so 0x80
            // covers a single pixel and its colour follows.
            if (layout == TGA_RLE)
                b.push_back(0x80); // a run of one pixel
            const Rgb c = pixel(x, y);
            // TGA stores blue first and red last.
            b.push_back(static_cast<unsigned char>(c.b));
            b.push_back(static_cast<unsigned char>(c.g));
            b.push_back(static_cast<unsigned char>(c.r));
            if (bits == 32)
                b.push_back(255);
        }
    }
    return b;
}

// A 24-bit PCX (three planes, each byte written as a run of one).
Bytes make_pcx24(int w, int h, const PixelFn &pixel) {
    Bytes b(128, 0);
    b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8;
    // PCX stores the last column and row, not the size: a width of 16 gives 15. The first column
    // and row, at 4 and 6, stay zero.
    b[8] = static_cast<unsigned char>((w - 1) & 0xff), b[9] = static_cast<unsigned char>((w - 1) >> 8);
    b[10] = static_cast<unsigned char>((h - 1) & 0xff), b[11] = static_cast<unsigned char>((h - 1) >> 8);
    b[65] = 3;
    // Bytes in one line of one plane; at 8 bits per pixel that is the width.
    b[66] = static_cast<unsigned char>(w & 0xff), b[67] = static_cast<unsigned char>(w >> 8);
    b[68] = 1;
    // Each row is stored as its whole red line, then green, then blue, and not pixel by pixel.
    for (int y = 0; y < h; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < w; ++x) {
                const Rgb c = pixel(x, y);
                // Two high bits mark a run, the rest is its length, here 1. A colour byte of 0xc0
                // or more, such as 255, would itself be taken for a run mark if it were written
                // bare, so every byte gets the prefix.
                b.push_back(0xc1);
                b.push_back(static_cast<unsigned char>(plane == 0 ? c.r : plane == 1 ? c.g : c.b));
            }
    return b;
}

// 2x2 picture: red top-left, green top-right, blue bottom-left, white bottom-right.
Rgb quadrants(int x, int y) {
    // Larger pictures may use this too: at 16x8 the corner is red, the rest of the top row green,
    // the rest of the first column blue and all else white.
    if (y == 0)
        return x == 0 ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
    return x == 0 ? Rgb{0, 0, 255} : Rgb{255, 255, 255};
}

Rgb white(int, int) { return Rgb{255, 255, 255}; }

// Font grid whose every cell is one texel with a colour naming its cell.
Rgb cell_colour(int column, int row) { return Rgb{column * 16 + 8, row * 32 + 16, 200}; }

// Changes only the texture bound at the moment, so call it right after a load, which leaves its
// texture bound. With linear filtering the neighbouring texels would blend and the exact colour
// probes would miss.
void nearest_filtering() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// With blending off and a white vertex colour, the texel's own colour reaches the screen, whatever
// state an earlier test left.
void opaque_white() {
    glDisable(GL_BLEND);
    glColor3ub(255, 255, 255);
}

GLuint bound_texture() {
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return GLuint(name);
}

std::string rgb_text(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

} // namespace

class CommonTest : public ::testing::Test {
  protected:
    // Googletest calls this once for each suite, and the suites derived from this class inherit
    // it, so harness_start must bear being called again in the same process.
    static void SetUpTestSuite() { harness_start(); }
};

// ---- texture handles and the placeholder -------------------------------------

TEST_F(CommonTest, MissingImageDrawsGreenAndIsReportedInRed) {
    GLuint tex = 0;
    const std::string err = capture_stderr([&] { tex = COMMON_load_texture("./gfx/nothing-here.tga"); });
    EXPECT_NE(tex, 0u);
    // The report is matched in two parts around the line number, so that edits to common.cpp do
    // not break the test. The escape codes turn the text red and back.
    EXPECT_NE(err.find("\n\033[31msrc/common.cpp, COMMON_load_texture(), line "), std::string::npos) << err;
    EXPECT_NE(err.find("\033[0m: missing image: ./gfx/nothing-here.tga"), std::string::npos) << err;
    begin_frame();
    opaque_white();
    // 50 wide and 40 high from 100,100 covers x 100 to 149 and y 100 to 139; the probes take the
    // last pixel inside and the first one outside.
    COMMON_draw_sprite(tex, 100, 100, 0, 50, 40);
    EXPECT_TRUE(near_colour(pixel_at(120, 120), kGreen));
    EXPECT_TRUE(near_colour(pixel_at(100, 100), kGreen));
    EXPECT_TRUE(near_colour(pixel_at(149, 139), kGreen));
    EXPECT_TRUE(near_colour(pixel_at(150, 120), kBlack));
    EXPECT_TRUE(near_colour(pixel_at(120, 140), kBlack));
    glDeleteTextures(1, &tex);
}

TEST_F(CommonTest, HandlesAreConsecutiveAndNeverReused) {
    ScratchDir dir;
    ASSERT_TRUE(write_file("white.tga", make_tga(2, 2, 24, TGA_RAW, true, white)));
    // If first is 5, the missing image gets 6, second gets 7 and the load after the deletion gets
    // 8. glGenTextures alone may give a deleted name out again, and an old handle would then
    // quietly show another picture.
    GLuint first = 0, missing = 0, second = 0, after_delete = 0;
    capture_stderr([&] {
        first = COMMON_load_texture("white.tga");
        missing = COMMON_load_texture("./gfx/not-there.pcx");
        second = COMMON_load_texture("white.tga");
        glDeleteTextures(1, &second);
        after_delete = COMMON_load_texture("white.tga");
    });
    EXPECT_EQ(missing, first + 1) << "a missing image still takes the next handle";
    EXPECT_EQ(second, first + 2);
    EXPECT_EQ(after_delete, first + 3) << "a deleted handle is not handed out again";
    EXPECT_EQ(bound_texture(), after_delete) << "a load leaves its texture bound";
    glDeleteTextures(1, &first);
    glDeleteTextures(1, &missing);
    glDeleteTextures(1, &after_delete);
}

TEST_F(CommonTest, SpriteRebindsItsTextureAfterALoadChangedTheBinding) {
    ScratchDir dir;
    ASSERT_TRUE(write_file("white.tga", make_tga(2, 2, 24, TGA_RAW, true, white)));
    GLuint green = 0, other = 0;
    capture_stderr([&] { green = COMMON_load_texture("./missing.tga"); });
    // Green is bound through the game's own function first, then the load binds another texture
    // behind it. If the draw relied on a remembered handle and skipped its bind, the sprite would
    // come out white.
    COMMON_bind_texture(green);
    other = COMMON_load_texture("white.tga");
    ASSERT_EQ(bound_texture(), other);
    begin_frame();
    opaque_white();
    COMMON_draw_sprite(green, 10, 10, 0, 20, 20);
    EXPECT_EQ(bound_texture(), green);
    EXPECT_TRUE(near_colour(pixel_at(20, 20), kGreen)) << rgb_text(pixel_at(20, 20));
    glDeleteTextures(1, &green);
    glDeleteTextures(1, &other);
}

// ---- images that load, and images that must not crash the loader --------------

struct ImageFile {
    // Both the path that is written and the name that is loaded; its extension matters, since the
    // loader's answer depends on it.
    const char *name;
    Bytes bytes;
};

// Writes the file, checks that the image check calls it readable or not, and
// loads it as a texture, keeping what the loader wrote on standard error.
static void write_and_load(const ImageFile &image, bool readable, GLuint *tex, std::string *err) {
    // A failed ASSERT leaves only this helper, and only a void function may use one. That is why
    // the results go out through pointers and why callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(write_file(image.name, image.bytes));
    EXPECT_EQ(COMMON_check_image(image.name), readable);
    *err = capture_stderr([&] { *tex = COMMON_load_texture(image.name); });
}

TEST_F(CommonTest, WellFormedImagesLoadUprightWithoutReport) {
    // The same four-colour picture in every supported layout, so one set of probes serves all rows
    // and a flipped or channel-swapped load shows at once.
    const ImageFile images[] = {
        {"top_down.tga", make_tga(2, 2, 24, TGA_RAW, true, quadrants)},
        {"bottom_up.tga", make_tga(2, 2, 24, TGA_RAW, false, quadrants)},
        {"alpha.tga", make_tga(2, 2, 32, TGA_RAW, true, quadrants)},
        {"runs.tga", make_tga(2, 2, 24, TGA_RLE, true, quadrants)},
        {"UPPER.TGA", make_tga(2, 2, 32, TGA_RLE, false, quadrants)},
        {"planes.pcx", make_pcx24(2, 2, quadrants)},
    };
    ScratchDir dir;
    for (const ImageFile &image : images) {
        SCOPED_TRACE(image.name);
        GLuint tex = 0;
        std::string err;
        ASSERT_NO_FATAL_FAILURE(write_and_load(image, true, &tex, &err));
        EXPECT_EQ(err, "");
        nearest_filtering();
        begin_frame();
        opaque_white();
        // Each of the 2x2 texels fills 50x50 pixels, so 125 and 175 fall in the middle of the
        // halves.
        COMMON_draw_sprite(tex, 100, 100, 0, 100, 100);
        EXPECT_TRUE(near_colour(pixel_at(125, 125), {255, 0, 0})) << rgb_text(pixel_at(125, 125));
        EXPECT_TRUE(near_colour(pixel_at(175, 125), {0, 255, 0})) << rgb_text(pixel_at(175, 125));
        EXPECT_TRUE(near_colour(pixel_at(125, 175), {0, 0, 255})) << rgb_text(pixel_at(125, 175));
        EXPECT_TRUE(near_colour(pixel_at(175, 175), {255, 255, 255})) << rgb_text(pixel_at(175, 175));
        glDeleteTextures(1, &tex);
    }
}

static Bytes with(Bytes b, size_t at, const Bytes &bytes) {
    // Overwrites in place and never grows the file: bytes that would land past the end are
    // dropped. The array is a copy, so one sound original serves many broken variants.
    for (unsigned char v : bytes) {
        if (at < b.size())
            b[at] = v;
        ++at;
    }
    return b;
}

static Bytes cut(Bytes b, size_t length) {
    // Meant for a length below the present one; a greater one would pad with zeros.
    b.resize(length);
    return b;
}

static Bytes joined(Bytes b, const Bytes &tail) {
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

TEST_F(CommonTest, BrokenImagesGetThePlaceholderAndAReport) {
    const Bytes tga = make_tga(16, 8, 24, TGA_RAW, true, quadrants);
    const Bytes rle = make_tga(16, 8, 24, TGA_RLE, true, quadrants);
    const Bytes pcx = make_pcx24(16, 8, quadrants);
    // Apart from a few files made from scratch, each row breaks one property of a good 16x8 image.
    // A TGA run of 0xff claims 128 pixels in a row of 16. Descriptor 0x30 keeps the top-first bit
    // and adds right-to-left order; 0x60 adds interleaving. In backwards.pcx the first column is
    // 32 and the last 15. In thin_lines.pcx a line has 2 bytes for 16 pixels.
    const ImageFile broken[] = {
        {"empty.tga", {}},
        {"text.tga", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"short_header.tga", cut(tga, 10)},
        {"short_pixels.tga", cut(tga, tga.size() - 5)},
        {"huge.tga", with(tga, 12, {0x10, 0x9e, 0x08, 0xed})}, // 40464 x 60680
        {"no_width.tga", with(tga, 12, {0, 0})},
        {"odd_depth.tga", with(tga, 16, {17})},
        {"colour_mapped.tga", with(tga, 1, {1, 1})},
        {"right_to_left.tga", with(tga, 17, {0x30})},
        {"interleaved.tga", with(tga, 17, {0x60})},
        {"run_past_row.tga", with(rle, 18, {0xff})},
        {"short_runs.tga", cut(rle, rle.size() - 3)},
        {"short_header.pcx", cut(pcx, 60)},
        {"huge.pcx", with(pcx, 8, {0xff, 0xff, 0xff, 0xff})},
        {"backwards.pcx", with(pcx, 4, {0x20, 0})}, // xmin beyond xmax
        {"thin_lines.pcx", with(pcx, 66, {2, 0})},
        {"not_pcx.pcx", with(pcx, 0, {'P', 'K'})},
        {"picture.bmp", Bytes{'B', 'M', 0, 0}},
    };
    ScratchDir dir;
    for (const ImageFile &image : broken) {
        SCOPED_TRACE(image.name);
        GLuint tex = 0;
        std::string err;
        // The image check must refuse the file as well, so check and loader are held to the same
        // verdict.
        ASSERT_NO_FATAL_FAILURE(write_and_load(image, false, &tex, &err));
        EXPECT_NE(err.find(std::string("unreadable image: ") + image.name), std::string::npos) << err;
        EXPECT_NE(err.find("\033[31msrc/common.cpp, COMMON_load_texture()"), std::string::npos) << err;
        begin_frame();
        opaque_white();
        COMMON_draw_sprite(tex, 0, 0, 0, 40, 40);
        EXPECT_TRUE(near_colour(pixel_at(20, 20), kGreen)) << rgb_text(pixel_at(20, 20));
        glDeleteTextures(1, &tex);
    }
}

// ---- sprites --------------------------------------------------------------------

struct ProbeCase {
    int x, y;
    Rgb colour;
};

TEST_F(CommonTest, SpriteCoversItsRectangleWithTheTopRowAtItsTop) {
    ScratchDir dir;
    ASSERT_TRUE(write_file("quadrants.tga", make_tga(2, 2, 24, TGA_RAW, true, quadrants)));
    const GLuint tex = COMMON_load_texture("quadrants.tga");
    nearest_filtering();
    begin_frame();
    opaque_white();
    COMMON_draw_sprite(tex, 144, 44, 1, 512, 512);
    // The sprite spans x 144 to 655 and y 44 to 555, with its middle at 400,300. The probe at
    // 401,298 is just right of and above that middle, so it must be green; a picture that was
    // shifted or flipped would fail there or at a corner.
    const ProbeCase probes[] = {
        {144, 44, {255, 0, 0}},      {655, 44, {0, 255, 0}}, {144, 555, {0, 0, 255}},
        {655, 555, {255, 255, 255}}, {143, 44, kBlack},      {656, 44, kBlack},
        {144, 43, kBlack},           {144, 556, kBlack},     {401, 298, {0, 255, 0}},
    };
    for (const ProbeCase &p : probes)
        EXPECT_TRUE(near_colour(pixel_at(p.x, p.y), p.colour))
            << "at " << p.x << "," << p.y << ": " << rgb_text(pixel_at(p.x, p.y));
    glDeleteTextures(1, &tex);
}

struct LitCase {
    // Clockwise from the top left, the order in which COMMON_draw_lit_sprite takes them; 0 is
    // black and 1 leaves the texture at full brightness.
    float top_left, top_right, bottom_right, bottom_left;
    int top, bottom, centre, left, right; // expected grey levels
};

TEST_F(CommonTest, LitSpriteShadesBetweenItsCorners) {
    const LitCase cases[] = {
        {1, 1, 0, 0, 255, 0, 128, 128, 128},
        {0, 0, 1, 1, 0, 255, 128, 128, 128},
        {1, 0, 0, 1, 128, 128, 128, 255, 0},
        {1, 1, 1, 1, 255, 255, 255, 255, 255},
    };
    ScratchDir dir;
    ASSERT_TRUE(write_file("white.tga", make_tga(2, 2, 24, TGA_RAW, true, white)));
    const GLuint tex = COMMON_load_texture("white.tga");
    for (const LitCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.top_left << c.top_right << c.bottom_right << c.bottom_left);
        begin_frame();
        opaque_white();
        COMMON_draw_lit_sprite(tex, 200, 100, 0, 400, 400, c.top_left, c.top_right, c.bottom_right, c.bottom_left);
        // While the colour array is enabled, vertices take their colours from it and not from
        // glColor, so it is switched off before anything else is drawn.
        glDisableClientState(GL_COLOR_ARRAY);
        // The probes sit at the middle of each edge and of the sprite. With 1 at the top and 0 at
        // the bottom, the centre and both sides are halfway, 128. The tolerance of 6 takes up
        // rounding and the small step between an edge and the centre of its pixel.
        const ProbeCase probes[] = {
            {400, 100, {c.top, c.top, c.top}},          {400, 499, {c.bottom, c.bottom, c.bottom}},
            {400, 300, {c.centre, c.centre, c.centre}}, {200, 300, {c.left, c.left, c.left}},
            {599, 300, {c.right, c.right, c.right}},
        };
        for (const ProbeCase &p : probes)
            EXPECT_TRUE(near_colour(pixel_at(p.x, p.y), p.colour, 6))
                << "at " << p.x << "," << p.y << ": " << rgb_text(pixel_at(p.x, p.y));
    }
    glDeleteTextures(1, &tex);
}

// ---- bitmap font text -----------------------------------------------------------

class GlprintTest : public CommonTest {
  protected:
    void SetUp() override {
        // The folder is needed only while the texture loads; it goes at the end of SetUp and the
        // tests draw from the texture alone.
        ScratchDir dir;
        ASSERT_TRUE(write_file("cells.tga", make_tga(16, 8, 24, TGA_RAW, true, cell_colour)));
        font_ = COMMON_load_texture("cells.tga");
        nearest_filtering();
        begin_frame();
        opaque_white();
    }
    void TearDown() override { glDeleteTextures(1, &font_); }
    static Rgb cell_of(char c) {
        // The grid has 16 columns and starts at the space, code 32. 'A' is 65, so m is 33: column
        // 1, row 2, colour (24, 80, 200). Blue is 200 in every cell, so no glyph can be mistaken
        // for the black background.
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
    // Size 32 with spacing -8 makes an advance of 24, so glyphs overlap by 8 pixels. Each start
    // after the first also lies inside the glyph before it, and the later glyph must win there.
    // The last glyph has nothing over it and runs its full width, 424 to 455.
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
    // The size of 600 makes a stray glyph cover all three probes.
    COMMON_glprint(font_, 0, 0, 0, 600, 0, "");
    for (int x : {0, 300, 599})
        EXPECT_TRUE(near_colour(pixel_at(x, 300), kBlack)) << rgb_text(pixel_at(x, 300));
}

// ---- where the data tree is found -------------------------------------------------

struct DataDirCase {
    const char *what;
    std::vector<std::string> beside_exe, installed; // data folders present
    bool install_dir_given;
    bool expect_installed;
};

// Order decides before completeness: one folder beside the executable beats a full installed tree.
// The installed path counts only when the first place has no data folder at all.
TEST_F(CommonTest, DataTreeIsFoundBesideTheExecutableElseInTheInstallDir) {
    const DataDirCase cases[] = {
        {"build tree", {"gfx", "snd", "bgm", "lvl"}, {"gfx", "snd", "bgm", "lvl"}, true, false},
        {"build tree with only lvl/", {"lvl"}, {"gfx"}, true, false},
        {"installed game", {}, {"gfx", "snd", "bgm", "lvl"}, true, true},
        {"installed game with only snd/", {}, {"snd"}, true, true},
        {"no data anywhere: beside the executable", {}, {}, true, false},
        {"no install dir configured", {}, {}, false, false},
    };
    ScratchDir scratch;
    int n = 0;
    for (const DataDirCase &c : cases) {
        const std::string root = scratch.path() + "/case" + std::to_string(n++);
        const std::string exe_dir = root + "/games", install_dir = root + "/share/games/pinecrest";
        std::filesystem::create_directories(exe_dir);
        std::filesystem::create_directories(install_dir);
        for (const std::string &part : c.beside_exe)
            std::filesystem::create_directory(exe_dir + "/" + part);
        for (const std::string &part : c.installed)
            std::filesystem::create_directory(install_dir + "/" + part);
        // A plain file named like a data folder is not a data tree.
        if (c.beside_exe.empty())
            write_file(exe_dir + "/gfx", std::string("not a folder"));
        // The installed tree as the game names it: from its own folder.
        const std::string relative = exe_dir + "/../share/games/pinecrest";
        // The length stays 2 even when the second entry is null, so the search has to step over a
        // null place.
        const char *const places[] = {exe_dir.c_str(), c.install_dir_given ? relative.c_str() : nullptr};
        const char *found = COMMON_find_data_dir(places, 2);
        EXPECT_EQ(std::string(found), c.expect_installed ? relative : exe_dir) << c.what;
        EXPECT_EQ(COMMON_has_data_tree(exe_dir.c_str()) != 0, !c.beside_exe.empty()) << c.what;
    }
}

// ---- the mouse --------------------------------------------------------------------

struct MouseCase {
    float aspect;
    int display_x, logical_x;
};

TEST_F(CommonTest, MouseXIsRescaledIntoTheLogicalScreen) {
    const MouseCase cases[] = {
        {1.3333334f, 0, 0},         {1.3333334f, 400, 400}, {1.3333334f, 799, 799}, {1920.0f / 1080, 799, 1065},
        {1920.0f / 1080, 400, 533}, {1920.0f / 1080, 0, 0}, {1.6f, 799, 958},
    };
    const float saved = common_aspect_ratio;
    for (const MouseCase &c : cases) {
        common_aspect_ratio = c.aspect;
        mouse_x = c.display_x;
        const int y_before = mouse_y;
        COMMON_fixup_mouse_coords();
        // Allegro's mouse variables are volatile; the casts give the comparison plain copies.
        EXPECT_EQ(int(mouse_x), c.logical_x) << "aspect " << c.aspect << ", x " << c.display_x;
        EXPECT_EQ(int(mouse_y), y_before);
    }
    common_aspect_ratio = saved;
}

// ---- background music ---------------------------------------------------------------

class MusicTest : public CommonTest {
  protected:
    // A scratch data tree whose bgm/ holds the menu tune under the given names.
    void SetUp() override {
        menu_tune_ = read_file(harness_data_dir() + "/bgm/99.xm");
        ASSERT_GT(menu_tune_.size(), 1000u) << "the build writes bgm/99.xm";
        // Held by pointer so that the folder outlives SetUp and TearDown can choose when it goes:
        // after the music has stopped.
        dir_ = std::make_unique<ScratchDir>();
        std::filesystem::create_directory("bgm");
        ASSERT_TRUE(write_file("bgm/99.xm", menu_tune_));
        ASSERT_TRUE(write_file("bgm/07.xm", menu_tune_));
        ASSERT_TRUE(write_file("bgm/123.xm", menu_tune_));
        // The text opens with the words a real XM file starts with, so a check of the signature
        // alone would let it through.
        ASSERT_TRUE(write_file("bgm/05.xm", std::string("Extended Module: this is no module at all")));
    }
    void TearDown() override {
        COMMON_set_bgm(0); // no file: the music stops
        dir_.reset();
    }
    // Frames until the fade is done, up to a limit.
    static int frames_until_faded(int limit) {
        // The fade moves on in COMMON_flip_buffer, so the result is the number of flips it took,
        // counted from 1. If the limit comes first the result is -1, which matches no expected
        // count.
        for (int frame = 1; frame <= limit; ++frame) {
            COMMON_flip_buffer();
            if (common_bgm_fade_done)
                return frame;
        }
        return -1;
    }
    Bytes menu_tune_;
    std::unique_ptr<ScratchDir> dir_;
};

TEST_F(MusicTest, SameTrackTwiceStartsItOnce) {
    COMMON_set_bgm(99);
    ASSERT_NE(common_duhplyr, nullptr);
    // The same pointer afterwards shows that the second request left the running player alone.
    AL_DUH_PLAYER *const player = common_duhplyr;
    COMMON_flip_buffer();
    COMMON_set_bgm(99);
    EXPECT_EQ(common_duhplyr, player);
    EXPECT_EQ(COMMON_get_bgm(), 99);
}

TEST_F(MusicTest, FadeIsDoneOnThe112thFrameAndStaysFadedForTheSameTrack) {
    COMMON_set_bgm(99);
    ASSERT_NE(common_duhplyr, nullptr);
    EXPECT_EQ(common_bgm_fade_done, 0);
    COMMON_fade_bgm();
    EXPECT_EQ(common_should_fade_bgm, -1);
    EXPECT_EQ(frames_until_faded(200), 112);
    EXPECT_EQ(common_bgm_fade_done, -1);
    EXPECT_LT(common_duhvol, 0.01f);

    // Asking for the faded track again is no new start: the volume must stay down and the fade
    // must stay done. Only a different track resets them, as the next test checks.
    COMMON_set_bgm(99);
    COMMON_flip_buffer();
    EXPECT_EQ(common_bgm_fade_done, -1);
    EXPECT_LT(common_duhvol, 0.01f);
}

TEST_F(MusicTest, NewTrackClearsTheFade) {
    COMMON_set_bgm(99);
    COMMON_fade_bgm();
    ASSERT_EQ(frames_until_faded(200), 112);
    COMMON_set_bgm(7);
    ASSERT_NE(common_duhplyr, nullptr);
    EXPECT_EQ(common_bgm_fade_done, 0);
    EXPECT_EQ(common_should_fade_bgm, 0);
    // The volume a new track starts with; 0.96 has no exact float, hence the comparison that
    // allows for rounding.
    EXPECT_FLOAT_EQ(common_duhvol, 0.96f);
}

struct TrackFileCase {
    int track;
    bool plays;
};

TEST_F(MusicTest, TrackNumbersNameTwoDigitFiles) {
    // Two digits is a least width: 7 names 07.xm and 123 names 123.xm. Track 70 has no file and
    // would play only if the digits of 07 were mixed up. Each row differs from the one before,
    // because repeating a track does not load it again.
    const TrackFileCase cases[] = {{7, true}, {123, true}, {99, true}, {1, false}, {70, false}};
    for (const TrackFileCase &c : cases) {
        SCOPED_TRACE(c.track);
        std::string err = capture_stderr([&] { COMMON_set_bgm(c.track); });
        // The number is kept even when the file is missing, so the current track and a running
        // player are separate facts.
        EXPECT_EQ(COMMON_get_bgm(), c.track);
        EXPECT_EQ(common_duhplyr != nullptr, c.plays);
        char missing[64];
        std::snprintf(missing, sizeof missing, "missing music: ./bgm/%02d.xm", c.track);
        EXPECT_EQ(err.find(missing) != std::string::npos, !c.plays) << "a missing track is reported: " << err;
    }
}

TEST_F(MusicTest, GarbageModuleIsReportedAndSilent) {
    const std::string err = capture_stderr([] { COMMON_set_bgm(5); });
    EXPECT_EQ(COMMON_get_bgm(), 5);
    EXPECT_EQ(common_duhplyr, nullptr);
    EXPECT_EQ(common_duh, nullptr);
    EXPECT_NE(err.find("unreadable music: ./bgm/05.xm"), std::string::npos) << err;
    COMMON_flip_buffer(); // no player to feed
}

struct SilentFadeCase {
    const char *why;
    int track;
};

TEST_F(MusicTest, FadeWithoutATrackStillCompletesAfter112Frames) {
    const SilentFadeCase cases[] = {{"missing file", 42}, {"garbage file", 5}};
    for (const SilentFadeCase &c : cases) {
        SCOPED_TRACE(c.why);
        // The previous case ends with its fade done, and a new track is what clears that. Without
        // this step the second case could see the old flag and stop on its first frame.
        COMMON_set_bgm(99); // a fresh fade state
        capture_stderr([&] { COMMON_set_bgm(c.track); });
        ASSERT_EQ(common_duhplyr, nullptr);
        COMMON_fade_bgm();
        EXPECT_EQ(frames_until_faded(300), 112);
    }
}

// ---- sound files: checked before Allegro's and DUMB's readers see them -----------

struct SoundFile {
    const char *name;
    Bytes bytes;
};

static Bytes le32(uint32_t v) {
    // The casts keep the low eight bits of each shift: 0x80000000 becomes 00 00 00 80.
    return Bytes{Bytes::value_type(v), Bytes::value_type(v >> 8), Bytes::value_type(v >> 16),
                 Bytes::value_type(v >> 24)};
}

// Offset of a chunk id in a WAV file (the generated ones have each once).
static size_t chunk_at(const Bytes &wav, const char *id) {
    // Starts after the 12 bytes of "RIFF", the length and "WAVE". It looks at every byte rather
    // than stepping from chunk to chunk. Since no match can lie below 12, 0 is free to mean not
    // found.
    for (size_t at = 12; at + 4 <= wav.size(); ++at)
        if (std::memcmp(wav.data() + at, id, 4) == 0)
            return at;
    return 0;
}

// Offsets in an XM module: the first pattern's header, and the first note
// and instrument bytes of its packed cells (0 when there is none).
struct XmPlaces {
    size_t pattern = 0, note = 0, instrument = 0;
};
static XmPlaces xm_places(const Bytes &xm) {
    XmPlaces at;
    // The header's length is counted from offset 60, where it is stored. The bytes 0x14 0x01 give
    // 276, so the first pattern would be at 336.
    at.pattern = 60 + (xm[60] | xm[61] << 8);
    // A pattern header takes 9 bytes and ends with the 16-bit size of its packed cells, which
    // follow directly.
    const size_t start = at.pattern + 9, end = start + (xm[at.pattern + 7] | xm[at.pattern + 8] << 8);
    for (size_t p = start; p < end && (!at.note || !at.instrument);) {
        // A byte with its high bit set is a mask telling which of the five fields follow, and it
        // is stepped over. Any other byte is already the note of a full cell, so p stays on it and
        // all five fields are read. 0x82, for example, is followed by an instrument byte alone.
        const int mask = (xm[p] & 0x80) ? xm[p++] : 0x1f;
        for (int field = 1; field <= 0x10; field <<= 1) {
            if (!(mask & field))
                continue;
            if (field == 1 && !at.note)
                at.note = p;
            if (field == 2 && !at.instrument)
                at.instrument = p;
            // Only fields that are present take a byte, so p moves here and not for the ones
            // skipped above.
            ++p;
        }
    }
    return at;
}

TEST_F(CommonTest, SoundChecksPassTheGameDataAndRefuseBrokenFiles) {
    std::vector<std::string> data_files;
    for (const char *folder : {"/snd", "/bgm"})
        for (const auto &entry : std::filesystem::directory_iterator(harness_data_dir() + folder))
            data_files.push_back(entry.path().string());
    // Guards against an empty data folder, where the loop below would pass without checking
    // anything.
    ASSERT_GE(data_files.size(), 12u);
    for (const std::string &path : data_files)
        EXPECT_TRUE(COMMON_check_sound(path.c_str())) << path;

    const Bytes wav = read_file(harness_data_dir() + "/snd/rotate.wav");
    const Bytes xm = read_file(harness_data_dir() + "/bgm/99.xm");
    const size_t fmt = chunk_at(wav, "fmt "), data = chunk_at(wav, "data");
    const XmPlaces places = xm_places(xm);
    // A place that was not found is 0, and a patch there would hit the wrong bytes, so all four
    // must exist before the table is built.
    ASSERT_TRUE(fmt && data && places.note && places.instrument);
    // In the WAV rows data + 4 is the data chunk's length, while fmt + 8, 10, 12 and 22 are the
    // coding, channels, rate and bits per sample. In the XM rows 58 is the version, 68 the channel
    // count and 80 the first entry of the order table. module.wav and the sound.* rows hold intact
    // data under the wrong extension, which must be refused too.
    const SoundFile broken[] = {
        {"empty.wav", {}},
        {"text.wav", Bytes{'R', 'I', 'F', 'F', 'h', 'e', 'l', 'l', 'o'}},
        {"negative_length.wav", with(wav, data + 4, le32(0x80000000u))},
        {"overlong_data.wav", with(wav, data + 4, le32(uint32_t(wav.size())))},
        {"cut_data.wav", cut(wav, wav.size() - 7)},
        {"cut_chunk_after_data.wav", joined(wav, Bytes{'d', 'a', 't', 'a', 0x97, 0x75})},
        {"half_frame.wav", with(wav, data + 4, le32(uint32_t(wav.size() - data - 8 - 1)))},
        {"not_pcm.wav", with(wav, fmt + 8, {3})},
        {"three_channels.wav", with(wav, fmt + 10, {3})},
        {"no_rate.wav", with(wav, fmt + 12, le32(0))},
        {"twelve_bits.wav", with(wav, fmt + 22, {12})},
        {"no_format.wav", with(wav, fmt, {'j', 'u', 'n', 'k'})},
        {"module.wav", xm},
        {"empty.xm", {}},
        {"cut_header.xm", cut(xm, 200)},
        {"cut_samples.xm", cut(xm, xm.size() - 1)},
        {"wrong_version.xm", with(xm, 58, {0x02, 0x01})},
        {"no_channels.xm", with(xm, 68, {0, 0})},
        {"order_past_patterns.xm", with(xm, 80, {0xff})},
        {"rows_ffff.xm", with(xm, places.pattern + 5, {0xff, 0xff})},
        {"packed_ffff.xm", with(xm, places.pattern + 7, {0xff, 0xff})},
        {"note_ff.xm", with(xm, places.note, {0xff})},
        {"instrument_ff.xm", with(xm, places.instrument, {0xff})},
        {"sound.xm", wav},
        {"sound.ogg", wav},
    };
    ScratchDir dir;
    for (const SoundFile &sound : broken) {
        SCOPED_TRACE(sound.name);
        ASSERT_TRUE(write_file(sound.name, sound.bytes));
        EXPECT_FALSE(COMMON_check_sound(sound.name));
    }
}

TEST_F(CommonTest, UnreadableSoundIsReportedAsUnreadableAndSilent) {
    const Bytes wav = read_file(harness_data_dir() + "/snd/rotate.wav");
    ScratchDir dir;
    // Read as a signed number, this length is -16.
    ASSERT_TRUE(write_file("negative.wav", with(wav, chunk_at(wav, "data") + 4, le32(0xfffffff0u))));
    SAMPLE *broken = nullptr, *missing = nullptr;
    const std::string err = capture_stderr([&] {
        broken = COMMON_LOAD_SAMPLE("negative.wav");
        missing = COMMON_LOAD_SAMPLE("./snd/not-there.wav");
    });
    EXPECT_NE(err.find("unreadable sound: negative.wav"), std::string::npos) << err;
    EXPECT_EQ(err.find("missing sound: negative.wav"), std::string::npos) << err;
    EXPECT_NE(err.find("missing sound: ./snd/not-there.wav"), std::string::npos) << err;
    // Even a failed load gives a sample that can be played and destroyed. Both are destroyed here,
    // so each load must return one of its own and not a shared placeholder.
    for (SAMPLE *sample : {broken, missing}) {
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->len, 1u) << "the silent placeholder";
        COMMON_play_sample(sample);
        destroy_sample(sample);
    }
}

TEST_F(MusicTest, BrokenModuleIsNotHandedToDumb) {
    Bytes tune = menu_tune_;
    // One changed byte inside a packed cell; the headers stay intact, so the damage is found only
    // by walking the pattern data.
    tune[xm_places(tune).note] = 0xff;
    ASSERT_TRUE(write_file("bgm/06.xm", tune));
    const std::string err = capture_stderr([] { COMMON_set_bgm(6); });
    EXPECT_EQ(common_duh, nullptr);
    EXPECT_NE(err.find("unreadable music: ./bgm/06.xm"), std::string::npos) << err;
}

TEST(CountersTest, ClocksWrapWithoutAJumpInTheirCyclesAndHeldCountsStop) {
    // A whole number of cycles fits into the wrap, so a phase taken as clock % cycle goes from its
    // last value to 0 at the wrap, as at any other cycle's end.
    for (int cycle : {2, 3, 180, 360, 400})
        EXPECT_EQ(COMMON_CLOCK_WRAP % cycle, 0) << cycle;
    EXPECT_EQ(COMMON_advance_clock(COMMON_CLOCK_WRAP - 1), 0);
    // A step of 2 goes one past the wrap value and must land on 1; resetting to 0 would lose a
    // tick.
    EXPECT_EQ(COMMON_advance_clock(COMMON_CLOCK_WRAP - 1, 2), 1);
    EXPECT_EQ(float(COMMON_CLOCK_WRAP - 1), double(COMMON_CLOCK_WRAP - 1)) << "a float holds every clock value";
    // A held button adds one, a released one drops the count to 0 at once, and at the maximum it
    // stands still instead of overflowing.
    EXPECT_EQ(COMMON_count_held(0, 1), 1);
    EXPECT_EQ(COMMON_count_held(7, 0), 0);
    EXPECT_EQ(COMMON_count_held(COMMON_HELD_MAX, 1), COMMON_HELD_MAX);
}
