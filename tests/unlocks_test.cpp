// unlocks_test.cpp -- the unlock table and its three-byte save file: reading,
// repairing short or out-of-range files, files that are not what they should
// be, links, saving that merges and never leaves a bad file, and kills.
#include "harness.h"

#include "unlocks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

const uid_t kPlayerId = 65534; // an ordinary user ("nobody") when the tests run as root

Bytes table() { return Bytes(unlockables, unlockables + COMMON_DIFFICULTIES); }

void set_table(const Bytes &b) {
    for (int i = 0; i < COMMON_DIFFICULTIES; ++i)
        unlockables[i] = b[size_t(i)];
}

// What a child process left: its standard error, its table and its exit status.
struct ChildRun {
    std::string err;
    Bytes table;
    bool exited = false;
};

std::string drain(int fd) {
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, size_t(n));
    close(fd);
    return out;
}

// Runs fn in a child process, as an ordinary player when as_player is set and
// the tests run as root (root reads and writes whatever the modes say).
ChildRun run_in_child(const std::function<void()> &fn, bool as_player = false) {
    int err_pipe[2], table_pipe[2];
    ChildRun run;
    if (pipe(err_pipe) != 0 || pipe(table_pipe) != 0)
        return run;
    const pid_t child = fork();
    if (child == 0) {
        dup2(err_pipe[1], STDERR_FILENO);
        if (as_player && geteuid() == 0 && (setgid(kPlayerId) != 0 || setuid(kPlayerId) != 0))
            _exit(2);
        fn();
        if (write(table_pipe[1], unlockables, COMMON_DIFFICULTIES) != COMMON_DIFFICULTIES)
            _exit(3);
        _exit(0);
    }
    close(err_pipe[1]);
    close(table_pipe[1]);
    const std::string t = drain(table_pipe[0]);
    run.err = drain(err_pipe[0]);
    run.table = Bytes(t.begin(), t.end());
    int status = 0;
    waitpid(child, &status, 0);
    run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// A scratch folder that is also the player's home directory.
class UnlocksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::snprintf(saved_home_, sizeof saved_home_, "%s", common_user_home_path);
        set_home(home_.path());
        std::memset(unlockables, 0, sizeof unlockables);
        chmod(home_.path().c_str(), 0755); // an ordinary player may enter it
    }
    void TearDown() override { std::snprintf(common_user_home_path, sizeof common_user_home_path, "%s", saved_home_); }
    static void set_home(const std::string &home) {
        std::snprintf(common_user_home_path, sizeof common_user_home_path, "%s", home.c_str());
    }
    std::string save_file() const { return home_.path() + "/.pinecrest_unlocked"; }
    // Files in the home folder other than the save file (left-over temporaries).
    int stray_files() const {
        int n = 0;
        for (const auto &entry : fs::directory_iterator(home_.path()))
            if (entry.path().filename() != ".pinecrest_unlocked" && entry.path().filename() != "elsewhere")
                ++n;
        return n;
    }

    ScratchDir home_;
    char saved_home_[COMMON_PATH_MAX];
};

TEST_F(UnlocksTest, NoFileKeepsLevelsAlreadyInMemory) {
    set_table({4, 0, 9});
    capture_stderr([] { UNLOCKED_load(); });
    EXPECT_EQ(table(), (Bytes{4, 1, 9}));
}

TEST_F(UnlocksTest, SaveThenLoadGivesTheSameTable) {
    set_table({11, 5, 1});
    UNLOCKED_save();
    set_table({0, 0, 0});
    UNLOCKED_load();
    EXPECT_EQ(table(), (Bytes{11, 5, 1}));
}

// ---- what is found where the save file should be --------------------------------

enum Kind { PLAIN, NOTHING, FOLDER, FIFO, DANGLING_LINK, LINK_TO_FILE, UNREADABLE };

struct FileCase {
    const char *name;
    Kind kind;
    Bytes file;         // the content (of the link's target for LINK_TO_FILE)
    Bytes loaded;       // the table after the load
    const char *report; // the reason named in the reading report, or null for none
    Bytes after_win;    // the file after a save of 2 1 1; empty: left exactly as it was
};

// The save file (or what stands in its place) in a comparable form.
std::string snapshot(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "absent";
    const Bytes b = S_ISREG(st.st_mode) ? read_file(path) : Bytes{};
    return std::to_string(st.st_mode) + ":" + std::string(b.begin(), b.end());
}

class UnlocksFileTest : public UnlocksTest, public ::testing::WithParamInterface<FileCase> {
  protected:
    void make(const FileCase &c) {
        const std::string path = save_file(), elsewhere = home_.path() + "/elsewhere";
        switch (c.kind) {
        case PLAIN:
            ASSERT_TRUE(write_file(path, c.file));
            break;
        case NOTHING:
            break;
        case FOLDER:
            fs::create_directory(path);
            break;
        case FIFO:
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            break;
        case DANGLING_LINK:
            fs::create_directory(elsewhere);
            fs::create_symlink("elsewhere/kept", path);
            break;
        case LINK_TO_FILE:
            fs::create_directory(elsewhere);
            ASSERT_TRUE(write_file(elsewhere + "/kept", c.file));
            chmod((elsewhere + "/kept").c_str(), 0640);
            fs::create_symlink(elsewhere + "/kept", path);
            break;
        case UNREADABLE:
            ASSERT_TRUE(write_file(path, c.file));
            chmod(path.c_str(), 0);
            break;
        }
    }
};

TEST_P(UnlocksFileTest, LoadFallsBackAndOnlyAWinChangesTheFile) {
    const FileCase &c = GetParam();
    make(c);
    const std::string path = save_file(), before = snapshot(path);
    const bool player = c.kind == UNREADABLE;
    const ChildRun load = run_in_child([] { UNLOCKED_load(); }, player);
    ASSERT_TRUE(load.exited) << load.err;
    EXPECT_EQ(load.table, c.loaded);
    if (c.report) {
        EXPECT_NE(load.err.find("\nsrc/unlocks.cpp, UNLOCKED_load(), line "), std::string::npos) << load.err;
        EXPECT_NE(load.err.find("encountered a problem reading savegame. " + path + ": " + c.report), std::string::npos)
            << load.err;
        EXPECT_EQ(load.err.find("\033[31m"), std::string::npos) << "reported without colour";
    } else {
        EXPECT_EQ(load.err, "");
    }
    EXPECT_EQ(snapshot(path), before) << "reading never changes the file";

    // A copy of the game that has just won level 1 at Easy saves.
    const ChildRun win = run_in_child(
        [] {
            UNLOCKED_load();
            unlockables[0] = unlockables[0] > 2 ? unlockables[0] : 2;
            UNLOCKED_save();
        },
        player);
    ASSERT_TRUE(win.exited) << win.err;
    if (c.after_win.empty()) {
        EXPECT_EQ(snapshot(path), before) << "a file that could not be read is left alone";
        EXPECT_NE(win.err.find("encountered a problem writing savegame. " + path + ": " + c.report), std::string::npos)
            << win.err;
    } else {
        EXPECT_EQ(read_file(path), c.after_win);
        EXPECT_EQ(win.err.find("writing"), std::string::npos) << win.err;
    }
    if (c.kind == DANGLING_LINK || c.kind == LINK_TO_FILE) {
        EXPECT_TRUE(fs::is_symlink(path)) << "the link is kept; its target is written";
        EXPECT_EQ(read_file(home_.path() + "/elsewhere/kept"), c.after_win);
    }
    if (c.kind == LINK_TO_FILE) {
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << "the file keeps its mode";
    }
    EXPECT_EQ(stray_files(), 0);
}

const Bytes k4096(4096, 5);

INSTANTIATE_TEST_SUITE_P(
    Files, UnlocksFileTest,
    ::testing::Values(FileCase{"Missing", NOTHING, {}, {1, 1, 1}, "No such file or directory", {2, 1, 1}},
                      FileCase{"FiveOneThree", PLAIN, {5, 1, 3}, {5, 1, 3}, nullptr, {5, 1, 3}},
                      FileCase{"AllTenWon", PLAIN, {11, 11, 11}, {11, 11, 11}, nullptr, {11, 11, 11}},
                      FileCase{"Empty", PLAIN, {}, {1, 1, 1}, nullptr, {2, 1, 1}},
                      FileCase{"OneByte", PLAIN, {7}, {7, 1, 1}, nullptr, {7, 1, 1}},
                      FileCase{"TwoBytes", PLAIN, {3, 6}, {3, 6, 1}, nullptr, {3, 6, 1}},
                      FileCase{"FourBytes", PLAIN, {2, 3, 4, 9}, {2, 3, 4}, nullptr, {2, 3, 4}},
                      FileCase{"Bytes4096", PLAIN, k4096, {5, 5, 5}, nullptr, {5, 5, 5}},
                      FileCase{"Zeros", PLAIN, {0, 0, 0}, {1, 1, 1}, nullptr, {2, 1, 1}},
                      FileCase{"Twelves", PLAIN, {12, 12, 12}, {11, 11, 11}, nullptr, {11, 11, 11}},
                      FileCase{"Bytes255", PLAIN, {255, 255, 255}, {11, 11, 11}, nullptr, {11, 11, 11}},
                      FileCase{"Folder", FOLDER, {}, {1, 1, 1}, "Is a directory", {}},
                      FileCase{"Fifo", FIFO, {}, {1, 1, 1}, "not a regular file", {}},
                      FileCase{"DanglingLink", DANGLING_LINK, {}, {1, 1, 1}, "No such file or directory", {2, 1, 1}},
                      FileCase{"LinkToFile", LINK_TO_FILE, {4, 1, 2}, {4, 1, 2}, nullptr, {4, 1, 2}},
                      FileCase{"Unreadable", UNREADABLE, {5, 5, 5}, {1, 1, 1}, "Permission denied", {}}),
    CaseName());

// ---- the home directory ------------------------------------------------------------

enum HomeKind { HOME_EMPTY, HOME_MISSING, HOME_READ_ONLY };

struct HomeCase {
    const char *name;
    HomeKind kind;
    const char *read_reason, *write_reason;
};

class UnlocksHomeTest : public UnlocksTest, public ::testing::WithParamInterface<HomeCase> {};

// No usable home (HOME unset with no home in the password database, or a name
// too long to hold: the game's setup then leaves the home empty), one that is
// not there, one that cannot be written: reported, played on with level 1, and
// nothing written anywhere.
TEST_P(UnlocksHomeTest, SaveIsReportedAndPlayGoesOn) {
    const HomeCase &c = GetParam();
    std::string home = c.kind == HOME_EMPTY ? "" : home_.path() + "/home";
    if (c.kind == HOME_READ_ONLY) {
        fs::create_directory(home);
        chmod(home.c_str(), 0555);
    }
    set_home(home);
    const ChildRun run = run_in_child(
        [] {
            UNLOCKED_load();
            unlockables[1] = 3;
            UNLOCKED_save();
        },
        c.kind == HOME_READ_ONLY);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.table, (Bytes{1, 3, 1})) << "the won level stays open for this run";
    const std::string where = c.kind == HOME_EMPTY ? "" : home + "/.pinecrest_unlocked: ";
    EXPECT_NE(run.err.find("encountered a problem reading savegame. " + where + c.read_reason), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("encountered a problem writing savegame. " + where + c.write_reason), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists("/.pinecrest_unlocked")) << "never written at the root for want of a home";
    if (c.kind == HOME_READ_ONLY) {
        EXPECT_TRUE(fs::is_empty(home));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Homes, UnlocksHomeTest,
    ::testing::Values(HomeCase{"NoneOrTooLong", HOME_EMPTY, "no usable home directory (HOME)",
                               "no usable home directory (HOME)"},
                      HomeCase{"Missing", HOME_MISSING, "No such file or directory", "No such file or directory"},
                      HomeCase{"ReadOnly", HOME_READ_ONLY, "No such file or directory", "Permission denied"}),
    CaseName());

// Where the save goes for each HOME the game may be started with, as an
// ordinary player (whose home in the password database is not root's): unset
// or empty falls back on the password database, never on the root folder.
TEST_F(UnlocksTest, HomeComesFromTheEnvironmentOrThePasswordDatabase) {
    struct Case {
        const char *name;
        bool set;
        std::string value, expected_report;
    };
    const std::string long_name(COMMON_PATH_MAX, 'h');
    for (const Case &c :
         {Case{"unset", false, "", ""}, Case{"empty", true, "", ""}, Case{"set", true, home_.path() + "/elsewhere", ""},
          Case{"too long", true, "/" + long_name, "no usable home directory (HOME)"}}) {
        SCOPED_TRACE(c.name);
        const ChildRun run = run_in_child(
            [&c] {
                if (c.set)
                    setenv("HOME", c.value.c_str(), 1);
                else
                    unsetenv("HOME");
                COMMON_find_home_path();
                const struct passwd *pw = getpwuid(getuid());
                const std::string from_database = pw ? pw->pw_dir : "";
                const std::string expected =
                    c.expected_report.empty() ? (c.value.empty() ? from_database : c.value) : "";
                if (common_user_home_path != expected || expected == "/")
                    _exit(4);
                UNLOCKED_load();
            },
            true);
        EXPECT_TRUE(run.exited) << "the home found is not the expected one: " << run.err;
        if (!c.expected_report.empty())
            EXPECT_NE(run.err.find(c.expected_report), std::string::npos) << run.err;
        else
            EXPECT_EQ(run.err.find("no usable home"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists("/.pinecrest_unlocked"));
}

// ---- saving ----------------------------------------------------------------------------

TEST_F(UnlocksTest, SaveWritesExactlyTheThreeBytesOverALongerFile) {
    ASSERT_TRUE(write_file(save_file(), Bytes{1, 1, 1, 9, 9, 9, 9}));
    set_table({4, 2, 2});
    const std::string err = capture_stderr([] { UNLOCKED_save(); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file(save_file()), (Bytes{4, 2, 2}));
    EXPECT_EQ(stray_files(), 0);
}

TEST_F(UnlocksTest, NewFileGetsTheUsualModeAndAnOldOneKeepsItsOwn) {
    const mode_t old_mask = umask(027);
    set_table({2, 1, 1});
    UNLOCKED_save();
    struct stat st;
    ASSERT_EQ(stat(save_file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "0644 less the umask";
    chmod(save_file().c_str(), 0604);
    set_table({3, 1, 1});
    UNLOCKED_save();
    ASSERT_EQ(stat(save_file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    umask(old_mask);
}

// Two copies of the game share one home: A (Easy) saves 3 1 1, B (Medium) 1 2 1,
// then A 4 1 1; each save keeps the other's progress.
TEST_F(UnlocksTest, TwoCopiesOfTheGameKeepEachOthersProgress) {
    const ChildRun a1 = run_in_child([] {
        UNLOCKED_load();
        unlockables[0] = 3;
        UNLOCKED_save();
    });
    const ChildRun b = run_in_child([] {
        set_table({1, 2, 1}); // B read the file before A's save
        UNLOCKED_save();
    });
    const ChildRun a2 = run_in_child([] {
        set_table({4, 1, 1}); // A has not been back to the menu since
        UNLOCKED_save();
    });
    ASSERT_TRUE(a1.exited && b.exited && a2.exited);
    EXPECT_EQ(read_file(save_file()), (Bytes{4, 2, 1}));
}

// Another copy's save can hold the lock for seconds on a busy disk (its flush
// waits on the disk): this save waits for it and merges what it wrote, rather
// than writing over it unlocked.
TEST_F(UnlocksTest, SaveWaitsForAnotherCopysSlowSave) {
    ASSERT_TRUE(write_file(save_file(), Bytes{1, 1, 1}));
    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The other copy: takes the lock on the home folder as a save does, and
        // writes its win 1.5 s later.
        const int folder = open(home_.path().c_str(), O_RDONLY | O_DIRECTORY);
        if (folder < 0 || flock(folder, LOCK_EX) != 0 || write(locked[1], "L", 1) != 1)
            _exit(2);
        const timespec slow_flush = {1, 500L * 1000 * 1000};
        nanosleep(&slow_flush, nullptr);
        _exit(write_file(save_file(), Bytes{5, 1, 1}) ? 0 : 3);
    }
    close(locked[1]);
    char got = 0;
    ASSERT_EQ(read(locked[0], &got, 1), 1) << "the other copy never took the lock";
    close(locked[0]);
    set_table({1, 3, 1});
    UNLOCKED_save();
    COMMON_finish_pending_saves(COMMON_LOCK_WAIT_MS); // as the game does each frame, and at its end
    int status = 0;
    waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_file(save_file()), (Bytes{5, 3, 1}));
}

TEST_F(UnlocksTest, FullDiskKeepsTheOldFile) {
    ASSERT_TRUE(write_file(save_file(), Bytes{6, 5, 4}));
    const ChildRun run = run_in_child([] {
        // No byte may be written to a file: every write fails as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
        set_table({10, 10, 10});
        UNLOCKED_save();
    });
    ASSERT_TRUE(run.exited);
    EXPECT_NE(run.err.find("encountered a problem writing savegame. " + save_file() + ": File too large"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(read_file(save_file()), (Bytes{6, 5, 4}));
    EXPECT_EQ(stray_files(), 0);
}

// Temporaries left by killed saves: a complete one newer than the save file
// still holds a win and is taken in; the others are removed.
TEST_F(UnlocksTest, NextStartFinishesOrRemovesLeftoverTemporaries) {
    const auto put = [&](const std::string &path, const Bytes &bytes, time_t when) {
        ASSERT_TRUE(write_file(path, bytes));
        const timespec times[2] = {{when, 0}, {when, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    };
    const std::string temp = save_file() + COMMON_TEMP_MARKER;
    put(save_file(), {3, 1, 1}, 2000);
    put(temp + "aaaaaa", {9, 9, 9}, 1000);                                        // older than the save: stale
    put(temp + "bbbbbb", {4, 6}, 3000);                                           // cut short
    put(temp + "cccccc", {2, 1, 5}, 3000);                                        // complete and newer
    ASSERT_TRUE(write_file(home_.path() + "/.pinecrest_unlocked.txt", Bytes{9})); // not one of ours
    const std::string err = capture_stderr([] { UNLOCKED_load(); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(table(), (Bytes{3, 1, 5}));
    EXPECT_EQ(read_file(save_file()), (Bytes{3, 1, 5}));
    EXPECT_EQ(stray_files(), 1) << "only the file that is not a temporary of the save stays";
}

// Files a player keeps beside the save, under names a temporary of the old
// scheme had ("<file>." and six characters), and files under the game's own
// temporary name whose content the game never writes: none is ever touched,
// even when one is newer and three bytes long.
TEST_F(UnlocksTest, PlayersOwnFilesBesideTheSaveAreNeverTouched) {
    ASSERT_TRUE(write_file(save_file(), Bytes{2, 1, 1}));
    const std::string temp = save_file() + COMMON_TEMP_MARKER;
    const struct {
        std::string path;
        Bytes content;
    } files[] = {
        {save_file() + ".backup", {5, 5, 5}}, {save_file() + ".bak001", {1, 2, 3, 4, 5, 6, 7}},
        {save_file() + ".notes1", {9, 9, 9}}, // newer and three bytes: once taken in and removed
        {temp + "notes1", {'h', 'i', '!'}},   // bytes that are not levels
        {temp + "long01", Bytes(4, 2)},       // longer than any save
        {temp + "dots.1", {2, 2, 2}},         // not six letters or digits
    };
    for (const auto &f : files) {
        ASSERT_TRUE(write_file(f.path, f.content));
        const timespec later[2] = {{4000000000, 0}, {4000000000, 0}};
        utimensat(AT_FDCWD, f.path.c_str(), later, 0);
    }
    for (int entry = 0; entry < 3; ++entry) { // three menu entries
        const std::string err = capture_stderr([] { UNLOCKED_load(); });
        EXPECT_EQ(err, "");
    }
    for (const auto &f : files) {
        EXPECT_EQ(read_file(f.path), f.content) << f.path;
    }
    EXPECT_EQ(table(), (Bytes{2, 1, 1})) << "nothing of the player's files taken in";
    EXPECT_EQ(read_file(save_file()), (Bytes{2, 1, 1}));
}

// Another copy of the game holds the folder's lock and does not let go: a save
// returns at once (the picture goes on), writes nothing without the lock, stays
// pending across a menu entry without losing the win, and is made as soon as
// the lock is free; a run that ends while it waits says the save was not made.
TEST_F(UnlocksTest, SaveNeverWaitsForALockHeldByAnotherCopyAndFollowsWhenItIsFree) {
    ASSERT_TRUE(write_file(save_file(), Bytes{1, 1, 1}));
    int locked[2], release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        const int folder = open(home_.path().c_str(), O_RDONLY | O_DIRECTORY);
        char go = 0;
        if (folder < 0 || flock(folder, LOCK_EX) != 0 || write(locked[1], "L", 1) != 1 || read(release[0], &go, 1) != 1)
            _exit(2);
        _exit(0); // the lock goes with the process
    }
    close(locked[1]);
    close(release[0]);
    char got = 0;
    ASSERT_EQ(read(locked[0], &got, 1), 1) << "the other copy never took the lock";
    close(locked[0]);

    const ChildRun ended = run_in_child([] {
        set_table({4, 1, 1});
        UNLOCKED_save();
        COMMON_finish_pending_saves(200); // the run ends while the lock is held
    });
    ASSERT_TRUE(ended.exited);
    EXPECT_NE(ended.err.find("this save could not be made before the game ended"), std::string::npos) << ended.err;
    EXPECT_EQ(read_file(save_file()), (Bytes{1, 1, 1})) << "never written without the lock";

    set_table({3, 1, 1});
    const std::string err = capture_stderr([] { UNLOCKED_save(); });
    EXPECT_NE(err.find(home_.path() + "/.pinecrest_unlocked: another copy of the game is saving in this folder; "
                                      "the save waits for it and follows"),
              std::string::npos)
        << err;
    EXPECT_EQ(read_file(save_file()), (Bytes{1, 1, 1})) << "never written without the lock";
    capture_stderr([] { UNLOCKED_load(); }); // a menu entry while the save waits
    EXPECT_EQ(table(), (Bytes{3, 1, 1})) << "the waiting win stays in the table";
    for (int frame = 0; frame < 5; ++frame)
        COMMON_retry_pending_saves();
    EXPECT_EQ(read_file(save_file()), (Bytes{1, 1, 1}));

    ASSERT_EQ(write(release[1], "G", 1), 1);
    close(release[1]);
    int status = 0;
    waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    COMMON_retry_pending_saves(); // the next frame
    EXPECT_EQ(read_file(save_file()), (Bytes{3, 1, 1}));
    const std::string quiet = capture_stderr([] { UNLOCKED_save(); });
    EXPECT_EQ(quiet, "") << "nothing waits any more";
}

// Many saves killed at random moments, several copies racing: the file is
// always three valid bytes, no save that finished is lost, and the next start
// leaves no temporary behind. PINECREST_KILLS sets the number of kills.
TEST_F(UnlocksTest, StressKilledWhileSavingNeverLosesAWinNorLeavesABadFile) {
    const char *env = std::getenv("PINECREST_KILLS");
    const int kills_wanted = env ? std::atoi(env) : 1000;
    const int kRacers = 3;
    // What each racer has finished saving, seen by the test after the kill.
    auto *done =
        static_cast<unsigned char *>(mmap(nullptr, kRacers, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(done, MAP_FAILED);
    std::mt19937 rng(12345);
    int kills = 0, bad = 0, lost = 0, reads = 0, rounds = 0, leftovers = 0;
    const int kLevels = UNLOCKED_MAX_LEVEL;
    while (kills < kills_wanted) {
        ++rounds;
        ASSERT_TRUE(write_file(save_file(), Bytes{1, 1, 1}));
        std::memset(done, 1, kRacers);
        pid_t racer[kRacers];
        for (int r = 0; r < kRacers; ++r) {
            racer[r] = fork();
            ASSERT_GE(racer[r], 0);
            if (racer[r] == 0) {
                // Racer r wins level after level at its own difficulty.
                for (int level = 2; level <= kLevels; ++level) {
                    set_table({1, 1, 1});
                    unlockables[r] = (unsigned char)level;
                    UNLOCKED_save();
                    COMMON_finish_pending_saves(COMMON_LOCK_WAIT_MS); // the racers wait on each other's locks
                    done[r] = (unsigned char)level;
                }
                _exit(0);
            }
        }
        Bytes seen{1, 1, 1};
        for (int r = 0; r < kRacers; ++r) {
            const timespec pause = {0, long(rng() % 3000000)}; // up to 3 ms
            nanosleep(&pause, nullptr);
            const Bytes now = read_file(save_file());
            ++reads;
            bool ok = now.size() == 3;
            for (size_t i = 0; ok && i < 3; ++i)
                ok = now[i] >= seen[i] && now[i] >= 1 && now[i] <= kLevels; // never goes down
            bad += !ok;
            if (ok)
                seen = now;
            if (kill(racer[r], SIGKILL) == 0)
                ++kills;
            waitpid(racer[r], nullptr, 0);
        }
        const Bytes after = read_file(save_file());
        ++reads;
        if (after.size() != 3) {
            ++bad;
            continue;
        }
        for (int r = 0; r < kRacers; ++r)
            lost += after[size_t(r)] < done[r]; // a save that returned must be in the file
        if (rounds % 25 == 0 || kills >= kills_wanted) {
            leftovers += stray_files();
            capture_stderr([] { UNLOCKED_load(); }); // the next start
            EXPECT_EQ(stray_files(), 0) << "after round " << rounds;
        }
    }
    munmap(done, kRacers);
    std::printf("[ figures  ] %d kills in %d rounds of %d racing saves; %d reads; %d bad files; %d finished saves "
                "lost; %d temporaries seen before a next start\n",
                kills, rounds, kRacers, reads, bad, lost, leftovers);
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    EXPECT_EQ(lost, 0);
}

} // namespace
