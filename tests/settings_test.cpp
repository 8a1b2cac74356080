// settings_test.cpp -- the settings file under the XDG config folder: where it
// is, what it reads, bad and missing files, and the M key that mutes.
#include "harness.h"

#include "settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
        {nullptr, 0, "no settings file yet"},        {"muted=yes\n", -1, ""},
        {"# Pinecrest settings\nmuted=no\n", 0, ""}, {"other=1\nmuted=yes", -1, ""},
        {"muted=maybe\n", 0, "bad value on line 1"},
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

} // namespace
