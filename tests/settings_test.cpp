// settings_test.cpp -- the settings file under the XDG config folder: where it
// is, what it reads, bad and missing files, and the M key that mutes.
#include "harness.h"

#include "besttimes.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SettingsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { harness_start_headless(); }
    void SetUp() override { key[KEY_M] = 0; }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        key[KEY_M] = 0;
        COMMON_set_muted(0);
    }
    std::string file() const { return dir_.path() + "/.config/pinecrest/settings"; }
    ScratchHome dir_;
};

TEST_F(SettingsTest, FolderFollowsXdgConfigHomeWhenItIsAnAbsolutePath) {
    const struct {
        const char *xdg; // nullptr: unset
        std::string folder;
    } cases[] = {
        {nullptr, dir_.path() + "/.config/pinecrest"},
        {"/tmp/somewhere", "/tmp/somewhere/pinecrest"},
        {"relative/path", dir_.path() + "/.config/pinecrest"},
        {"", dir_.path() + "/.config/pinecrest"},
    };
    for (const auto &c : cases) {
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        char folder[COMMON_PATH_MAX];
        ASSERT_TRUE(SETTINGS_folder(folder, sizeof folder));
        EXPECT_EQ(std::string(folder), c.folder) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST_F(SettingsTest, FileContentGivesTheSoundSettingOrAReport) {
    ASSERT_TRUE(SETTINGS_make_folder());
    const struct {
        const char *content; // nullptr: no file
        int muted;
        const char *report; // "" when nothing red may be said
    } cases[] = {
        {nullptr, 0, "no settings file yet"},
        {"muted=yes\n", -1, ""},
        {"# Pinecrest settings\nmuted=no\n", 0, ""},
        {"other=1\nmuted=yes", -1, ""},
        {"muted=maybe\n", 0, "bad value on line 1"},
        // Hand-edited: CRLF line ends, blanks around the words, any case.
        {"# Pinecrest settings\r\nmuted=yes\r\n", -1, ""},
        {"  muted = YES \t\n", -1, ""},
        {"Muted=No\r\n", 0, ""},
    };
    for (const auto &c : cases) {
        std::remove(file().c_str());
        if (c.content) {
            ASSERT_TRUE(write_file(file(), std::string(c.content)));
        }
        const std::string err = capture_stderr([] { SETTINGS_load(); });
        EXPECT_EQ(settings_muted, c.muted) << (c.content ? c.content : "(none)");
        EXPECT_EQ(common_sound_muted, c.muted);
        if (*c.report) {
            EXPECT_NE(err.find(c.report), std::string::npos) << err;
        }
    }
}

TEST_F(SettingsTest, MKeyTogglesOncePerPressShowsTheNoteAndKeepsTheSetting) {
    SETTINGS_load();
    ASSERT_EQ(settings_muted, 0);
    key[KEY_M] = 1;
    for (int i = 0; i < 10; ++i)
        SETTINGS_tick();
    EXPECT_EQ(settings_muted, -1) << "a held key toggles once";
    EXPECT_EQ(common_sound_muted, -1);
    EXPECT_GT(settings_notice_timer, 0);
    const std::vector<unsigned char> bytes = read_file(file());
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("muted=yes\n"), std::string::npos);
    key[KEY_M] = 0;
    for (int i = 0; i < SETTINGS_NOTICE_TICKS; ++i)
        SETTINGS_tick();
    EXPECT_EQ(settings_notice_timer, 0);
    settings_muted = 0;
    SETTINGS_load();
    EXPECT_EQ(settings_muted, -1) << "read back on the next run";
    key[KEY_M] = 1;
    SETTINGS_tick();
    EXPECT_EQ(settings_muted, 0);
    EXPECT_EQ(common_sound_muted, 0);
}

std::string text_of(const std::string &path) {
    const std::vector<unsigned char> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

// A settings file edited by hand keeps its other lines when M saves the sound
// setting: only the muted line changes.
TEST_F(SettingsTest, SaveKeepsThePlayersOtherLines) {
    ASSERT_TRUE(SETTINGS_make_folder());
    const struct {
        const char *before, *after;
    } cases[] = {
        {"", "# Pinecrest settings\nmuted=yes\n"},
        {"# Pinecrest settings\nmuted=no\n", "# Pinecrest settings\nmuted=yes\n"},
        {"# mine\r\nvolume=7\r\nmuted = no\r\n# end", "# Pinecrest settings\n# mine\r\nvolume=7\r\nmuted=yes\n# end\n"},
        {"muted=no\nmuted=no\nother=1\n", "# Pinecrest settings\nmuted=yes\nother=1\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        ASSERT_TRUE(write_file(file(), std::string(c.before)));
        settings_muted = -1;
        const std::string err = capture_stderr([] { SETTINGS_save(); });
        EXPECT_EQ(err, "");
        EXPECT_EQ(text_of(file()), c.after);
    }
}

// Temporaries of killed settings saves (the game's marker in the name, the
// file's header inside) are removed at the next start; a player's own files
// beside the settings stay.
TEST_F(SettingsTest, LeftoversOfKilledSavesAreClearedAndPlayersFilesKept) {
    ASSERT_TRUE(SETTINGS_make_folder());
    const std::string temp = file() + COMMON_TEMP_MARKER;
    const std::vector<std::string> ours = {temp + "Ab12Cd", temp + "xyz789", temp + "000000"};
    ASSERT_TRUE(write_file(ours[0], std::string("# Pinecrest settings\nmuted=yes\n")));
    ASSERT_TRUE(write_file(ours[1], std::string("# Pinecrest")));
    ASSERT_TRUE(write_file(ours[2], std::string()));
    const std::vector<std::string> players = {file() + ".backup", file() + ".bak001", temp + "notes1"};
    for (const std::string &p : players)
        ASSERT_TRUE(write_file(p, std::string("volume=11\n")));
    capture_stderr([] { SETTINGS_load(); });
    for (const std::string &p : ours)
        EXPECT_FALSE(std::filesystem::exists(p)) << p;
    for (const std::string &p : players)
        EXPECT_EQ(text_of(p), "volume=11\n") << p;
}

// Started as root with a player's HOME (sudo keeping HOME), the game makes
// ~/.config, ~/.config/pinecrest and its files; all of them belong to the
// player, who can then save settings, and make folders in ~/.config, again.
TEST_F(SettingsTest, RootWithAPlayersHomeLeavesWhatItMakesToThePlayer) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, as the test command runs";
    const uid_t player = 65534; // an ordinary user ("nobody")
    ASSERT_EQ(chown(dir_.path().c_str(), player, player), 0);
    chmod(dir_.path().c_str(), 0755);
    settings_muted = 0;
    capture_stderr([] { BESTTIME_load(); }); // no times yet
    SETTINGS_toggle_mute();                  // as root: muted=yes
    ASSERT_TRUE(BESTTIME_record(0, 1, 123));
    const std::string config = dir_.path() + "/.config";
    for (const std::string &p : {config, config + "/pinecrest", file(), config + "/pinecrest/best-times"}) {
        struct stat st;
        ASSERT_EQ(stat(p.c_str(), &st), 0) << p;
        EXPECT_EQ(st.st_uid, player) << p << " belongs to root";
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(player) != 0 || setuid(player) != 0)
            _exit(2);
        const std::string err = capture_stderr([] { SETTINGS_toggle_mute(); });
        const bool folder_ok = mkdir((dir_.path() + "/.config/other-program").c_str(), 0755) == 0;
        _exit(err.empty() && folder_ok && text_of(file()).find("muted=no\n") != std::string::npos ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the player could not save after root";
}

} // namespace
