// harness.cpp -- opens the real platform for the module tests and provides
// scratch folders and captured standard error.
#include "harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {
// Starts the platform once per process and lends tests temporary process-wide state: working
// directory, home path, environment and standard error. Both start functions share one flag, so
// whichever runs first decides how Allegro is opened and a later call of either does nothing. Each
// stores the working directory as its last step, so harness_data_dir still names the data folder
// while a scratch folder is current. The scratch classes change state in their constructors and
// restore it in their destructors, so nested objects must end in reverse order.
bool g_started = false;
std::string g_data_dir;
} // namespace

void harness_start() {
    if (g_started)
        return;
    if (COMMON_setup(0) != 0) {
        std::fprintf(stderr, "The tests need an X display with OpenGL (run them through the test command).\n");
        std::exit(1);
    }
    COMMON_load_font(); // the game loads it after its first frame
    g_data_dir = std::filesystem::current_path().string();
    g_started = true;
}

void harness_start_headless() {
    if (g_started)
        return;
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        std::fprintf(stderr, "Allegro does not start even with no display: %s\n", allegro_error);
        std::exit(1);
    }
    // The data tree lies beside the test program, as it lies beside the game.
    std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe").parent_path());
    const char *home = std::getenv("HOME");
    std::snprintf(common_user_home_path, sizeof common_user_home_path, "%s", home ? home : "");
    g_data_dir = std::filesystem::current_path().string();
    g_started = true;
}

const std::string &harness_data_dir() { return g_data_dir; }

std::string capture_stderr(const std::function<void()> &fn) {
    // Text buffered before the call must reach the real standard error, not the capture.
    std::fflush(stderr);
    char name[] = "/tmp/pinecrest-stderr-XXXXXX";
    const int fd = mkstemp(name);
    // With no temporary file fn still runs, but its output goes to the usual place and the result
    // is empty.
    if (fd < 0) {
        fn();
        return {};
    }
    const int saved = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);
    fn();
    // Flushed while the descriptor still points at the file; later, the buffered text would escape
    // the capture.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(fd);
    std::ifstream in(name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(name);
    return text;
}

std::string capture_stderr_without_data(const std::function<void()> &fn) {
    // Lives until the capture has returned, so the old working directory comes back only after fn
    // ends.
    ScratchDir empty;
    return capture_stderr(fn);
}

bool write_file(const std::string &path, const std::vector<unsigned char> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

bool write_file(const std::string &path, const std::string &text) {
    return write_file(path, std::vector<unsigned char>(text.begin(), text.end()));
}

std::vector<unsigned char> read_file(const std::string &path) {
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ScratchDir::ScratchDir() {
    previous_ = std::filesystem::current_path().string();
    char name[] = "/tmp/pinecrest-test-XXXXXX";
    if (!mkdtemp(name))
        ADD_FAILURE() << "cannot create a scratch folder";
    path_ = name;
    std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The folder is left before it is removed, and the error_code forms keep a failure from
    // throwing out of the destructor.
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

ScratchHome::ScratchHome() {
    std::snprintf(saved_home_, sizeof saved_home_, "%s", common_user_home_path);
    std::snprintf(common_user_home_path, sizeof common_user_home_path, "%s", path().c_str());
    // The flag tells an unset variable from one set to an empty string, so each comes back as it
    // was.
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME")) {
        had_xdg_ = true;
        saved_xdg_ = xdg;
    }
    unsetenv("XDG_CONFIG_HOME");
}

// Runs before the base destructor, so the home path no longer names the scratch folder when that
// is deleted.
ScratchHome::~ScratchHome() {
    std::snprintf(common_user_home_path, sizeof common_user_home_path, "%s", saved_home_);
    if (had_xdg_)
        setenv("XDG_CONFIG_HOME", saved_xdg_.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
