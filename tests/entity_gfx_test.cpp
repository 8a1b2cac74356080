// entity_gfx_test.cpp -- loading and unloading entity graphics sets from frame
// folders made in a scratch directory.
#include "harness.h"

#include "entity_gfx.h"

#include <GL/gl.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Tests here write small TGA frames into pose folders under the relative path "set", load them
// with ENTGFX_load into the fixture's set_, then check the counts and GL texture names by pose and
// slot. Since the paths are relative, a ScratchDir is made before write_frames is called. The enum
// values index both frame_counts and frames.
enum { IDLE = 0, LEFT = 1, LOSE = 6 };

// Writes "set/<pose>/NN.tga" for each frame number given.
void write_frames(const char *pose, const std::vector<int> &frames) {
    const std::string dir = std::string("set/") + pose;
    std::filesystem::create_directories(dir);
    BITMAP *bmp = create_bitmap_ex(24, 8, 8);
    clear_to_color(bmp, makecol24(200, 120, 255));
    for (int n : frames) {
        char path[256];
        // The number is padded to two digits, so frame 3 of "left" becomes set/left/03.tga.
        std::snprintf(path, sizeof path, "%s/%02d.tga", dir.c_str(), n);
        save_bitmap(path, bmp, nullptr);
    }
    destroy_bitmap(bmp);
}

} // namespace

class EntityGfxTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { harness_start(); }
    // ENTGFX_load releases textures a set already holds, so the set must start zeroed or leftover
    // bytes would pass for texture names.
    void SetUp() override { std::memset(&set_, 0, sizeof set_); }
    // This also runs after the test that has already unloaded the set, so unloading an emptied set
    // must do no harm.
    void TearDown() override { ENTGFX_unload(&set_); }
    entgfx_set set_;
};

TEST_F(EntityGfxTest, CountsTheFramesFoundForEachPose) {
    ScratchDir dir;
    write_frames("idle", {0, 1, 2, 3});
    write_frames("lose", {0});
    const std::string err = capture_stderr([&] { ENTGFX_load("set", &set_); });
    EXPECT_EQ(set_.frame_counts[IDLE], 4);
    EXPECT_EQ(set_.frame_counts[LOSE], 1);
    for (int pose = 1; pose < 6; ++pose)
        EXPECT_EQ(set_.frame_counts[pose], 0) << entgfx_pathnames[pose];
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_TRUE(glIsTexture(set_.frames[IDLE][frame])) << frame;
    EXPECT_EQ(set_.frames[IDLE][4], 0u);
    EXPECT_EQ(err, "") << "missing frames are skipped quietly";
}

TEST_F(EntityGfxTest, GapInTheNumberingIsSkippedAndLaterFramesStillLoad) {
    ScratchDir dir;
    write_frames("left", {0, 1, 3});
    ENTGFX_load("set", &set_);
    // The count is the number of files loaded, not the last slot plus one: frames 0, 1 and 3 give
    // 3 although slot 3 is in use.
    EXPECT_EQ(set_.frame_counts[LEFT], 3);
    EXPECT_EQ(set_.frames[LEFT][2], 0u) << "slot 2 unfilled";
    EXPECT_NE(set_.frames[LEFT][3], 0u) << "slot 3 filled";
}

TEST_F(EntityGfxTest, PoseFoldersAreNamedInPoseOrder) {
    // The names are spelled out because the second half writes its folders from entgfx_pathnames
    // itself and could not notice a changed name.
    const char *expected[] = {"idle", "left", "right", "up", "down", "win", "lose"};
    for (int pose = 0; pose < ENTGFX_POSES; ++pose)
        EXPECT_STREQ(entgfx_pathnames[pose], expected[pose]);
    ScratchDir dir;
    for (int pose = 0; pose < ENTGFX_POSES; ++pose) {
        std::vector<int> frames;
        // Pose n gets n + 1 frames, from 1 for idle to 7 for lose, so two swapped poses would show
        // in the counts.
        for (int n = 0; n <= pose; ++n)
            frames.push_back(n);
        write_frames(entgfx_pathnames[pose], frames);
    }
    ENTGFX_load("set", &set_);
    for (int pose = 0; pose < ENTGFX_POSES; ++pose)
        EXPECT_EQ(set_.frame_counts[pose], pose + 1) << entgfx_pathnames[pose];
}

TEST_F(EntityGfxTest, SixteenFramesAtMost) {
    ScratchDir dir;
    std::vector<int> frames;
    for (int n = 0; n < 20; ++n)
        frames.push_back(n);
    write_frames("idle", frames);
    ENTGFX_load("set", &set_);
    EXPECT_EQ(set_.frame_counts[IDLE], ENTGFX_FRAMES);
}

TEST_F(EntityGfxTest, UnloadDeletesTheTexturesAndClearsTheCounts) {
    ScratchDir dir;
    write_frames("idle", {0, 1});
    ENTGFX_load("set", &set_);
    // The name is copied first because unloading zeroes the slot, and glIsTexture(0) is false even
    // if the texture had leaked.
    const GLuint first = set_.frames[IDLE][0];
    ASSERT_TRUE(glIsTexture(first));
    ENTGFX_unload(&set_);
    EXPECT_FALSE(glIsTexture(first));
    for (int pose = 0; pose < ENTGFX_POSES; ++pose) {
        EXPECT_EQ(set_.frame_counts[pose], 0);
        for (GLuint texture : set_.frames[pose])
            EXPECT_EQ(texture, 0u) << "no deleted name is left behind";
    }
}

TEST_F(EntityGfxTest, LoadingALoadedSetReplacesItInsteadOfCountingTwice) {
    ScratchDir dir;
    write_frames("idle", {0, 1, 2});
    ENTGFX_load("set", &set_);
    const GLuint old_frame = set_.frames[IDLE][0];
    ENTGFX_load("set", &set_);
    // Adding to the old count would give 6 here.
    EXPECT_EQ(set_.frame_counts[IDLE], 3);
    EXPECT_FALSE(glIsTexture(old_frame)) << "the first load's textures were released";
    EXPECT_TRUE(glIsTexture(set_.frames[IDLE][0]));
}

TEST_F(EntityGfxTest, MissingDirectoryLoadsNothing) {
    ScratchDir dir;
    ENTGFX_load("no-such-set", &set_);
    for (int pose = 0; pose < ENTGFX_POSES; ++pose)
        EXPECT_EQ(set_.frame_counts[pose], 0);
}
