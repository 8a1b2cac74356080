// options_test.cpp -- the command line: each option's outcome, what goes to
// standard output and standard error, and the exit status.
#include "options.h"

#include "main.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Reads back what a stream written by OPTIONS_parse holds.
std::string contents(std::FILE *f) {
    std::string text;
    // The last write leaves the position at the end, so without the rewind nothing would be read
    // back. C also asks for a repositioning call between writing to a stream and reading from it.
    std::rewind(f);
    // An int can hold both EOF and the byte 255; a char could confuse the two.
    for (int c; (c = std::fgetc(f)) != EOF;)
        text += char(c);
    return text;
}

struct Parsed {
    int status;
    int fullscreen;
    std::string out, err;
};

Parsed parse(std::vector<const char *> args) {
    // The parser gets a program name in front, as main would pass it, so the row with no arguments
    // calls it with a count of 1. The vector is a copy, so the insert leaves the table alone.
    args.insert(args.begin(), "pinecrest");
    std::FILE *out = std::tmpfile(), *err = std::tmpfile();
    Parsed p{};
    // A marker: an outcome that should set the mode but does not leaves this number behind and
    // fails the comparison.
    p.fullscreen = 12345;
    p.status = OPTIONS_parse(int(args.size()), args.data(), out, err, &p.fullscreen);
    p.out = contents(out);
    p.err = contents(err);
    std::fclose(out);
    std::fclose(err);
    return p;
}

struct Case {
    std::vector<const char *> args;
    int status;
    int fullscreen;
    const char *out_has; // "" when nothing may be printed there
    // Must stand at the very start of the error text, while out_has may stand anywhere in the
    // output.
    const char *err_has;
};

// The last of several mode options wins. Help is held back until the whole line is accepted, so
// "--help" followed by "-x" prints only the error. The first "--" ends the options, and a second
// one is already an unexpected argument.
const Case kCases[] = {
    {{}, OPTIONS_PLAY, MAIN_FULLSCREEN, "", ""},
    {{"--fullscreen"}, OPTIONS_PLAY, MAIN_FULLSCREEN, "", ""},
    {{"--window"}, OPTIONS_PLAY, MAIN_WINDOWED, "", ""},
    {{"--window", "--fullscreen"}, OPTIONS_PLAY, MAIN_FULLSCREEN, "", ""},
    {{"--fullscreen", "--window"}, OPTIONS_PLAY, MAIN_WINDOWED, "", ""},
    {{"--help"}, OPTIONS_DONE, MAIN_FULLSCREEN, "Usage: pinecrest [--window | --fullscreen]", ""},
    {{"--window", "--help"}, OPTIONS_DONE, MAIN_WINDOWED, "-v, --version show the version", ""},
    {{"--version"}, OPTIONS_DONE, MAIN_FULLSCREEN, "pinecrest " PINECREST_VERSION "\n", ""},
    {{"--windowed"}, OPTIONS_BAD_USAGE, MAIN_FULLSCREEN, "", "pinecrest: unknown option '--windowed'\nUsage: "},
    {{"--help", "-x"}, OPTIONS_BAD_USAGE, MAIN_FULLSCREEN, "", "pinecrest: unknown option '-x'\n"},
    {{""}, OPTIONS_BAD_USAGE, MAIN_FULLSCREEN, "", "pinecrest: unknown option ''\n"},
    {{"-h"}, OPTIONS_DONE, MAIN_FULLSCREEN, "Usage: pinecrest [--window | --fullscreen] [-h | --help]", ""},
    {{"-v"}, OPTIONS_DONE, MAIN_FULLSCREEN, "pinecrest " PINECREST_VERSION "\n", ""},
    {{"--window", "--"}, OPTIONS_PLAY, MAIN_WINDOWED, "", ""},
    {{"--"}, OPTIONS_PLAY, MAIN_FULLSCREEN, "", ""},
    {{"--", "--help"}, OPTIONS_BAD_USAGE, MAIN_FULLSCREEN, "", "pinecrest: unexpected argument '--help'\n"},
    {{"--", "--"}, OPTIONS_BAD_USAGE, MAIN_FULLSCREEN, "", "pinecrest: unexpected argument '--'\n"},
    // The bad argument is shown escaped: no terminal control sequence, no
    // raw byte above 127, no quote that would end the quoted text.
    {{"\x1b]0;owned\x07\x1b[2J"},
     OPTIONS_BAD_USAGE,
     MAIN_FULLSCREEN,
     "",
     "pinecrest: unknown option '\\x1b]0;owned\\x07\\x1b[2J'\n"},
    {{"a\nb\tc\\d'e"},
     OPTIONS_BAD_USAGE,
     MAIN_FULLSCREEN,
     "",
     "pinecrest: unknown option 'a\\x0ab\\x09c\\x5cd\\x27e'\n"},
    {{"\xc3\xa9\x9b"}, OPTIONS_BAD_USAGE, MAIN_FULLSCREEN, "", "pinecrest: unknown option '\\xc3\\xa9\\x9b'\n"},
    {{"-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
     OPTIONS_BAD_USAGE,
     MAIN_FULLSCREEN,
     "",
     "pinecrest: unknown option '-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'\n"},
};

TEST(Options, EachCommandLineGivesItsStatusModeAndText) {
    for (const Case &c : kCases) {
        std::string shown;
        for (const char *a : c.args)
            shown += std::string(" '") + a + "'";
        SCOPED_TRACE("arguments:" + shown);
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.status, c.status);
        if (c.status == OPTIONS_PLAY || c.status == OPTIONS_DONE) {
            EXPECT_EQ(p.fullscreen, c.fullscreen);
        }
        // An empty expectation means an empty stream. It needs its own branch because searching
        // for "" succeeds in any text.
        if (*c.out_has) {
            EXPECT_NE(p.out.find(c.out_has), std::string::npos) << p.out;
        } else {
            EXPECT_EQ(p.out, "");
        }
        if (*c.err_has) {
            EXPECT_EQ(p.err.find(c.err_has), 0u) << p.err;
        } else {
            EXPECT_EQ(p.err, "");
        }
    }
}

TEST(Options, AnUnknownOptionIsOneErrorLineThenTheWholeUsage) {
    const Parsed bad = parse({"--bogus"});
    const Parsed help = parse({"--help"});
    const std::string first_line = "pinecrest: unknown option '--bogus'\n";
    // This has to stop the test: with a shorter text the substr below would start past the end and
    // throw.
    ASSERT_EQ(bad.err.substr(0, first_line.size()), first_line);
    // The expected usage comes from a real --help run, so new wording needs no change here.
    EXPECT_EQ(bad.err.substr(first_line.size()), help.out);
}

} // namespace
