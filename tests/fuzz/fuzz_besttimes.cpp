// fuzz_besttimes.cpp -- the best-times reader on arbitrary text: the bytes are
// parsed as the file's text and loaded as the file in a scratch home. Every
// entry read must be a time the game can show, and the table written back
// must read back the same.
#include "besttimes.h"
#include "common.h"
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Table = int[COMMON_DIFFICULTIES][BESTTIME_LEVELS];

void clear(Table table) {
    for (int d = 0; d < COMMON_DIFFICULTIES; ++d)
        for (int l = 0; l < BESTTIME_LEVELS; ++l)
            table[d][l] = BESTTIME_NONE;
}

void check(const Table table) {
    for (int d = 0; d < COMMON_DIFFICULTIES; ++d)
        for (int l = 0; l < BESTTIME_LEVELS; ++l)
            if (table[d][l] != BESTTIME_NONE && (table[d][l] < 0 || table[d][l] > BESTTIME_MAX_TENTHS))
                __builtin_trap();
}

char folder[COMMON_PATH_MAX];

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("XDG_CONFIG_HOME", fuzz_scratch_dir(), 1);
    std::snprintf(common_user_home_path, sizeof common_user_home_path, "%s", fuzz_scratch_dir());
    std::snprintf(folder, sizeof folder, "%s/pinecrest", fuzz_scratch_dir());
    COMMON_make_folders(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Table table, again;
    clear(table);
    BESTTIME_parse(reinterpret_cast<const char *>(data), size, table);
    check(table);
    static char text[COMMON_FILE_MAX];
    const int length = BESTTIME_format(table, text, sizeof text);
    if (length < 0)
        __builtin_trap(); // a full table always fits
    clear(again);
    if (BESTTIME_parse(text, size_t(length), again) != 0 || std::memcmp(table, again, sizeof table) != 0)
        __builtin_trap(); // what the game writes reads back the same

    fuzz_write_file("pinecrest/" BESTTIME_FILE_NAME, data, size);
    BESTTIME_load();
    check(besttime_tenths);
    return 0;
}
