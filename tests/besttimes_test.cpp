// besttimes_test.cpp -- the best clear times: parsing and writing the file's
// text, recording only better times, and bad or missing files.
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

// Runs fn in a child process (a run of the game of its own); what it wrote on
// standard error. The child exits with status 0 unless fn ends it otherwise.
std::string run_in_child(const std::function<void()> &fn) {
    int err_pipe[2];
    if (pipe(err_pipe) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        dup2(err_pipe[1], STDERR_FILENO);
        fn();
        _exit(0);
    }
    close(err_pipe[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = read(err_pipe[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, size_t(n));
    close(err_pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += "\n(the child failed)";
    return out;
}

std::string text_of(const std::string &path) {
    const std::vector<unsigned char> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

class BestTimesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { harness_start_headless(); }
    std::string file() const { return dir_.path() + "/.config/pinecrest/best-times"; }
    ScratchHome dir_;
};

TEST_F(BestTimesTest, LinesOfTheFileAreReadOrSkipped) {
    const struct {
        const char *text;
        int bad_line;                  // first bad line, 0 when all are good
        int difficulty, level, tenths; // one entry to look at afterwards
    } cases[] = {
        {"easy 3 12.4\n", 0, 0, 3, 124},
        {"# comment\n\nhard 10 0.0\n", 0, 2, 10, 0},
        {"medium 1 7.5", 0, 1, 1, 75},                // no line break at the end
        {"easy 11 5.0\nmedium 2 3.1\n", 1, 1, 2, 31}, // level out of range: skipped, the rest read
        {"easy 2 -1.0\n", 1, 0, 2, BESTTIME_NONE},
        {"easy 2 4.5 extra\n", 1, 0, 2, BESTTIME_NONE},
        {"nightmare 2 4.5\n", 1, 0, 2, BESTTIME_NONE},
        {"easy two 4.5\n", 1, 0, 2, BESTTIME_NONE},
        {"easy 2 4\n", 0, 0, 2, 40}, // whole seconds, as a person writes them
        // Hand-edited: CRLF line ends, blanks anywhere, any case, more decimals rounded.
        {"easy 3 12.4\r\n", 0, 0, 3, 124},
        {"  hard\t 4   9.5 \t\r\n", 0, 2, 4, 95},
        {"MEDIUM 5 3.0\n", 0, 1, 5, 30},
        {"easy 6 7.04\n", 0, 0, 6, 70},
        {"easy 6 7.05\n", 0, 0, 6, 71},
        {"easy 6 9.999\n", 0, 0, 6, 100},
        {"easy 6 7.\n", 0, 0, 6, 70},
        {"easy 7 9999.9\n", 0, 0, 7, BESTTIME_MAX_TENTHS},
        // Numbers past any range are refused before any arithmetic can overflow.
        {"easy 7 9999.95\n", 1, 0, 7, BESTTIME_NONE},
        {"easy 7 10000.0\n", 1, 0, 7, BESTTIME_NONE},
        {"easy 8 214748365.0\n", 1, 0, 8, BESTTIME_NONE},
        {"easy 8 2147483648.0\n", 1, 0, 8, BESTTIME_NONE},
        {"easy 8 99999999999999999999.9\n", 1, 0, 8, BESTTIME_NONE},
        {"easy 4294967297 1.0\n", 1, 0, 1, BESTTIME_NONE},
        {"easy 9 -0.5\n", 1, 0, 9, BESTTIME_NONE},
        {"easy 9 1.5.5\n", 1, 0, 9, BESTTIME_NONE},
        {"easy 9 4,5\n", 1, 0, 9, BESTTIME_NONE},
        {"easy 9 4.5 # fast\n", 1, 0, 9, BESTTIME_NONE},
        {"easy 2 9.0\neasy 2 8.0\neasy 2 8.5\n", 0, 0, 2, 80}, // the best of the same level wins
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        int table[COMMON_DIFFICULTIES][BESTTIME_LEVELS];
        for (auto &row : table)
            for (int &e : row)
                e = BESTTIME_NONE;
        EXPECT_EQ(BESTTIME_parse(c.text, table), c.bad_line);
        EXPECT_EQ(table[c.difficulty][c.level - 1], c.tenths);
    }
}

TEST_F(BestTimesTest, OnlyABetterTimeIsKeptAndWrittenThenReadBack) {
    BESTTIME_load();
    EXPECT_EQ(BESTTIME_get(0, 1), BESTTIME_NONE);
    const struct {
        int difficulty, level, tenths;
        bool best;
    } steps[] = {{0, 1, 200, true},  {0, 1, 250, false}, {0, 1, 200, false}, {0, 1, 150, true},
                 {2, 10, 999, true}, {3, 1, 10, false},  {0, 11, 10, false}, {1, 0, 10, false}};
    for (const auto &s : steps)
        EXPECT_EQ(BESTTIME_record(s.difficulty, s.level, s.tenths), s.best)
            << s.difficulty << " " << s.level << " " << s.tenths;
    const std::vector<unsigned char> bytes = read_file(file());
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("easy 1 15.0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("hard 10 99.9\n"), std::string::npos) << text;
    besttime_tenths[0][0] = BESTTIME_NONE;
    BESTTIME_load();
    EXPECT_EQ(BESTTIME_get(0, 1), 150);
    EXPECT_EQ(BESTTIME_get(2, 10), 999);
    EXPECT_EQ(BESTTIME_get(1, 5), BESTTIME_NONE);
}

TEST_F(BestTimesTest, BadFilesAreReportedAndNeverStopTheGame) {
    ASSERT_TRUE(SETTINGS_make_folder());
    const struct {
        std::string content;
        const char *report;
    } cases[] = {
        {std::string("easy 1 5.0\nrubbish\n"), "has a bad line 2"},
        {std::string("easy 1 5.0\0\1\2", 13), "has a bad line 1"},
        {std::string(5000, 'x'), "has a bad line 1"},
        {std::string(COMMON_FILE_MAX + 1, '#'), "is longer than 65536 bytes, so not ours"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(write_file(file(), c.content));
        // A bad line is said once a run (each case here is a run of its own).
        const std::string err = run_in_child([] { BESTTIME_load(); });
        EXPECT_NE(err.find(c.report), std::string::npos) << err;
        if (std::string(c.report).find("bad line") != std::string::npos) {
            const std::string twice = run_in_child([] {
                BESTTIME_load();
                BESTTIME_load(); // the next menu entry
            });
            EXPECT_EQ(twice, err) << "the same bad line is not said again in one run";
        }
    }
    capture_stderr([] { BESTTIME_load(); });
    EXPECT_EQ(BESTTIME_get(0, 1), BESTTIME_NONE) << "a file that is not ours gives no times";
    std::remove(file().c_str());
    const std::string err = capture_stderr([] { BESTTIME_load(); });
    EXPECT_EQ(err, "") << "no file yet is the normal first run";
}

// A file edited by hand keeps every time and comment it had when the game
// next saves a time; only a line that cannot be read at all is left out.
TEST_F(BestTimesTest, HandEditedFileKeepsEveryTimeAndCommentOnTheNextSave) {
    ASSERT_TRUE(SETTINGS_make_folder());
    std::string long_file = "# my times, kept by hand\n";
    while (long_file.size() < 6000)
        long_file += "# a note to make the file longer than four kilobytes " + std::to_string(long_file.size()) + "\n";
    long_file += "easy 1 5.0\nmedium 2 6.0\nhard 3 7.0\n";
    const struct {
        const char *name;
        std::string content;
        std::vector<std::string> kept; // lines the saved file must hold
        const char *report;            // "" when nothing may be said
    } cases[] = {
        {"CRLF",
         "easy 1 5.0\r\neasy 2 6.0\r\nmedium 1 7.0\r\nhard 1 8.0\r\n",
         {"easy 1 5.0\n", "easy 2 6.0\n", "medium 1 7.0\n", "hard 1 8.0\n"},
         ""},
        {"two decimals and blanks",
         "easy 1 5.04  \neasy 2 6.05\n\tmedium 1 7.55\n",
         {"easy 1 5.0\n", "easy 2 6.1\n", "medium 1 7.6\n"},
         ""},
        {"over 4096 bytes",
         long_file,
         {"# my times, kept by hand\n", "# a note to make the file longer than four kilobytes 5", "easy 1 5.0\n",
          "medium 2 6.0\n", "hard 3 7.0\n"},
         ""},
        {"a NUL",
         std::string("easy 1 5.0\neasy 2 \0 6.0\nmedium 3 4.0\n", 37),
         {"easy 1 5.0\n", "medium 3 4.0\n"},
         "has a bad line 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_file(file(), c.content));
        const std::string err = run_in_child([] {
            BESTTIME_load();
            if (!BESTTIME_record(2, 10, 999))
                _exit(3);
        });
        const std::string saved = text_of(file());
        for (const std::string &line : c.kept)
            EXPECT_NE(saved.find(line), std::string::npos) << line << " missing from:\n" << saved.substr(0, 400);
        EXPECT_NE(saved.find("hard 10 99.9\n"), std::string::npos) << saved.substr(0, 400);
        if (*c.report) {
            EXPECT_NE(err.find(c.report), std::string::npos) << err;
            const size_t first = err.find("has a bad line");
            EXPECT_EQ(err.find("has a bad line", first + 1), std::string::npos) << "said once: " << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

// Copies of the game sharing a home, each having read the file when it
// started and then winning level after level at its own difficulty: every
// time each one saved is in the file at the end.
TEST_F(BestTimesTest, CopiesRacingKeepEveryBestTime) {
    const int kCopies = 3, kRounds = 9;
    pid_t copy[kCopies];
    for (int c = 0; c < kCopies; ++c) {
        copy[c] = fork();
        ASSERT_GE(copy[c], 0);
        if (copy[c] == 0) {
            BESTTIME_load(); // as the round starts: the file as it was then
            for (int level = 1; level <= kRounds; ++level) {
                BESTTIME_record(c, level, 100 * c + level);
                COMMON_finish_pending_saves(COMMON_LOCK_WAIT_MS); // each save waits its turn here
            }
            _exit(0);
        }
    }
    for (pid_t p : copy) {
        int status = 0;
        waitpid(p, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    capture_stderr([] { BESTTIME_load(); });
    int lost = 0;
    for (int c = 0; c < kCopies; ++c)
        for (int level = 1; level <= kRounds; ++level)
            lost += BESTTIME_get(c, level) != 100 * c + level;
    std::printf("[ figures  ] %d copies x %d rounds: %d of %d best times lost\n", kCopies, kRounds, lost,
                kCopies * kRounds);
    EXPECT_EQ(lost, 0);
}

// Temporaries of killed saves carry the game's marker and header: they are
// removed on the next load (a complete newer one is taken in first); a
// player's own file beside the best times stays.
TEST_F(BestTimesTest, LeftoversOfKilledSavesAreClearedAndPlayersFilesKept) {
    ASSERT_TRUE(SETTINGS_make_folder());
    ASSERT_TRUE(write_file(file(), std::string("easy 1 5.0\n")));
    const std::string temp = file() + COMMON_TEMP_MARKER;
    const std::string header = "# Pinecrest best clear times: difficulty, level, seconds\n";
    ASSERT_TRUE(write_file(temp + "a1b2c3", header + "easy 1 5.0\nhard 2 3.0\n")); // complete and newer
    ASSERT_TRUE(write_file(temp + "d4e5f6", header.substr(0, 10)));                // cut short
    ASSERT_TRUE(write_file(temp + "notour", std::string("my own notes\n")));       // not the game's content
    ASSERT_TRUE(write_file(file() + ".backup", header + "easy 1 1.0\n"));          // a player's copy
    const timespec later[2] = {{4000000000, 0}, {4000000000, 0}};
    utimensat(AT_FDCWD, (temp + "a1b2c3").c_str(), later, 0);
    capture_stderr([] { BESTTIME_load(); });
    EXPECT_EQ(BESTTIME_get(2, 2), 30) << "the killed save's time is taken in";
    EXPECT_EQ(BESTTIME_get(0, 1), 50) << "the player's copy is not read";
    EXPECT_FALSE(std::filesystem::exists(temp + "a1b2c3"));
    EXPECT_FALSE(std::filesystem::exists(temp + "d4e5f6"));
    EXPECT_EQ(text_of(temp + "notour"), "my own notes\n");
    EXPECT_EQ(text_of(file() + ".backup"), header + "easy 1 1.0\n");
    EXPECT_NE(text_of(file()).find("hard 2 3.0\n"), std::string::npos) << "the killed save is finished";
}

} // namespace
