// options.h -- the command line: --window, --fullscreen, --help (-h) and
// --version (-v), read before the game starts.
#pragma once

#include <cstdio>

enum {
    OPTIONS_PLAY = -1,     // start the game
    OPTIONS_DONE = 0,      // exit status after --help or --version
    OPTIONS_BAD_USAGE = 2, // exit status after an unknown option
};

#define OPTIONS_PROGRAM_NAME "pinecrest"

// Reads the options. Sets *fullscreen (-1 full screen, the default; 0 an
// 800x600 window). Returns OPTIONS_PLAY to start the game, or the exit status
// after printing the usage or the version on out, or an error (the bad
// argument escaped) and the usage on err. "--" ends the options.
int OPTIONS_parse(int argc, const char *const *argv, std::FILE *out, std::FILE *err, int *fullscreen);
