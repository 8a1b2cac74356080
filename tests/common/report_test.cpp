// report_test.cpp -- the report header on standard error: the source shown as
// "src/<module>.cpp" wherever the build ran, a module kept in a folder named
// as the module, plain or red. No display needed.
#include "harness.h"

#include <gtest/gtest.h>

#include <string>

struct ReportCase {
    const char *name;
    const char *source_file;
    int red;
    const char *expected;
};

const ReportCase kReportCases[] = {
    {"module", "/build/tree/src/mainmenu.cpp", 0, "\nsrc/mainmenu.cpp, fn(), line 7: said 3"},
    {"module_in_red", "/build/tree/src/unlocks.cpp", -1, "\n\033[31msrc/unlocks.cpp, fn(), line 7\033[0m: said 3"},
    {"file_of_the_core", "/build/tree/src/common/gfx.cpp", -1, "\n\033[31msrc/common.cpp, fn(), line 7\033[0m: said 3"},
    {"last_src_counts", "/home/src/game/src/common/audio.cpp", 0, "\nsrc/common.cpp, fn(), line 7: said 3"},
    {"relative_core_file", "src/common/setup.cpp", 0, "\nsrc/common.cpp, fn(), line 7: said 3"},
    {"outside_src", "tests/common/report_test.cpp", 0, "\ntests/common/report_test.cpp, fn(), line 7: said 3"},
};

class ReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportTest, HeaderNamesTheModuleFunctionAndLine) {
    const ReportCase &c = GetParam();
    const std::string err = capture_stderr([&] { COMMON_report(c.red, c.source_file, "fn", 7, "said %d", 3); });
    EXPECT_EQ(err, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, ReportTest, ::testing::ValuesIn(kReportCases), CaseName());

TEST(ReportMacroTest, NamesThisFileAndFunction) {
    const std::string err = capture_stderr([] { COMMON_REPORT(0, "%s", "here"); });
    // The build may hand the compiler this file by a relative name (../../tests/...).
    EXPECT_EQ(err.rfind("\n", 0), 0u) << err;
    EXPECT_NE(err.find("tests/common/report_test.cpp, operator()(), line "), std::string::npos) << err;
    EXPECT_EQ(err.substr(err.size() - 6), ": here") << err;
}
