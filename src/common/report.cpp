// report.cpp -- the game's reports on standard error (see report.h).
#include "common/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Room for the shown name of a module kept in a folder, "src/<module>.cpp".
enum { SHOWN_NAME_MAX = 64 };

} // namespace

void COMMON_report(int red, const char *source_file, const char *function, int line, const char *format, ...) {
    // Reports name the module as "src/<module>.cpp", wherever the build ran.
    const char *shown = std::strstr(source_file, "src/");
    for (const char *p = shown; p; p = std::strstr(p + 1, "src/"))
        shown = p;
    if (!shown)
        shown = source_file;
    // A module kept in a folder of files (src/common/gfx.cpp) is named as the
    // module: "src/common.cpp".
    char module[SHOWN_NAME_MAX];
    const char *folder_end = std::strncmp(shown, "src/", 4) == 0 ? std::strchr(shown + 4, '/') : nullptr;
    if (folder_end &&
        std::snprintf(module, sizeof module, "%.*s.cpp", int(folder_end - shown), shown) < int(sizeof module))
        shown = module;
    if (red)
        std::fprintf(stderr, "\n\033[31m%s, %s(), line %i\033[0m: ", shown, function, line);
    else
        std::fprintf(stderr, "\n%s, %s(), line %i: ", shown, function, line);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
}
