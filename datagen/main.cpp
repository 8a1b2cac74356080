// main.cpp -- pinecrest-datagen: writes the game's data tree (pictures, font,
// sounds, music, level maps) from the sources in this folder, deterministically.
//
//   pinecrest-datagen DATA_ROOT SOURCE_DIR [SECTION...]
// (all sections when none is named; a name it does not know stops it).
#include "formats/output.h"
#include "sections.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr int kFirstSectionArg = 3; // argv: program, data root, source folder, sections
constexpr int kUsageError = 2;      // exit status for a command line it cannot follow

const Section kSections[] = {
    {"font", gen_font},
    {"splash", gen_splash},
    {"wipes", gen_wipes},
    {"board", gen_board_art},
    {"particles", gen_particle_art},
    {"round", gen_round_art},
    {"front", gen_front_art},
    {"sounds", gen_sounds},
    {"music", gen_music},
    {"levels", gen_levels},
    {"icons", gen_icons},
};

bool known(const char *name) {
    for (const Section &s : kSections)
        if (std::strcmp(s.name, name) == 0)
            return true;
    return false;
}

bool wanted(const char *name, int argc, char **argv) {
    if (argc <= kFirstSectionArg)
        return true;
    for (int i = kFirstSectionArg; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

// Names every section given that the generator does not know; true if there were any.
bool report_unknown_sections(int argc, char **argv) {
    bool unknown = false;
    for (int i = kFirstSectionArg; i < argc; ++i) {
        if (known(argv[i]))
            continue;
        std::fprintf(stderr, "pinecrest-datagen: unknown section '%s' (known:", argv[i]);
        for (const Section &s : kSections)
            std::fprintf(stderr, " %s", s.name);
        std::fprintf(stderr, ")\n");
        unknown = true;
    }
    return unknown;
}
} // namespace

int main(int argc, char **argv) {
    if (argc < kFirstSectionArg) {
        std::fprintf(stderr, "usage: %s DATA_ROOT SOURCE_DIR [SECTION...]\n", argv[0]);
        return kUsageError;
    }
    // Nothing is written when a section name is wrong: a typo must not pass for a build.
    if (report_unknown_sections(argc, argv))
        return kUsageError;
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
