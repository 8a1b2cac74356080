// main.cpp -- pinecrest-datagen: writes the game's data tree (pictures, font,
// sounds, music, level maps) from the sources in this folder, deterministically.
//
//   pinecrest-datagen DATA_ROOT SOURCE_DIR [SECTION...]
#include "formats/output.h"
#include "sections.h"

#include <cstdio>
#include <cstring>

namespace {
const Section kSections[] = {
    {"font", gen_font},           {"splash", gen_splash},       {"wipes", gen_wipes},
    {"board", gen_board_art},     {"particles", gen_particle_art}, {"round", gen_round_art},
    {"front", gen_front_art},     {"sounds", gen_sounds},       {"music", gen_music},
    {"levels", gen_levels},       {"icons", gen_icons},
};

bool wanted(const char *name, int argc, char **argv) {
    if (argc <= 3)
        return true;
    for (int i = 3; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}
} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATA_ROOT SOURCE_DIR [SECTION...]\n", argv[0]);
        return 2;
    }
    output_init(argv[1], argv[2]);
    for (const Section &s : kSections)
        if (wanted(s.name, argc, argv))
            s.run();
    if (output_failures() != 0) {
        std::fprintf(stderr, "pinecrest-datagen: %d file(s) could not be written\n", output_failures());
        return 1;
    }
    return 0;
}
