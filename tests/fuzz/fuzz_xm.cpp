// fuzz_xm.cpp -- the XM check that stands before DUMB: a module the check
// passes is loaded and played for a while (offline), where DUMB follows the
// pattern data it trusts.
#include "common.h"
#include "support.h"

enum { kRate = 22050, kChunkFrames = 4096, kChunks = 8 };

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    dumb_register_stdfiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *path = fuzz_write_file("music.xm", data, size);
    if (!COMMON_check_sound(path))
        return 0;
    // DUMB may still refuse a module the check passes (the game then reports
    // it as unreadable music); what must not happen is a crash in DUMB.
    DUH *duh = dumb_load_xm_quick(path);
    if (!duh)
        return 0;
    DUH_SIGRENDERER *renderer = duh_start_sigrenderer(duh, 0, 2, 0);
    static short buffer[kChunkFrames * 2];
    for (int chunk = 0; renderer && chunk < kChunks; ++chunk)
        if (duh_render(renderer, 16, 0, 1.0f, 65536.0f / kRate, kChunkFrames, buffer) < kChunkFrames)
            break;
    duh_end_sigrenderer(renderer);
    unload_duh(duh);
    return 0;
}
