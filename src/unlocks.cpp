// unlocks.cpp -- the highest level unlocked at each difficulty, and its
// three-byte save file in the home directory.
#include "unlocks.h"

#include "common.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

unsigned char unlockables[UNLOCKED_DIFFICULTIES];

// ==== module-private state ===================================================

namespace {

enum { PATH_BUFFER = 4114 };

// The save path; false when the home directory's name does not fit.
bool save_path(char (&path)[PATH_BUFFER]) {
    const int n = std::snprintf(path, sizeof path, "%s/%s", common_user_home_path, UNLOCKED_FILE_NAME);
    return n > 0 && n < int(sizeof path);
}

unsigned char as_level(int byte) {
    if (byte == EOF || byte < UNLOCKED_MIN_LEVEL)
        return UNLOCKED_MIN_LEVEL; // a short file or a zero would lock level 1
    if (byte > UNLOCKED_MAX_LEVEL)
        return UNLOCKED_MAX_LEVEL;
    return (unsigned char)byte;
}

// Writes the table into a fresh file beside the save file and moves it over
// the save file, so the save file is always either the old or the new three
// bytes, whatever happens in between. False on any failure (the old file stays).
bool write_atomically(const char *path) {
    char temp[PATH_BUFFER + 8];
    if (std::snprintf(temp, sizeof temp, "%s.XXXXXX", path) >= int(sizeof temp))
        return false;
    const int fd = mkstemp(temp);
    if (fd < 0)
        return false;
    std::FILE *f = fdopen(fd, "w+b");
    if (!f) {
        close(fd);
        unlink(temp);
        return false;
    }
    bool ok = true;
    for (unsigned char entry : unlockables)
        ok = ok && std::fputc(entry, f) != EOF;
    ok = ok && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    ok = (std::fclose(f) == 0) && ok;
    ok = ok && std::rename(temp, path) == 0;
    if (!ok) {
        unlink(temp);
        return false;
    }
    // Make the rename itself durable; a failure here leaves a good file either way.
    const int dir = open(common_user_home_path[0] ? common_user_home_path : "/", O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

} // namespace

// ==== load and save ================================================================

void UNLOCKED_load() {
    for (unsigned char &entry : unlockables)
        if (entry == 0)
            entry = UNLOCKED_MIN_LEVEL;
    char path[PATH_BUFFER];
    std::FILE *f = save_path(path) ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        COMMON_REPORT(0, "encountered a problem reading savegame.");
        return;
    }
    for (unsigned char &entry : unlockables)
        entry = as_level(std::fgetc(f));
    std::fclose(f);
}

void UNLOCKED_save() {
    char path[PATH_BUFFER];
    if (!save_path(path) || !write_atomically(path))
        COMMON_REPORT(0, "encountered a problem writing savegame.");
}
