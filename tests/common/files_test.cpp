// files_test.cpp -- the crash-safe file layer with no display: whole
// replacement keeping the mode, through links, the merge, refusals that leave
// the old file alone, non-blocking reads, and leftovers of killed writes.
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Names in the working folder, sorted.
std::vector<std::string> folder_names() {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so sorting is what lets the tests compare against a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string text_of(const std::string &path) {
    const std::vector<unsigned char> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

mode_t mode_of(const char *path) {
    // stat() follows links, and the mask drops the file type bits. A failed stat gives 0, which no
    // expected mode here equals.
    struct stat st;
    return stat(path, &st) == 0 ? st.st_mode & 07777 : 0;
}

// The context must point to a std::string; its old text is replaced, so only the last call's
// content remains.
void keep_text(const unsigned char *current, size_t size, void *context) {
    *static_cast<std::string *>(context) = std::string(current, current + size);
}

struct Leftover {
    std::string content;
    bool newer;
};

// The context must point to a vector of Leftover. Entries are appended, so its size also tells how
// often the callback ran.
bool keep_leftover(const unsigned char *content, size_t size, bool newer, void *context) {
    static_cast<std::vector<Leftover> *>(context)->push_back({std::string(content, content + size), newer});
    return true;
}

} // namespace

TEST(FilesTest, WriteReplacesTheWholeFileKeepsItsModeAndLeavesNoTemporary) {
    ScratchDir dir;
    char why[256] = "";
    // The umask is process-wide, so it is pinned to make the new file's mode predictable: 0666
    // without the 022 bits is 0644.
    const mode_t mask = umask(022);
    ASSERT_TRUE(COMMON_write_file_atomically("save", "first", 5, why, sizeof why)) << why;
    EXPECT_EQ(mode_of("save"), mode_t(0644));
    // 0600 differs from the 0644 a fresh file gets, so the check after the second write can tell a
    // kept mode from a newly made one.
    ASSERT_EQ(chmod("save", 0600), 0);
    std::string seen;
    ASSERT_TRUE(COMMON_write_file_atomically("save", "second", 6, why, sizeof why, keep_text, &seen)) << why;
    umask(mask);
    EXPECT_EQ(seen, "first") << "the merge sees the content being replaced";
    EXPECT_EQ(text_of("save"), "second");
    EXPECT_EQ(mode_of("save"), mode_t(0600));
    EXPECT_EQ(folder_names(), std::vector<std::string>{"save"});
}

TEST(FilesTest, LinkIsFollowedAndStaysALink) {
    ScratchDir dir;
    std::filesystem::create_directory("real");
    ASSERT_TRUE(write_file("real/save", std::string("old")));
    std::filesystem::create_symlink("real/save", "save");
    char why[256] = "";
    ASSERT_TRUE(COMMON_write_file_atomically("save", "new", 3, why, sizeof why)) << why;
    // is_symlink() looks at the link itself: a rename over "save" would have left a regular file
    // here and the old text in real/save.
    EXPECT_TRUE(std::filesystem::is_symlink("save"));
    EXPECT_EQ(text_of("real/save"), "new");
    // Zeroed, so the 3 bytes read are followed by a terminator and the buffer can be compared as a
    // C string.
    char buffer[16] = {};
    EXPECT_EQ(COMMON_read_file("save", buffer, sizeof buffer, why, sizeof why), 3);
    EXPECT_EQ(std::string(buffer), "new");
}

struct RefusedCase {
    const char *name;
    bool make_folder, make_fifo;
    const char *reason;
};

TEST(FilesTest, WhatIsNotARegularFileIsNeitherReadNorReplaced) {
    const RefusedCase cases[] = {
        {"folder", true, false, "folder: Is a directory"},
        {"fifo", false, true, "fifo: not a regular file"},
        {"missing", false, false, "missing: No such file or directory"},
    };
    ScratchDir dir;
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.make_folder)
            std::filesystem::create_directory(c.name);
        if (c.make_fifo) {
            ASSERT_EQ(mkfifo(c.name, 0644), 0);
        }
        char why[256] = "", buffer[16];
        // With no writer on the fifo, a blocking open for reading would hang the test here.
        EXPECT_EQ(COMMON_read_file(c.name, buffer, sizeof buffer, why, sizeof why), -1);
        EXPECT_EQ(std::string(why), c.reason);
        // The missing path is left out because writing to it would create the file, as the first
        // test does with "save".
        if (c.make_folder || c.make_fifo) {
            EXPECT_FALSE(COMMON_write_file_atomically(c.name, "x", 1, why, sizeof why));
            EXPECT_EQ(std::string(why), c.reason);
        }
    }
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"fifo", "folder"})) << "nothing replaced, no temporary";
}

TEST(FilesTest, LeftoversOfAKilledWriteAreHandedOnAndRemoved) {
    ScratchDir dir;
    // The literals join into one name: the saved file's, the marker, then a six-character suffix.
    ASSERT_TRUE(write_file("save" COMMON_TEMP_MARKER "Ab12Cd", std::string("left")));
    ASSERT_TRUE(write_file("save.Ab12Cd", std::string("not ours"))); // a player's file, not the game's marker
    ASSERT_TRUE(write_file("save.bak", std::string("not ours")));
    ASSERT_TRUE(write_file("other.Ab12Cd", std::string("not ours")));
    std::vector<Leftover> taken;
    EXPECT_EQ(COMMON_clear_atomic_leftovers("save", keep_leftover, &taken), 1);
    // Fatal on a mismatch, since taken[0] is read next.
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].content, "left");
    EXPECT_TRUE(taken[0].newer) << "no saved file: the leftover is newer";
    // "save" is absent too: the leftover's content reaches the callback but is not put in place as
    // the saved file.
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"other.Ab12Cd", "save.Ab12Cd", "save.bak"}));
}
