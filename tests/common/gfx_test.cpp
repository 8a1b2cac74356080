// gfx_test.cpp -- the core's drawing on the real platform: texture handles and
// the placeholder, images loaded upright or refused safely, and sprites.
#include "platform.h"

#include "bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <filesystem>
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
