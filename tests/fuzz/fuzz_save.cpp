// fuzz_save.cpp -- the save reader on arbitrary file contents: the bytes become
// ~/.pinecrest_unlocked in a scratch home, and every entry read must be a
// level the game can offer.
#include "common.h"
#include "support.h"
#include "unlocks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("HOME", fuzz_scratch_dir(), 1);
    std::snprintf(common_user_home_path, sizeof common_user_home_path, "%s", fuzz_scratch_dir());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_write_file(UNLOCKED_FILE_NAME, data, size);
    for (unsigned char &entry : unlockables)
        entry = UNLOCKED_MIN_LEVEL;
    UNLOCKED_load();
    for (unsigned char entry : unlockables)
        if (entry < UNLOCKED_MIN_LEVEL || entry > UNLOCKED_MAX_LEVEL)
            __builtin_trap();
    return 0;
}
