// datagen_determinism_test.cpp -- the data generator makes the same bytes every
// time (a full run into a fresh folder gives the build's data tree again, and a
// section run on its own writes the bytes of the full run), and a section name
// it does not know stops it before it writes anything.
#include "harness.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The source folder this build was configured from, as CMake recorded it.
std::string source_dir_of_build(const std::string &build_dir) {
    std::ifstream cache(build_dir + "/CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    std::string line;
    while (std::getline(cache, line))
        if (line.compare(0, key.size(), key) == 0)
            return line.substr(key.size());
    return {};
}

// Every file under root, as paths relative to it, sorted.
std::vector<std::string> files_under(const std::string &root) {
    std::vector<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
}

// Runs the generator into `out` (only the sections named, when any are); its own
// messages go to a log beside it.
int run_generator(const std::string &generator, const std::string &out, const std::string &sources,
                  const std::vector<std::string> &sections = {}) {
    std::string command = "'" + generator + "' '" + out + "' '" + sources + "'";
    for (const std::string &section : sections)
        command += " '" + section + "'";
    command += " > '" + out + ".log' 2>&1";
    return std::system(command.c_str());
}

std::string text_of(const std::string &path) {
    const std::vector<unsigned char> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

class DatagenDeterminismTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { harness_start(); }
    void SetUp() override {
        ASSERT_TRUE(fs::exists(generator)) << generator;
        ASSERT_TRUE(fs::is_directory(sources)) << sources;
    }
    const std::string generator = harness_data_dir() + "/pinecrest-datagen";
    const std::string sources = source_dir_of_build(harness_data_dir()) + "/datagen";
};

// The build's own run is the first of the two: a second run into a fresh
// folder must write the same files with the same bytes.
TEST_F(DatagenDeterminismTest, TwoRunsWriteByteIdenticalDataTrees) {
    ScratchDir scratch;
    const std::string fresh = scratch.path() + "/data", build = harness_data_dir();
    ASSERT_EQ(run_generator(generator, fresh, sources), 0) << "see " << fresh << ".log";

    const std::vector<std::string> files = files_under(fresh);
    // The whole tree, not a part of it: pictures, sounds, music and levels.
    for (const char *part : {"gfx/font/gamefont.tga", "gfx/splash/splash.tga", "gfx/transition/wipe_in.pcx",
                             "gfx/puzzle/01.tga", "gfx/hero/idle24.tga", "icons/hicolor/16x16/apps/pinecrest.png",
                             "icons/hicolor/256x256/apps/pinecrest.png", "icons/hicolor/scalable/apps/pinecrest.svg"})
        EXPECT_NE(std::find(files.begin(), files.end(), part), files.end()) << part;
    for (const char *folder : {"gfx/", "snd/", "bgm/", "lvl/", "icons/"})
        EXPECT_TRUE(
            std::any_of(files.begin(), files.end(),
                        [&](const std::string &f) { return f.compare(0, std::string(folder).size(), folder) == 0; }))
            << "nothing under " << folder;

    int different = 0;
    for (const std::string &f : files) {
        const std::vector<unsigned char> x = read_file(fresh + "/" + f), y = read_file(build + "/" + f);
        EXPECT_FALSE(x.empty()) << f;
        if (x != y) {
            ++different;
            ADD_FAILURE() << f << " differs between the build's run and a fresh one";
        }
    }
    EXPECT_EQ(different, 0);
}

// A misspelt or unknown section name fails the run, names itself, and leaves no
// data behind, alone or beside a section the generator knows.
TEST_F(DatagenDeterminismTest, AnUnknownSectionStopsTheGeneratorBeforeItWritesAnything) {
    const struct {
        std::vector<std::string> sections;
        const char *unknown;
    } kCases[] = {
        {{"nosuch"}, "nosuch"},
        {{"levels", "levles"}, "levles"},
        {{"Font"}, "Font"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.unknown);
        ScratchDir scratch;
        const std::string out = scratch.path() + "/data";
        const int status = run_generator(generator, out, sources, c.sections);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        const std::string log = text_of(out + ".log");
        EXPECT_NE(log.find(std::string("unknown section '") + c.unknown + "'"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(out)) << "the generator wrote " << out;
    }
    // The same run with only known names succeeds and writes the section.
    ScratchDir scratch;
    const std::string out = scratch.path() + "/data";
    ASSERT_EQ(run_generator(generator, out, sources, {"levels"}), 0) << text_of(out + ".log");
    EXPECT_TRUE(fs::exists(out + "/lvl/01.pcx"));
}

// A section run on its own writes exactly the bytes of the build's full run:
// no section leans on what another one drew or drew at random before it.
struct SectionCase {
    const char *name;
    std::vector<std::string> sections;
    int files; // what the sections write
};
const SectionCase kSectionCases[] = {
    {"Front", {"front"}, 11},                          // the menu, the galaxy, the cursor
    {"ParticlesAndRound", {"particles", "round"}, 30}, // particles, hourglass, banners, announcements
};

class DatagenSectionTest : public DatagenDeterminismTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(DatagenSectionTest, SectionAloneWritesTheBytesOfTheFullRun) {
    ScratchDir scratch;
    const std::string out = scratch.path() + "/data";
    ASSERT_EQ(run_generator(generator, out, sources, GetParam().sections), 0) << text_of(out + ".log");
    const std::vector<std::string> files = files_under(out);
    EXPECT_EQ(int(files.size()), GetParam().files);
    for (const std::string &f : files) {
        const std::vector<unsigned char> alone = read_file(out + "/" + f);
        EXPECT_FALSE(alone.empty()) << f;
        EXPECT_TRUE(alone == read_file(harness_data_dir() + "/" + f)) << f << " differs from the full run's";
    }
}

INSTANTIATE_TEST_SUITE_P(Sections, DatagenSectionTest, ::testing::ValuesIn(kSectionCases), CaseName());

} // namespace
