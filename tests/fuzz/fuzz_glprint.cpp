// fuzz_glprint.cpp -- COMMON_glprint on arbitrary text, position, size and
// spacing, drawing with the game's font into a real OpenGL context (run it on
// an X display, e.g. scripts/virtual-display.sh). GL must report no error.
#include "common.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (COMMON_setup(0) != 0)
        __builtin_trap();
    // The game's font, loaded as the game loads it (its glyphs drawn as the
    // parts of their cells that show), from the data tree the runner names.
    const char *data = std::getenv("PINECREST_FUZZ_DATA");
    if (!common_gamefont && data && *data && chdir(data) == 0)
        COMMON_load_font();
    COMMON_to_ortho();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    float numbers[4] = {0, 0, 16, 0}; // x, y, size, spacing
    const size_t head = size < sizeof numbers ? size : sizeof numbers;
    std::memcpy(numbers, data, head);
    const std::string text(reinterpret_cast<const char *>(data) + head, size - head); // may hold NULs
    COMMON_glprint(common_gamefont, numbers[0], numbers[1], 0, numbers[2], numbers[3], text.c_str());
    if (glGetError() != GL_NO_ERROR)
        __builtin_trap();
    return 0;
}
