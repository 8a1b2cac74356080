// unlocks_test.cpp -- the unlock table and its three-byte save file: reading,
// repairing short or out-of-range files, and saving that never leaves a bad file.
#include "harness.h"

#include "unlocks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

// A scratch folder that is also the player's home directory.
class UnlocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::snprintf(saved_home_, sizeof saved_home_, "%s", common_user_home_path);
        std::snprintf(common_user_home_path, sizeof common_user_home_path, "%s", home_.path().c_str());
        std::memset(unlockables, 0, sizeof unlockables);
    }
    void TearDown() override {
        std::snprintf(common_user_home_path, sizeof common_user_home_path, "%s", saved_home_);
    }
    std::string save_file() const { return home_.path() + "/.pinecrest_unlocked"; }
    Bytes table() const { return Bytes(unlockables, unlockables + UNLOCKED_DIFFICULTIES); }
    void set_table(unsigned char easy, unsigned char medium, unsigned char hard) {
        unlockables[0] = easy;
        unlockables[1] = medium;
        unlockables[2] = hard;
    }
    // Files in the home folder other than the save file (left-over temporaries).
    int stray_files() const {
        int n = 0;
        for (const auto &entry : std::filesystem::directory_iterator(home_.path()))
            if (entry.path().filename() != ".pinecrest_unlocked")
                ++n;
        return n;
    }

    ScratchDir home_;
    char saved_home_[COMMON_PATH_MAX];
};

TEST_F(UnlocksTest, NoFileLeavesLevelOneEverywhereAndReportsReading) {
    const std::string err = capture_stderr([] { UNLOCKED_load(); });
    EXPECT_EQ(table(), (Bytes{1, 1, 1}));
    EXPECT_NE(err.find("\nsrc/unlocks.cpp, UNLOCKED_load(), line "), std::string::npos) << err;
    EXPECT_NE(err.find("encountered a problem reading savegame."), std::string::npos) << err;
    EXPECT_EQ(err.find("\033[31m"), std::string::npos) << "the reading problem is reported without colour";
}

TEST_F(UnlocksTest, NoFileKeepsLevelsAlreadyInMemory) {
    set_table(4, 0, 9);
    capture_stderr([] { UNLOCKED_load(); });
    EXPECT_EQ(table(), (Bytes{4, 1, 9}));
}

struct FileCase {
    const char *name;
    Bytes file;
    Bytes table;
};

class UnlocksFileTest : public UnlocksTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(UnlocksFileTest, LoadGivesLevelNumbersFromOneToEleven) {
    ASSERT_TRUE(write_file(save_file(), GetParam().file));
    std::string err = capture_stderr([] { UNLOCKED_load(); });
    EXPECT_EQ(table(), GetParam().table);
    EXPECT_EQ(err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnlocksFileTest,
    ::testing::Values(FileCase{"FiveOneThree", {5, 1, 3}, {5, 1, 3}},
                      FileCase{"AllTenWon", {11, 11, 11}, {11, 11, 11}},
                      FileCase{"EmptyFile", {}, {1, 1, 1}},
                      FileCase{"OneByte", {7}, {7, 1, 1}},
                      FileCase{"TwoBytes", {3, 6}, {3, 6, 1}},
                      FileCase{"ZeroLocksNothing", {0, 2, 0}, {1, 2, 1}},
                      FileCase{"AboveElevenBecomesEleven", {12, 200, 255}, {11, 11, 11}},
                      FileCase{"LongerFileReadsFirstThree", {2, 3, 4, 9, 9}, {2, 3, 4}}),
    [](const ::testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

TEST_F(UnlocksTest, SaveWritesExactlyTheThreeBytesOverALongerFile) {
    ASSERT_TRUE(write_file(save_file(), Bytes{9, 9, 9, 9, 9, 9, 9}));
    set_table(4, 2, 2);
    const std::string err = capture_stderr([] { UNLOCKED_save(); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file(save_file()), (Bytes{4, 2, 2}));
    EXPECT_EQ(stray_files(), 0);
}

TEST_F(UnlocksTest, SaveThenLoadGivesTheSameTable) {
    set_table(11, 5, 1);
    UNLOCKED_save();
    set_table(0, 0, 0);
    UNLOCKED_load();
    EXPECT_EQ(table(), (Bytes{11, 5, 1}));
}

TEST_F(UnlocksTest, UnwritableHomeIsReportedAndPlayGoesOn) {
    const std::string missing = home_.path() + "/no/such/folder";
    std::snprintf(common_user_home_path, sizeof common_user_home_path, "%s", missing.c_str());
    set_table(3, 2, 1);
    const std::string err = capture_stderr([] { UNLOCKED_save(); });
    EXPECT_NE(err.find("\nsrc/unlocks.cpp, UNLOCKED_save(), line "), std::string::npos) << err;
    EXPECT_NE(err.find("encountered a problem writing savegame."), std::string::npos) << err;
    EXPECT_EQ(table(), (Bytes{3, 2, 1}));
}

TEST_F(UnlocksTest, SaveFileInTheWayOfTheRenameIsReportedAndNothingIsLeftBehind) {
    std::filesystem::create_directory(save_file()); // a folder where the file should be
    set_table(3, 2, 1);
    const std::string err = capture_stderr([] { UNLOCKED_save(); });
    EXPECT_NE(err.find("encountered a problem writing savegame."), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::is_directory(save_file()));
    EXPECT_EQ(stray_files(), 0);
}

TEST_F(UnlocksTest, FullDiskKeepsTheOldFile) {
    ASSERT_TRUE(write_file(save_file(), Bytes{6, 5, 4}));
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No byte may be written to a file: every write fails as on a full disk.
        dup2(report[1], STDERR_FILENO);
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
        unlockables[0] = 10;
        unlockables[1] = 10;
        unlockables[2] = 10;
        UNLOCKED_save();
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    std::string err;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, size_t(n));
    close(report[0]);
    EXPECT_NE(err.find("encountered a problem writing savegame."), std::string::npos) << err;
    EXPECT_EQ(read_file(save_file()), (Bytes{6, 5, 4}));
    EXPECT_EQ(stray_files(), 0);
}

// A save killed at any moment leaves either the old or the new three bytes.
TEST_F(UnlocksTest, KilledWhileSavingNeverLeavesABadFile) {
    const Bytes first{1, 2, 3}, second{7, 8, 9};
    set_table(1, 2, 3);
    UNLOCKED_save();
    int bad = 0, reads = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned i = 0;; ++i) {
                const Bytes &b = (i % 2) ? second : first;
                unlockables[0] = b[0];
                unlockables[1] = b[1];
                unlockables[2] = b[2];
                UNLOCKED_save();
            }
        }
        // Read while the child saves, then kill it at a varying moment.
        const timespec pause = {0, 200000L + 150000L * (round % 7)};
        for (int i = 0; i < 5; ++i) {
            const Bytes now = read_file(save_file());
            ++reads;
            if (now != first && now != second)
                ++bad;
            nanosleep(&pause, nullptr);
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const Bytes after = read_file(save_file());
        ++reads;
        if (after != first && after != second)
            ++bad;
    }
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    capture_stderr([] { UNLOCKED_load(); });
    EXPECT_TRUE(table() == first || table() == second);
}

} // namespace
