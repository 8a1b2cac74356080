// besttimes_test.cpp -- the best clear times: parsing and writing the file's
// text, recording only better times, and bad or missing files.
#include "harness.h"

#include "besttimes.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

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
        {"easy 2 4\n", 1, 0, 2, BESTTIME_NONE}, // tenths are required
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
        {std::string("easy 1 5.0\0\1\2", 13), "is not ours"},
        {std::string(5000, 'x'), "is not ours"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(write_file(file(), c.content));
        const std::string err = capture_stderr([] { BESTTIME_load(); });
        EXPECT_NE(err.find(c.report), std::string::npos) << err;
    }
    EXPECT_EQ(BESTTIME_get(0, 1), BESTTIME_NONE) << "a file that is not ours gives no times";
    std::remove(file().c_str());
    const std::string err = capture_stderr([] { BESTTIME_load(); });
    EXPECT_EQ(err, "") << "no file yet is the normal first run";
}

} // namespace
