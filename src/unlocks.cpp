// unlocks.cpp -- the highest level unlocked at each difficulty, and its
// three-byte save file in the home directory.
#include "unlocks.h"

#include "common/files.h"
#include "common/report.h"
#include "common/shared.h"

#include <cstdio>
#include <cstring>

unsigned char unlockables[COMMON_DIFFICULTIES];

// ==== module-private state ===================================================

namespace {

enum { PATH_BUFFER = 4114, WHY_BUFFER = 2 * PATH_BUFFER };

// The save path; false (with the reason in why) when there is no home directory
// or its name does not fit.
bool save_path(char (&path)[PATH_BUFFER], char (&why)[WHY_BUFFER]) {
    if (!common_user_home_path[0]) {
        std::snprintf(why, sizeof why, "no usable home directory (HOME)");
        return false;
    }
    const int n = std::snprintf(path, sizeof path, "%s/%s", common_user_home_path, UNLOCKED_FILE_NAME);
    if (n > 0 && n < int(sizeof path))
        return true;
    std::snprintf(why, sizeof why, "%.64s...: name too long", common_user_home_path);
    return false;
}

unsigned char as_level(int byte) {
    if (byte < UNLOCKED_MIN_LEVEL)
        return UNLOCKED_MIN_LEVEL; // a zero would lock level 1
    if (byte > UNLOCKED_MAX_LEVEL)
        return UNLOCKED_MAX_LEVEL;
    return (unsigned char)byte;
}

// Raises each entry of table to the level in content, where content has one.
// True when an entry went up.
bool raise_from(unsigned char *table, const unsigned char *content, size_t size) {
    bool raised = false;
    for (size_t i = 0; i < COMMON_DIFFICULTIES && i < size; ++i) {
        const unsigned char level = as_level(content[i]);
        if (level > table[i]) {
            table[i] = level;
            raised = true;
        }
    }
    return raised;
}

// Another copy of the game may have saved since this one read the file: keep
// the higher entry of each difficulty, and write the table.
long produce_save(const unsigned char *current, size_t size, bool, unsigned char *out, size_t out_size, char *, size_t,
                  void *) {
    raise_from(unlockables, current, size);
    if (out_size < sizeof unlockables)
        return -1;
    std::memcpy(out, unlockables, sizeof unlockables);
    return long(sizeof unlockables);
}

// A temporary of this save holds at most the three entries, each a level (the
// game never writes another byte): anything else is not the game's and stays.
// A complete one that is newer than the file still holds a win.
bool take_leftover(const unsigned char *content, size_t size, bool newer, void *context) {
    if (size > COMMON_DIFFICULTIES)
        return false;
    for (size_t i = 0; i < size; ++i)
        if (content[i] < UNLOCKED_MIN_LEVEL || content[i] > UNLOCKED_MAX_LEVEL)
            return false;
    if (newer && size == COMMON_DIFFICULTIES)
        raise_from(static_cast<unsigned char *>(context), content, size);
    return true;
}

// One try of the save; another copy holding the lock leaves it pending.
COMMON_write_status save_now(char *why, size_t why_size) {
    char path[PATH_BUFFER], reason[WHY_BUFFER];
    if (!save_path(path, reason)) {
        COMMON_report(0, __FILE__, "UNLOCKED_save", __LINE__, "encountered a problem writing savegame. %s", reason);
        return COMMON_WRITE_FAILED;
    }
    const COMMON_write_status status = COMMON_write_file_produced(path, produce_save, nullptr, why, why_size, 0);
    if (status == COMMON_WRITE_FAILED)
        COMMON_report(0, __FILE__, "UNLOCKED_save", __LINE__, "encountered a problem writing savegame. %s", why);
    return status;
}

} // namespace

// ==== load and save ================================================================

void UNLOCKED_load() {
    for (unsigned char &entry : unlockables)
        if (entry == 0)
            entry = UNLOCKED_MIN_LEVEL;
    char path[PATH_BUFFER], why[WHY_BUFFER];
    if (!save_path(path, why)) {
        COMMON_REPORT(0, "encountered a problem reading savegame. %s", why);
        return;
    }
    // Temporaries of saves that were killed (a copy of the game that is saving
    // right now holds the folder's lock, so its temporary is never taken).
    unsigned char recovered[COMMON_DIFFICULTIES] = {};
    COMMON_clear_atomic_leftovers(path, take_leftover, recovered);
    unsigned char bytes[COMMON_DIFFICULTIES];
    const long n = COMMON_read_file(path, bytes, sizeof bytes, why, sizeof why);
    if (n < 0) {
        COMMON_REPORT(0, "encountered a problem reading savegame. %s", why);
    } else if (COMMON_save_is_pending(save_now)) {
        // A win still waits for another copy's lock: it stays in the table.
        raise_from(unlockables, bytes, size_t(n));
    } else {
        // A short file: the missing entries are level 1.
        for (long i = 0; i < COMMON_DIFFICULTIES; ++i)
            unlockables[i] = i < n ? as_level(bytes[i]) : (unsigned char)UNLOCKED_MIN_LEVEL;
    }
    if (raise_from(unlockables, recovered, sizeof recovered))
        UNLOCKED_save(); // finish the save that was killed
}

void UNLOCKED_save() { COMMON_save_soon(save_now); }
