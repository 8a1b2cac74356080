// fuzz_image.cpp -- the image check that stands before Allegro's loaders: the
// first byte picks TGA or PCX, the rest is the file. A file the check passes
// is loaded the way the game loads a texture, and must load.
#include "common.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_start_allegro();
    if (size == 0)
        return 0;
    const char *path = fuzz_write_file((data[0] & 1) ? "image.tga" : "image.pcx", data + 1, size - 1);
    if (!COMMON_check_image(path))
        return 0;
    set_color_depth(24);
    set_color_conversion(COLORCONV_KEEP_ALPHA);
    BITMAP *bmp = load_bitmap(path, nullptr);
    if (!bmp)
        __builtin_trap(); // the check passed a file the loader cannot read
    destroy_bitmap(bmp);
    return 0;
}
