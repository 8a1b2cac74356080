// gfx_test.cpp -- the core's drawing on the real platform: texture handles and
// the placeholder, images loaded upright or refused safely, and sprites.
#include "platform.h"

#include "bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// ---- texture handles and the placeholder -------------------------------------

TEST_F(CommonTest, MissingImageDrawsGreenAndIsReportedInRed) {
    GLuint tex = 0;
    const std::string err = capture_stderr([&] { tex = COMMON_load_texture("./gfx/nothing-here.tga"); });
    EXPECT_NE(tex, 0u);
    EXPECT_NE(err.find("\n\033[31msrc/common.cpp, COMMON_load_texture(), line "), std::string::npos) << err;
    EXPECT_NE(err.find("\033[0m: missing image: ./gfx/nothing-here.tga"), std::string::npos) << err;
    begin_frame();
    opaque_white();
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

// Writes the file, checks that the image check calls it readable or not, and
// loads it as a texture, keeping what the loader wrote on standard error.
static void write_and_load(const ImageFile &image, bool readable, GLuint *tex, std::string *err) {
    ASSERT_TRUE(write_file(image.name, image.bytes));
    EXPECT_EQ(COMMON_check_image(image.name), readable);
    *err = capture_stderr([&] { *tex = COMMON_load_texture(image.name); });
}

TEST_F(CommonTest, WellFormedImagesLoadUprightWithoutReport) {
    const std::vector<ImageFile> images = well_formed_images();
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
        COMMON_draw_sprite(tex, 100, 100, 0, 100, 100);
        EXPECT_TRUE(near_colour(pixel_at(125, 125), {255, 0, 0})) << rgb_text(pixel_at(125, 125));
        EXPECT_TRUE(near_colour(pixel_at(175, 125), {0, 255, 0})) << rgb_text(pixel_at(175, 125));
        EXPECT_TRUE(near_colour(pixel_at(125, 175), {0, 0, 255})) << rgb_text(pixel_at(125, 175));
        EXPECT_TRUE(near_colour(pixel_at(175, 175), {255, 255, 255})) << rgb_text(pixel_at(175, 175));
        glDeleteTextures(1, &tex);
    }
}

TEST_F(CommonTest, BrokenImagesGetThePlaceholderAndAReport) {
    const std::vector<ImageFile> broken = broken_images();
    ScratchDir dir;
    for (const ImageFile &image : broken) {
        SCOPED_TRACE(image.name);
        GLuint tex = 0;
        std::string err;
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
        glDisableClientState(GL_COLOR_ARRAY);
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

// A data file the game may not use is reported with the reason, so a player
// can tell a permission or a wrong kind of file from a damaged one. Each load
// runs as an ordinary player (uid 65534) in a child process when the tests
// run as root, who could read a mode-0600 file.
TEST_F(CommonTest, UnusableDataFilesAreReportedWithTheReason) {
    ScratchDir dir;
    chmod(dir.path().c_str(), 0755);
    const Bytes good = make_tga(4, 4, 24, TGA_RAW, false, [](int, int) { return kGreen; });
    ASSERT_TRUE(write_file("private.tga", good));
    chmod("private.tga", 0600);
    ASSERT_TRUE(write_file("private.wav", Bytes{'R', 'I', 'F', 'F'}));
    chmod("private.wav", 0600);
    std::filesystem::create_directory("folder.tga");
    ASSERT_EQ(mkfifo("pipe.tga", 0644), 0);
    ASSERT_TRUE(write_file("damaged.tga", cut(good, 10)));
    ASSERT_TRUE(write_file("damaged.wav", Bytes{'R', 'I', 'F', 'F', 1, 2}));
    const struct {
        const char *path;
        bool sound;
        const char *report;
    } cases[] = {
        {"private.tga", false, "unreadable image: private.tga (permission denied)"},
        {"private.wav", true, "unreadable sound: private.wav (permission denied)"},
        {"folder.tga", false, "unreadable image: folder.tga (a folder, not a file)"},
        {"pipe.tga", false, "unreadable image: pipe.tga (not a regular file)"},
        {"damaged.tga", false, "unreadable image: damaged.tga (damaged: its header or data is not what it should be)"},
        {"damaged.wav", true, "unreadable sound: damaged.wav (damaged: its header or data is not what it should be)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(out[1], STDERR_FILENO);
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(2);
            if (c.sound)
                COMMON_LOAD_SAMPLE(c.path); // the placeholder is not freed: the child ends here
            else
                COMMON_vet_image(c.path);
            std::fflush(stderr);
            _exit(0);
        }
        close(out[1]);
        std::string err;
        char buffer[512];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            err.append(buffer, size_t(n));
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_NE(err.find(c.report), std::string::npos) << err;
    }
}

// Everything is drawn flat, in order: the display has no depth buffer (Mesa's
// software renderer keeps its fast path only without one).
TEST_F(CommonTest, DisplayHasNoDepthBuffer) {
    GLint depth_bits = -1;
    glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
    EXPECT_EQ(depth_bits, 0);
}

// Which pixels a logical box covers, and whether pictures are drawn one texel
// a pixel, follow the logical screen's actual width: the window, and wide
// full screens whose 600 units high are as many pixels but whose width is not.
TEST_F(CommonTest, PixelBoxesFollowTheLogicalScreensWidth) {
    struct Case {
        const char *name;
        float width; // logical units across the 800 pixels
        int one_to_one;
        COMMON_pixel_box board; // the board at (144, 48), 512 units square
    };
    const Case cases[] = {
        {"Window", 800.0f, 1, {144, 48, 656, 560}},
        {"Wide16by9", 800.0f * 4 / 3, 0, {108, 48, 492, 560}},
        {"Wide16by10", 960.0f, 0, {120, 48, 547, 560}},
    };
    const float saved = common_effective_display_width;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        common_effective_display_width = c.width;
        EXPECT_EQ(COMMON_drawn_one_to_one(), c.one_to_one);
        const COMMON_pixel_box box = COMMON_pixels_of(144, 48, 656, 560);
        EXPECT_EQ(box.x0, c.board.x0);
        EXPECT_EQ(box.y0, c.board.y0);
        EXPECT_EQ(box.x1, c.board.x1);
        EXPECT_EQ(box.y1, c.board.y1);
    }
    common_effective_display_width = saved;
}

// ---- pictures drawn at a known size ----------------------------------------------

// The one level the game's mipmap filter samples, from a picture's texel width
// and the widths it is drawn at, at the logical screen's real scale: the window
// and wide full screens, which shrink pictures across.
TEST_F(CommonTest, SampledLevelFollowsDrawnSizeAndScreenWidth) {
    struct Case {
        const char *name;
        int texels;
        float least, most, width;
        int level; // -1: no one level, mipmaps kept
    };
    const float wide16by9 = 800.0f * 4 / 3;
    const Case cases[] = {
        {"GemInWindow", 64, 32, 32, 800, 1},
        {"GemWide16by9", 64, 32, 32, wide16by9, 1},      // 24 pixels across: lod 1.42
        {"GemWide16by10", 64, 32, 32, 960, 1},           // 26.7 across: lod 1.26
        {"HeartInWindow", 64, 36, 36, 800, 1},           // lod 0.83
        {"SparkInWindow", 64, 38, 38, 800, 1},           // lod 0.75
        {"PrincessOneToOne", 32, 32, 32, 800, 0},        // lod 0
        {"PrincessWide16by9", 32, 32, 32, wide16by9, 0}, // lod 0.42
        {"ReticleInWindow", 128, 67, 67, 800, 1},        // lod 0.93
        {"StarsInWindow", 64, 14, 20, 800, 2},           // lod 1.68 to 2.19
        {"StarsWide16by9", 64, 14, 20, wide16by9, -1},   // lod 2.09 to 2.61: levels 2 and 3
        {"ReadyInWindow", 512, 384, 384, 800, 0},        // lod 0.42
        {"ReadyWide16by9", 512, 384, 384, wide16by9, 1}, // lod 0.83
        {"GalaxyInWindow", 1024, 800, 800, 800, 0},      // lod 0.36
        {"Magnified", 32, 67, 67, 800, 0},
        {"AtTheChangeFrom0To1", 64, 45.25f, 45.25f, 800, -1},     // lod 0.5
        {"WithinAStepOfTheChange", 64, 22.6f, 22.6f, 800, -1},    // lod 1.502
        {"PastTheChangeFrom1To2", 64, 22.3f, 22.3f, 800, 2},      // lod 1.52
        {"ComboPictureInWindow", 256, 180, 180, 800, 1},          // lod 0.508
        {"SizesAcrossTwoLevels", 64, 20, 40, 800, -1},            // lod 1.68 and 0.68
        {"NotDrawn", 64, 0, 0, 800, -1},
    };
    const float saved = common_effective_display_width;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        common_effective_display_width = c.width;
        EXPECT_EQ(COMMON_sampled_level(c.texels, c.least, c.most), c.level);
    }
    common_effective_display_width = saved;
}

namespace {

// A 64 x 64 picture of fine stripes and a ramp: its smaller levels differ
// from its full-size level everywhere.
Rgb striped(int x, int y) { return Rgb{(x % 2) * 255, (y % 3) * 120, x * 4}; }

GLint texture_parameter(GLuint texture, GLenum which) {
    COMMON_bind_texture(texture);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
    return value;
}

// A parameter of the texture's full-size level (its width, its format).
GLint level_parameter(GLuint texture, GLenum which) {
    COMMON_bind_texture(texture);
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &value);
    return value;
}

GLint level_width(GLuint texture) { return level_parameter(texture, GL_TEXTURE_WIDTH); }

// The frame with the picture drawn at (x, y), size units square, added to
// black (as the glows are) in a grey.
std::vector<Rgb> drawn_alone(GLuint texture, float x, float y, int size) {
    begin_frame();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    glColor3ub(200, 200, 200);
    COMMON_draw_sprite(texture, x, y, 0, size, size);
    COMMON_flush_sprites();
    glDisable(GL_BLEND);
    return frame_pixels();
}

} // namespace

// A picture keeps the one level it is drawn from: the same pixels as with its
// mipmaps, at sizes and places between pixels, without mipmaps.
TEST_F(CommonTest, SizedPictureKeepsTheLevelItIsDrawnFrom) {
    ScratchDir dir;
    ASSERT_TRUE(write_file("striped.tga", make_tga(64, 64, 24, TGA_RAW, true, striped)));
    const struct {
        int size, level_width;
        float x, y;
    } cases[] = {{36, 32, 100.25f, 80.5f}, {38, 32, 300.7f, 200.1f}, {67, 64, 500.5f, 300.5f}, {16, 16, 40.3f, 41.6f},
                 // just past and just short of the change from the full size to the half (lod 0.508, 0.476)
                 {45, 32, 120, 400}, {46, 64, 620.5f, 420.25f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        const GLuint mipmapped = COMMON_load_clamped_texture("striped.tga", GL_REPEAT);
        const GLuint sized =
            COMMON_load_sized_texture("striped.tga", float(c.size), float(c.size), GL_REPEAT, COMMON_ANYWHERE);
        EXPECT_EQ(level_width(sized), c.level_width);
        EXPECT_EQ(texture_parameter(sized, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(texture_parameter(sized, GL_GENERATE_MIPMAP), GL_FALSE);
        const std::vector<Rgb> before = drawn_alone(mipmapped, c.x, c.y, c.size);
        const std::vector<Rgb> after = drawn_alone(sized, c.x, c.y, c.size);
        EXPECT_FALSE(pixel_at(int(c.x) + c.size / 2, int(c.y) + c.size / 2) == kBlack) << "the picture was drawn";
        EXPECT_LE(largest_difference(before, after), 1);
        glDeleteTextures(1, &mipmapped);
        glDeleteTextures(1, &sized);
    }
}

// Drawn one texel a pixel on whole units, the kept level is filtered nearest
// (as fast as a copy); a wide full screen shrinks it across: linear, or its
// mipmaps where sizes span two levels.
TEST_F(CommonTest, SizedPictureFilterFollowsTheScreenWidth) {
    ScratchDir dir;
    ASSERT_TRUE(write_file("striped.tga", make_tga(64, 64, 24, TGA_RAW, true, striped)));
    const float saved = common_effective_display_width;
    const struct {
        const char *name;
        float width, least, most;
        COMMON_placement placement;
        GLint min_filter, level_width;
    } cases[] = {
        {"GemInWindow", 800, 32, 32, COMMON_ON_WHOLE_UNITS, GL_NEAREST, 32},
        {"GemWide", 800.0f * 4 / 3, 32, 32, COMMON_ON_WHOLE_UNITS, GL_LINEAR, 32},
        {"BetweenPixels", 800, 32, 32, COMMON_ANYWHERE, GL_LINEAR, 32},
        {"StarsInWindow", 800, 14, 20, COMMON_ANYWHERE, GL_LINEAR, 16},
        {"StarsWide", 800.0f * 4 / 3, 14, 20, COMMON_ANYWHERE, GL_LINEAR_MIPMAP_NEAREST, 64},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        common_effective_display_width = c.width;
        const GLuint tex = COMMON_load_sized_texture("striped.tga", c.least, c.most, GL_CLAMP, c.placement);
        EXPECT_EQ(texture_parameter(tex, GL_TEXTURE_MIN_FILTER), c.min_filter);
        EXPECT_EQ(level_width(tex), c.level_width);
        EXPECT_EQ(texture_parameter(tex, GL_TEXTURE_WRAP_S), GL_CLAMP);
        glDeleteTextures(1, &tex);
    }
    common_effective_display_width = saved;
}

// Drawn one texel a pixel on whole units, the nearest-filtered level shows
// the pixels the mipmapped picture shows.
TEST_F(CommonTest, NearestSizedPictureShowsTheMipmappedPixels) {
    ScratchDir dir;
    ASSERT_TRUE(write_file("striped.tga", make_tga(64, 64, 24, TGA_RAW, true, striped)));
    const GLuint mipmapped = COMMON_load_clamped_texture("striped.tga", GL_CLAMP);
    const GLuint sized = COMMON_load_sized_texture("striped.tga", 32, 32, GL_CLAMP, COMMON_ON_WHOLE_UNITS);
    ASSERT_EQ(texture_parameter(sized, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    const std::vector<Rgb> before = drawn_alone(mipmapped, 208, 112, 32);
    const std::vector<Rgb> after = drawn_alone(sized, 208, 112, 32);
    EXPECT_FALSE(pixel_at(224, 128) == kBlack) << "the picture was drawn";
    EXPECT_LE(largest_difference(before, after), 1);
    glDeleteTextures(1, &mipmapped);
    glDeleteTextures(1, &sized);
}

// ---- grey pictures ------------------------------------------------------------------

namespace {

// A 64 x 64 32-bit picture (top row first) with its alpha from alpha(x, y).
Bytes with_alpha(const PixelFn &colour, const std::function<int(int, int)> &alpha) {
    const int side = 64;
    const size_t header = 18;
    Bytes tga = make_tga(side, side, 32, TGA_RAW, true, colour);
    for (int i = 0; i < side * side; ++i)
        tga[header + size_t(i) * 4 + 3] = static_cast<unsigned char>(alpha(i % side, i / side));
    return tga;
}

// Grey in every texel, with alpha that varies across the picture (as the
// font's glyphs and their soft edges have it).
Bytes grey_with_alpha() {
    return with_alpha(
        [](int x, int y) {
            const int v = (x * 37 + y * 11) % 256;
            return Rgb{v, v, v};
        },
        [](int x, int y) { return (x * 5 + y * 9) % 256; });
}

GLint internal_format(GLuint texture) { return level_parameter(texture, GL_TEXTURE_INTERNAL_FORMAT); }

// The frame with the picture drawn as text is: tinted, shrunk to size units
// at (x, y), blended by its alpha over a coloured ground.
std::vector<Rgb> drawn_as_text(GLuint texture, float x, float y, int size) {
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    begin_frame();
    glClearColor(0, 0, 0, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(250, 180, 90, 230);
    COMMON_draw_sprite(texture, x, y, 0, size, size);
    COMMON_flush_sprites();
    glDisable(GL_BLEND);
    return frame_pixels();
}

} // namespace

// A grey picture with alpha is kept as luminance and alpha, half the memory
// of RGBA, and draws exactly the pixels its RGBA upload draws, mipmapped or
// kept at one level; a picture with colour stays RGBA.
TEST_F(CommonTest, GreyPictureIsKeptAsLuminanceAndAlphaWithTheSamePixels) {
    ScratchDir dir;
    const Bytes tga = grey_with_alpha();
    ASSERT_TRUE(write_file("grey.tga", tga));
    const GLuint grey = COMMON_load_texture("grey.tga");
    EXPECT_EQ(internal_format(grey), GL_LUMINANCE_ALPHA);

    // The same texels uploaded as RGBA, with the loader's filters and mipmaps.
    std::vector<unsigned char> rgba;
    for (size_t i = 18; i + 3 < tga.size(); i += 4)
        rgba.insert(rgba.end(), {tga[i + 2], tga[i + 1], tga[i], tga[i + 3]});
    GLuint reference = 0;
    glGenTextures(1, &reference);
    glBindTexture(GL_TEXTURE_2D, reference);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    COMMON_bind_texture(0);

    const struct {
        float x, y;
        int size;
    } draws[] = {{100.4f, 80.7f, 64}, {300.25f, 200.5f, 41}, {500.6f, 300.3f, 23}};
    for (const auto &d : draws) {
        SCOPED_TRACE(d.size);
        const std::vector<Rgb> want = drawn_as_text(reference, d.x, d.y, d.size);
        EXPECT_EQ(largest_difference(want, drawn_as_text(grey, d.x, d.y, d.size)), 0);
        EXPECT_GT(largest_difference(want, drawn_as_text(0, 0, 0, 0)), 20) << "the picture was drawn";
    }

    const GLuint sized = COMMON_load_sized_texture("grey.tga", 41, 41, GL_CLAMP, COMMON_ANYWHERE);
    EXPECT_EQ(internal_format(sized), GL_LUMINANCE_ALPHA);
    EXPECT_EQ(level_width(sized), 32);
    EXPECT_LE(
        largest_difference(drawn_as_text(reference, 300.25f, 200.5f, 41), drawn_as_text(sized, 300.25f, 200.5f, 41)),
        1);

    ASSERT_TRUE(write_file("striped.tga", make_tga(64, 64, 32, TGA_RAW, true, striped)));
    const GLuint coloured = COMMON_load_texture("striped.tga");
    EXPECT_EQ(internal_format(coloured), GL_RGBA);
    for (GLuint texture : {grey, reference, sized, coloured})
        glDeleteTextures(1, &texture);
}

// A picture kept at one level whose outer ring is clear (black and, with
// alpha, transparent) samples the same clamped to its edge, the wrap the
// renderer draws fastest: grey or coloured, wrapped round or clamped.
TEST_F(CommonTest, ClearEdgedPictureIsClampedToItsEdge) {
    ScratchDir dir;
    const auto inside = [](int x, int y) { return x >= 4 && y >= 4 && x < 60 && y < 60; };
    const auto opaque_inside = [&](int x, int y) { return inside(x, y) ? 255 : 0; };
    const Bytes grey = with_alpha(
        [&](int x, int y) {
            const int v = inside(x, y) ? 200 : 0;
            return Rgb{v, v, v};
        },
        opaque_inside);
    const Bytes coloured = with_alpha(
        [&](int x, int y) {
            return inside(x, y) ? Rgb{200, 100, 50} : Rgb{0, 0, 0};
        },
        opaque_inside);
    ASSERT_TRUE(write_file("grey.tga", grey));
    ASSERT_TRUE(write_file("coloured.tga", coloured));
    const struct {
        const char *path;
        GLint wrap, format;
    } cases[] = {{"grey.tga", GL_CLAMP, GL_LUMINANCE_ALPHA},
                 {"grey.tga", GL_REPEAT, GL_LUMINANCE_ALPHA},
                 {"coloured.tga", GL_CLAMP, GL_RGBA},
                 {"coloured.tga", GL_REPEAT, GL_RGBA}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.wrap == GL_CLAMP ? " clamped" : " wrapped"));
        const GLuint tex = COMMON_load_sized_texture(c.path, 30, 30, c.wrap, COMMON_ANYWHERE);
        EXPECT_EQ(internal_format(tex), c.format);
        EXPECT_EQ(texture_parameter(tex, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        glDeleteTextures(1, &tex);
    }
}

// ---- pictures drawn at their size once -----------------------------------------------

// A picture always drawn at one size on whole units, magnified or shrunk, is
// drawn at that size once and then shown one texel a pixel, nearest: the
// frame is as the picture's own levels draw it, added as the combo pictures
// are and blended by its alpha as the logo is. Between pixels, or on a wide
// full screen that shrinks it across, it keeps its level and its filter.
TEST_F(CommonTest, PictureAtOneSizeOnWholeUnitsIsDrawnAtThatSizeOnce) {
    ScratchDir dir;
    ASSERT_TRUE(write_file("striped.tga", make_tga(64, 64, 24, TGA_RAW, true, striped)));
    ASSERT_TRUE(write_file("inked.tga", with_alpha(striped, [](int x, int y) { return (x * 13 + y * 29) % 256; })));
    const float saved = common_effective_display_width;
    const struct {
        const char *name;
        float width;
        int size;
        COMMON_placement placement;
        GLint level_width, min_filter;
    } cases[] = {
        {"level 1 magnified, as the logo", 800, 45, COMMON_ON_WHOLE_UNITS, 45, GL_NEAREST},
        {"magnified", 800, 90, COMMON_ON_WHOLE_UNITS, 90, GL_NEAREST},
        {"shrunk", 800, 56, COMMON_ON_WHOLE_UNITS, 56, GL_NEAREST},
        {"between pixels", 800, 45, COMMON_ANYWHERE, 32, GL_LINEAR},
        {"wide full screen", 800.0f * 4 / 3, 90, COMMON_ON_WHOLE_UNITS, 64, GL_LINEAR},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        common_effective_display_width = c.width;
        for (const char *path : {"striped.tga", "inked.tga"}) {
            SCOPED_TRACE(path);
            const GLuint mipmapped = COMMON_load_clamped_texture(path, GL_REPEAT);
            const GLuint sized = COMMON_load_sized_texture(path, float(c.size), float(c.size), GL_REPEAT, c.placement);
            EXPECT_EQ(level_width(sized), c.level_width);
            EXPECT_EQ(texture_parameter(sized, GL_TEXTURE_MIN_FILTER), c.min_filter);
            const bool alpha = std::string(path) == "inked.tga";
            const std::vector<Rgb> before =
                alpha ? drawn_as_text(mipmapped, 120, 200, c.size) : drawn_alone(mipmapped, 120, 200, c.size);
            const std::vector<Rgb> after =
                alpha ? drawn_as_text(sized, 120, 200, c.size) : drawn_alone(sized, 120, 200, c.size);
            EXPECT_FALSE(pixel_at(120 + c.size / 2, 200 + c.size / 2) == kBlack) << "the picture was drawn";
            EXPECT_EQ(largest_difference(before, after), 0) << c.size;
            glDeleteTextures(1, &mipmapped);
            glDeleteTextures(1, &sized);
        }
    }
    common_effective_display_width = saved;
}

// ---- the part of a picture that shows ------------------------------------------------

// A 16x8 picture of two 8x8 cells, clear but for the texels given: each
// cell's part is its texels that are not wholly clear and those filtering
// reaches from it (across the picture's edges as wrapping reads them), a
// texel more all round, within the cell.
TEST_F(CommonTest, TextureInkIsTheCellsPartThatShows) {
    struct Texel {
        int x, y;
        unsigned char r, a;
    };
    struct Part {
        int x0, y0, x1, y1; // texels; x0 == x1: none
    };
    const struct {
        const char *name;
        std::vector<Texel> inked;
        Part first, second;
    } cases[] = {
        {"nothing inked", {}, {0, 0, 0, 0}, {8, 0, 8, 0}},
        {"a faint texel in the first", {{3, 4, 0, 1}}, {2, 3, 5, 6}, {8, 0, 8, 0}},
        {"colour with no alpha", {{4, 4, 10, 0}}, {3, 3, 6, 6}, {8, 0, 8, 0}},
        {"the first's last column, which the second reaches", {{7, 2, 0, 255}}, {6, 1, 8, 4}, {8, 1, 9, 4}},
        // Column 0 is what the second cell reaches past the picture's right
        // edge; its row 7 what both reach above row 0 and below row 7.
        {"the corner the picture's edges wrap to", {{0, 7, 0, 255}}, {0, 0, 2, 8}, {15, 0, 16, 8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> rgba(16 * 8 * 4, 0);
        for (const Texel &t : c.inked) {
            rgba[size_t(t.y * 16 + t.x) * 4] = t.r;
            rgba[size_t(t.y * 16 + t.x) * 4 + 3] = t.a;
        }
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        COMMON_bind_texture(0);
        COMMON_uv_box parts[2];
        ASSERT_TRUE(COMMON_texture_ink(tex, 2, 1, parts));
        const Part want[2] = {c.first, c.second};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "first cell" : "second cell");
            EXPECT_FLOAT_EQ(parts[i].u0 * 16, float(want[i].x0));
            EXPECT_FLOAT_EQ(parts[i].v0 * 8, float(want[i].y0));
            EXPECT_FLOAT_EQ(parts[i].u1 * 16, float(want[i].x1));
            EXPECT_FLOAT_EQ(parts[i].v1 * 8, float(want[i].y1));
        }
        glDeleteTextures(1, &tex);
    }
}

// A picture not measured is drawn in whole cells: one that does not divide
// into them (here the one-texel placeholder of a missing image), and one with
// mipmaps, whose smaller levels reach further than a texel round the part.
TEST_F(CommonTest, TextureInkOfAPictureNotMeasuredIsTheWholeCells) {
    GLuint placeholder = 0;
    capture_stderr([&] { placeholder = COMMON_load_texture("./no-such-picture.tga"); });
    const GLuint mipmapped = COMMON_load_texture("./gfx/font/gamefont.tga", COMMON_MIPMAPPED);
    for (GLuint tex : {placeholder, mipmapped}) {
        SCOPED_TRACE(tex == placeholder ? "the placeholder" : "mipmapped");
        COMMON_uv_box parts[4];
        EXPECT_FALSE(COMMON_texture_ink(tex, 2, 2, parts));
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(parts[i].u0, float(i % 2) / 2);
            EXPECT_FLOAT_EQ(parts[i].v0, float(i / 2) / 2);
            EXPECT_FLOAT_EQ(parts[i].u1, float(i % 2 + 1) / 2);
            EXPECT_FLOAT_EQ(parts[i].v1, float(i / 2 + 1) / 2);
        }
        glDeleteTextures(1, &tex);
    }
}
