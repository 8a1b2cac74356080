// fuzz_level.cpp -- the level map loader on arbitrary files: the first byte
// picks the file kind (PCX or TGA), the rest is the file. Every outcome must
// leave a board of known cell codes.
#include "puzgrid.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_start_allegro();
    if (size == 0)
        return 0;
    const char *path = fuzz_write_file((data[0] & 1) ? "map.tga" : "map.pcx", data + 1, size - 1);
    puzgrid_load_map(path);
    for (int i = 0; i < PUZGRID_CELLS; ++i) {
        const int code = puzgrid_walls[i];
        if (code != PUZGRID_CELL_OPEN && code != PUZGRID_CELL_WALL && code != PUZGRID_CELL_START &&
            code != PUZGRID_CELL_EXIT)
            __builtin_trap();
    }
    return 0;
}
