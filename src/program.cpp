// program.cpp -- Pinecrest's entry point: the command line, then the game run
// under the guard (main.cpp holds the run itself).
#include "guard.h"
#include "main.h"
#include "options.h"

#include <allegro.h> // END_OF_MAIN
#include <cstdio>

// The options are read first; the guard runs the game in a child process and
// puts the desktop's video mode back if the game dies without doing so itself.
int main(int argc, char **argv) {
    const int status = OPTIONS_parse(argc, argv, stdout, stderr, &main_fullscreen);
    return status == OPTIONS_PLAY ? GUARD_run(MAIN_play) : status;
}
END_OF_MAIN()
