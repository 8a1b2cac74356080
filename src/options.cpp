// options.cpp -- the command line: --window, --fullscreen, --help and --version,
// read before the game starts.
#include "options.h"

#include "main.h"

#include <cstring>

#ifndef PINECREST_VERSION
#define PINECREST_VERSION "unknown"
#endif

namespace {

const char kUsage[] = "Usage: " OPTIONS_PROGRAM_NAME " [--window | --fullscreen] [--help] [--version]\n"
                      "Turn blocks of gems to lead the princess to the exit before the clock runs out.\n"
                      "\n"
                      "  --window      play in an 800x600 window\n"
                      "  --fullscreen  play full screen (the default)\n"
                      "  --help        show this help and exit\n"
                      "  --version     show the version and exit\n"
                      "\n"
                      "Keys: P pauses a round, M mutes the sound, Escape leaves a round or the game.\n";

enum OptionKind { OPTION_WINDOW, OPTION_FULLSCREEN, OPTION_HELP, OPTION_VERSION };

struct Option {
    const char *name;
    OptionKind kind;
};

const Option kOptions[] = {
    {"--window", OPTION_WINDOW},
    {"--fullscreen", OPTION_FULLSCREEN},
    {"--help", OPTION_HELP},
    {"--version", OPTION_VERSION},
};

const Option *find_option(const char *arg) {
    for (const Option &option : kOptions)
        if (std::strcmp(arg, option.name) == 0)
            return &option;
    return nullptr;
}

} // namespace

int OPTIONS_parse(int argc, const char *const *argv, std::FILE *out, std::FILE *err, int *fullscreen) {
    *fullscreen = MAIN_FULLSCREEN;
    bool help = false, version = false;
    for (int i = 1; i < argc; ++i) {
        const Option *option = find_option(argv[i]);
        if (!option) {
            std::fprintf(err, "%s: unknown option '%s'\n%s", OPTIONS_PROGRAM_NAME, argv[i], kUsage);
            return OPTIONS_BAD_USAGE;
        }
        switch (option->kind) {
        case OPTION_WINDOW:
            *fullscreen = MAIN_WINDOWED;
            break;
        case OPTION_FULLSCREEN:
            *fullscreen = MAIN_FULLSCREEN;
            break;
        case OPTION_HELP:
            help = true;
            break;
        case OPTION_VERSION:
            version = true;
            break;
        }
    }
    if (help)
        std::fputs(kUsage, out);
    else if (version)
        std::fprintf(out, "%s %s\n", OPTIONS_PROGRAM_NAME, PINECREST_VERSION);
    return help || version ? OPTIONS_DONE : OPTIONS_PLAY;
}
