// fuzz_settings.cpp -- the settings reader and writer on arbitrary text: the
// bytes are parsed, then become the settings file in a scratch home, which is
// loaded and saved. The sound setting read is on or off, and the file saved
// reads back the setting it was saved with.
#include "common.h"
#include "settings.h"
#include "support.h"

#include <cstdio>
#include <cstdlib>

namespace {

char path[COMMON_PATH_MAX];
char saved[COMMON_FILE_MAX + 1];

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("XDG_CONFIG_HOME", fuzz_scratch_dir(), 1);
    std::snprintf(common_user_home_path, sizeof common_user_home_path, "%s", fuzz_scratch_dir());
    SETTINGS_make_folder();
    SETTINGS_path(SETTINGS_FILE_NAME, path, sizeof path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    int muted = 0, bad_line = 0;
    const bool good = SETTINGS_parse(reinterpret_cast<const char *>(data), size, &muted, &bad_line);
    if ((muted != 0 && muted != -1) || (!good && bad_line < 1))
        __builtin_trap();

    fuzz_write_file("pinecrest/" SETTINGS_FILE_NAME, data, size);
    SETTINGS_load();
    if (settings_muted != 0 && settings_muted != -1)
        __builtin_trap();
    settings_muted = settings_muted ? 0 : -1; // as the M key does
    SETTINGS_save();
    char why[COMMON_PATH_MAX + 64];
    const long got = COMMON_read_file(path, saved, sizeof saved, why, sizeof why);
    muted = 0;
    if (got < 0 || !SETTINGS_parse(saved, size_t(got), &muted, &bad_line) || muted != settings_muted)
        __builtin_trap(); // the file saved reads back the setting
    return 0;
}
