// options.cpp -- the command line: --window, --fullscreen, --help (-h) and
// --version (-v), read before the game starts.
#include "options.h"

#include "main.h"

#include <cstring>

#ifndef PINECREST_VERSION
// Fallback for a build that passes no version of its own: --version then prints "pinecrest
// unknown".
#define PINECREST_VERSION "unknown"
#endif

namespace {

// OPTIONS_PROGRAM_NAME must stay a string literal macro, since it is joined to its neighbours at
// compile time. The text is only ever written through fputs or as a %s argument, so a percent sign
// added here would print as it stands.
const char kUsage[] = "Usage: " OPTIONS_PROGRAM_NAME " [--window | --fullscreen] [-h | --help] [-v | --version]\n"
                      "Turn blocks of gems to lead the princess to the exit before the clock runs out.\n"
                      "\n"
                      "  --window      play in an 800x600 window\n"
                      "  --fullscreen  play full screen (the default)\n"
                      "  -h, --help    show this help and exit\n"
                      "  -v, --version show the version and exit\n"
                      "\n"
                      "Keys (the mouse is not needed):\n"
                      "  arrows or W A S D  move the reticle; in the menu Up and Down choose an item,\n"
                      "                     Left and Right change the difficulty or the level\n"
                      "  Z or Q             turn the block counter-clockwise (as a left click)\n"
                      "  X or E             turn the block clockwise (as a right click)\n"
                      "  Enter or Space     take the menu item; after a round, continue or retry\n"
                      "  Backspace          after a round, return to the menu\n"
                      "  P                  pause a round and resume it\n"
                      "  M                  mute or unmute the sound\n"
                      "  Escape             leave a round; in the menu, quit\n"
                      "Gamepad (the first one plugged in before the game starts): the d-pad or the left\n"
                      "stick moves, the first face button turns counter-clockwise and takes, the second\n"
                      "turns clockwise and goes back, Start pauses.\n";

enum OptionKind { OPTION_WINDOW, OPTION_FULLSCREEN, OPTION_HELP, OPTION_VERSION };

struct Option {
    const char *name;
    OptionKind kind;
};

// Two spellings of one option are two rows with the same kind. A new option needs a row here, a
// case in OPTIONS_parse and a line in kUsage; a new kind also goes into OptionKind.
const Option kOptions[] = {
    {"--window", OPTION_WINDOW}, {"--fullscreen", OPTION_FULLSCREEN}, {"--help", OPTION_HELP},
    {"-h", OPTION_HELP},         {"--version", OPTION_VERSION},       {"-v", OPTION_VERSION},
};

// "--" ends the options; the game takes no other arguments.
const char kEndOfOptions[] = "--";
// An argument is shown at most this long in an error (then "...").
const size_t kShownArgumentBytes = 64;

// Compares whole strings, case included, so "--win", "--Help" and "--help=1" all give nullptr, as
// does an empty argument.
const Option *find_option(const char *arg) {
    for (const Option &option : kOptions)
        if (std::strcmp(arg, option.name) == 0)
            return &option;
    return nullptr;
}

// Writes the argument as printable ASCII: control bytes, bytes above 127,
// the backslash and the quote as \xHH escapes, so no terminal escape
// sequence reaches the terminal; cut after kShownArgumentBytes.
void put_escaped(std::FILE *err, const char *arg) {
    // Declared outside the loop because the check after it needs to know where the loop stopped.
    size_t i = 0;
    for (; arg[i] && i < kShownArgumentBytes; ++i) {
        // Where char is signed, a byte such as 0xc3 would be negative and print as \xffffffc3; the
        // cast keeps it at two digits.
        const unsigned char c = static_cast<unsigned char>(arg[i]);
        if (c < ' ' || c > '~' || c == '\\' || c == '\'')
            std::fprintf(err, "\\x%02x", c);
        else
            std::fputc(c, err);
    }
    // A byte left over means the argument was cut: 64 bytes print whole, 65 print 64 and then the
    // dots. The limit counts bytes read, so escapes can make the output longer.
    if (arg[i])
        std::fputs("...", err);
}

// Returns the exit status so that OPTIONS_parse can report and leave in one statement.
int bad_usage(std::FILE *err, const char *what, const char *arg) {
    std::fprintf(err, "%s: %s '", OPTIONS_PROGRAM_NAME, what);
    put_escaped(err, arg);
    std::fprintf(err, "'\n%s", kUsage);
    return OPTIONS_BAD_USAGE;
}

} // namespace

// Works left to right and stops at the first bad argument. *fullscreen is written in every case,
// so after an error it holds whatever the arguments before it had set.
int OPTIONS_parse(int argc, const char *const *argv, std::FILE *out, std::FILE *err, int *fullscreen) {
    *fullscreen = MAIN_FULLSCREEN;
    bool help = false, version = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        // Anything after "--" is refused, even a known option or a second "--": "-- --window"
        // fails with "unexpected argument".
        if (options_ended)
            return bad_usage(err, "unexpected argument", argv[i]);
        if (std::strcmp(argv[i], kEndOfOptions) == 0) {
            options_ended = true;
            continue;
        }
        const Option *option = find_option(argv[i]);
        if (!option)
            return bad_usage(err, "unknown option", argv[i]);
        // Later options overwrite earlier ones: "--window --fullscreen" ends full screen.
        switch (option->kind) {
        case OPTION_WINDOW:
            *fullscreen = MAIN_WINDOWED;
            break;
        case OPTION_FULLSCREEN:
            *fullscreen = MAIN_FULLSCREEN;
            break;
        case OPTION_HELP:
            // Only noted here and printed after the loop, so "--help --bogus" still reports the
            // unknown option and returns OPTIONS_BAD_USAGE.
            help = true;
            break;
        case OPTION_VERSION:
            version = true;
            break;
        }
    }
    // Help wins when both were asked for, in whichever order they came.
    if (help)
        std::fputs(kUsage, out);
    else if (version)
        std::fprintf(out, "%s %s\n", OPTIONS_PROGRAM_NAME, PINECREST_VERSION);
    return help || version ? OPTIONS_DONE : OPTIONS_PLAY;
}
