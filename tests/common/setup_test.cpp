// setup_test.cpp -- the platform's folders and the mouse: where the data tree
// is found, and mouse x in logical units.
#include "platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// ---- where the data tree is found -------------------------------------------------

struct DataDirCase {
    const char *what;
    std::vector<std::string> beside_exe, installed; // data folders present
    bool install_dir_given;
    bool expect_installed;
};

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
        EXPECT_EQ(int(mouse_x), c.logical_x) << "aspect " << c.aspect << ", x " << c.display_x;
        EXPECT_EQ(int(mouse_y), y_before);
    }
    common_aspect_ratio = saved;
}

