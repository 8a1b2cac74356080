// fuzz_wav.cpp -- the WAV check that stands before Allegro's sample loader: a
// file the check passes is loaded and must give a sample of its frames.
#include "common.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_start_allegro();
    const char *path = fuzz_write_file("sound.wav", data, size);
    if (!COMMON_check_sound(path))
        return 0;
    SAMPLE *sample = load_sample(path);
    if (!sample || sample->len == 0)
        __builtin_trap(); // the check passed a file the loader cannot read
    destroy_sample(sample);
    return 0;
}
