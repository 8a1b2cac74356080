// setup_test.cpp -- the platform's folders, Allegro's configuration file and the mouse: where the data tree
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
    // False puts a null pointer in the second place of the search list, and the search must get
    // past it.
    bool install_dir_given;
    bool expect_installed;
};

// Either folder counts as a data tree as soon as one of the data folders is in it, and the
// executable's folder wins. With only lvl/ beside the executable and gfx/ installed, the answer is
// still the executable's folder. With nothing in either place the answer falls back to that folder
// too, so the result is never null here.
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
        // Both folders hang under one root, so that "/../share" from exe_dir reaches the install
        // folder. A root per case keeps the folders of one case out of the next.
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
        // The path is compared as text, so the search must hand back the spelling it was given,
        // with "/games/../share" still in it, and not a resolved path.
        EXPECT_EQ(std::string(found), c.expect_installed ? relative : exe_dir) << c.what;
        EXPECT_EQ(COMMON_has_data_tree(exe_dir.c_str()) != 0, !c.beside_exe.empty()) << c.what;
    }
}

// ---- Allegro's configuration file -----------------------------------------------

struct AllegroConfigCase {
    const char *what;
    std::string content;
    bool usable;
    // Only looked for as a substring when usable is false; the usable rows leave it empty.
    const char *reason; // a part of the reason given when it is not usable
};

TEST_F(CommonTest, AllegroConfigIsReadOnlyWhenItIsSmallUtf8Text) {
    // 0xFD led a six-byte sequence in the first form of UTF-8; today's UTF-8 stops at four bytes,
    // so the byte is refused wherever it stands.
    const std::string hang_tail("\xfd\x95\xa0\xa3\x8c\xb9", 6); // hangs Allegro's reader
    // The offset in a reason is that of the first byte that cannot stand where it is. "[system]\n"
    // is 9 bytes long, so the 0xFD after it is at offset 9. In "\xe0\x80\xaf" the lead byte is
    // allowed but must be followed by 0xA0 to 0xBF, so offset 1 is blamed. The row with a NUL
    // passes its length, 10, because a string built from the bare literal would end before the
    // NUL.
    const AllegroConfigCase cases[] = {
        {"empty", "", true, ""},
        {"a joystick section", "[joystick]\njoytype = 0\n", true, ""},
        {"CRLF and tabs", "[system]\r\n\tkeyboard = fr\r\n", true, ""},
        {"UTF-8 comments", "# caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\n", true, ""},
        {"the longest allowed", std::string(COMMON_ALLEGRO_CONFIG_MAX, '#'), true, ""},
        {"one byte too long", std::string(COMMON_ALLEGRO_CONFIG_MAX + 1, '#'), false, "more than the 1048576"},
        {"a six-byte sequence at the end", "[system]\n" + hang_tail, false, "byte 0xFD at offset 9"},
        {"a NUL", std::string("[system]\0\n", 10), false, "byte 0x00 at offset 8"},
        {"a lone continuation byte", "a\x80", false, "byte 0x80 at offset 1"},
        {"an overlong slash", "\xc0\xaf", false, "byte 0xC0 at offset 0"},
        {"an overlong three-byte form", "\xe0\x80\xaf", false, "byte 0x80 at offset 1"},
        {"a surrogate", "\xed\xa0\x80", false, "byte 0xA0 at offset 1"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false, "byte 0x90 at offset 1"},
        {"cut inside a character", "ok \xe2\x82", false, "ends inside a character"},
        {"an escape character", "\x1b[31m", false, "byte 0x1B at offset 0"},
    };
    ScratchDir scratch;
    int n = 0;
    for (const AllegroConfigCase &c : cases) {
        const std::string path = scratch.path() + "/config" + std::to_string(n++);
        ASSERT_TRUE(write_file(path, c.content)) << c.what;
        // The starting text shows that success really empties the buffer: a check that left it
        // alone would fail the comparison with "".
        char why[160] = "unchanged";
        EXPECT_EQ(COMMON_check_allegro_config(path.c_str(), why, sizeof why), c.usable ? 0 : -1) << c.what;
        if (c.usable)
            EXPECT_STREQ(why, "") << c.what;
        else
            EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    char why[160];
    // A folder can be found but is no regular file, so it gets a reason of its own, apart from
    // that of a path that does not exist.
    EXPECT_EQ(COMMON_check_allegro_config(scratch.path().c_str(), why, sizeof why), -1);
    EXPECT_STREQ(why, "it is not a regular file");
    EXPECT_EQ(COMMON_check_allegro_config((scratch.path() + "/none").c_str(), why, sizeof why), -1);
    EXPECT_STREQ(why, "it cannot be read (No such file or directory)");
}

// A damaged file is skipped with one report and Allegro reads the next one in
// its own order; a sound first file is left to Allegro.
TEST_F(CommonTest, DamagedAllegroConfigIsSkippedForTheNextOne) {
    ScratchDir scratch;
    const std::string exe_dir = scratch.path() + "/games", allegro_dir = scratch.path() + "/allegro",
                      home = scratch.path() + "/home";
    for (const std::string &dir : {exe_dir, allegro_dir, home})
        std::filesystem::create_directories(dir);
    // The value is copied at once, because the pointer from getenv may no longer be good after
    // setenv changes the same variable.
    const char *old_home = std::getenv("HOME");
    const std::string saved_home = old_home ? old_home : "";
    setenv("HOME", home.c_str(), 1);
    setenv("ALLEGRO", allegro_dir.c_str(), 1);
    // The files share one section and key but differ in the value, so reading "from" back tells
    // which file Allegro took.
    ASSERT_TRUE(write_file(home + "/.allegrorc", std::string("[pinecrest_test]\nfrom = home\n")));
    ASSERT_TRUE(write_file(allegro_dir + "/allegro.cfg", std::string("[pinecrest_test]\nfrom = allegro\n")));

    // There is no allegro.cfg in exe_dir yet; a file that is absent does not count as skipped.
    EXPECT_EQ(COMMON_choose_allegro_config(exe_dir.c_str()), 0) << "nothing damaged: nothing skipped";

    // "[pinecrest_test]" and its newline take 17 bytes, so the first bad byte is at offset 17, as
    // the report below must say.
    ASSERT_TRUE(write_file(exe_dir + "/allegro.cfg", std::string("[pinecrest_test]\n\xfd\x95\xa0\xa3\x8c\xb9")));
    testing::internal::CaptureStderr();
    EXPECT_EQ(COMMON_choose_allegro_config(exe_dir.c_str()), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Allegro's configuration file " + exe_dir +
                       "/allegro.cfg is skipped: it is not text: "
                       "byte 0xFD at offset 17; the game starts without it."),
              std::string::npos)
        << err;
    EXPECT_STREQ(get_config_string("pinecrest_test", "from", "none"), "allegro") << "the next file is read";

    // Now the first two files are both damaged. The count rises to 2 and the search ends at
    // .allegrorc in the home folder, which gives the whole order: exe_dir, ALLEGRO, HOME.
    ASSERT_TRUE(write_file(allegro_dir + "/allegro.cfg", std::string(4, '\0')));
    testing::internal::CaptureStderr();
    EXPECT_EQ(COMMON_choose_allegro_config(exe_dir.c_str()), 2);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(get_config_string("pinecrest_test", "from", "none"), "home");

    setenv("HOME", saved_home.c_str(), 1);
    unsetenv("ALLEGRO");
    // An empty configuration replaces the scratch one, so later tests do not see its values.
    set_config_file("/dev/null");
}

// ---- the mouse --------------------------------------------------------------------

struct MouseCase {
    float aspect;
    // The expected values fit display_x * aspect * 600 / 800 with the fraction dropped: 799 * 1.6
    // * 0.75 is 958.8 and gives 958. At 4:3 the factor is 1 and x stays as it is.
    int display_x, logical_x;
};

TEST_F(CommonTest, MouseXIsRescaledIntoTheLogicalScreen) {
    const MouseCase cases[] = {
        {1.3333334f, 0, 0},         {1.3333334f, 400, 400}, {1.3333334f, 799, 799}, {1920.0f / 1080, 799, 1065},
        {1920.0f / 1080, 400, 533}, {1920.0f / 1080, 0, 0}, {1.6f, 799, 958},
    };
    // The aspect ratio is a global that other tests draw with, so it is put back after the loop.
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
