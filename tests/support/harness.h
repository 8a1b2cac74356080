// harness.h -- what the module tests share: the real platform opened once per
// test program (an 800x600 window on the X display), scratch folders, captured
// standard error and small file helpers.
#pragma once

// GoogleTest comes before the game headers: X11 (pulled in by AllegroGL)
// defines macros such as None that clash with it.
#include <gtest/gtest.h>

#include "common.h"

#include <functional>
#include <string>
#include <vector>

// Names the cases of a parameterised suite after their `name` field:
// INSTANTIATE_TEST_SUITE_P(Set, Suite, ::testing::ValuesIn(kCases), CaseName()).
struct CaseName {
    template <typename Case> std::string operator()(const ::testing::TestParamInfo<Case> &test) const {
        return std::string(test.param.name);
    }
};

// Opens Allegro, the OpenGL window, sound and timers once (idempotent). The
// working directory is then the build folder, which holds the data tree.
void harness_start();
// Opens Allegro with no display, no sound and no input drivers (idempotent),
// for the module tests that run with no X server (ctest label `headless`).
// The working directory is then the build folder, and the player's home the
// one HOME names. Such a test program calls this and never harness_start.
void harness_start_headless();
// The build folder with the generated data tree.
const std::string &harness_data_dir();

// Runs fn with standard error sent to a file, and returns what it wrote.
std::string capture_stderr(const std::function<void()> &fn);
// The same with an empty folder as the working directory while fn runs: a
// module's load finds none of its data there (for the missing-data reports).
std::string capture_stderr_without_data(const std::function<void()> &fn);

// Writes bytes to a file (creating or replacing it); false on failure.
bool write_file(const std::string &path, const std::vector<unsigned char> &bytes);
bool write_file(const std::string &path, const std::string &text);
std::vector<unsigned char> read_file(const std::string &path);

// A fresh empty folder that becomes the working directory while the object
// lives; the previous working directory comes back afterwards.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    const std::string &path() const { return path_; }

  private:
    std::string path_;
    std::string previous_;
};

// A scratch folder that is also the player's home directory while the object
// lives, with XDG_CONFIG_HOME unset; both come back afterwards.
class ScratchHome : public ScratchDir {
  public:
    ScratchHome();
    ~ScratchHome();

  private:
    char saved_home_[COMMON_PATH_MAX];
    std::string saved_xdg_;
    bool had_xdg_ = false;
};

// The logical screen's width and aspect ratio (the globals the drawing code
// reads) as they were when the object was made come back when it ends, however
// the test leaves. Made with a width, it sets that width first, with the ratio
// that goes with it (the height is COMMON_DISPLAY_H). As a fixture member it
// serves every test of the suite.
class ScopedScreenWidth {
  public:
    ScopedScreenWidth() : saved_width_(common_effective_display_width), saved_ratio_(common_aspect_ratio) {}
    explicit ScopedScreenWidth(float width) : ScopedScreenWidth() {
        common_effective_display_width = width;
        common_aspect_ratio = width / float(COMMON_DISPLAY_H);
    }
    ~ScopedScreenWidth() {
        common_effective_display_width = saved_width_;
        common_aspect_ratio = saved_ratio_;
    }
    ScopedScreenWidth(const ScopedScreenWidth &) = delete;
    ScopedScreenWidth &operator=(const ScopedScreenWidth &) = delete;

  private:
    float saved_width_, saved_ratio_;
};
