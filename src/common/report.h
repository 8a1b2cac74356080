// report.h -- the game's reports on standard error: a header naming the
// module's source file, the function and the line, then the message.
#pragma once

// Writes the report header "\n<source>, <function>(), line <n>: " (in red when
// red is non-zero) and then the formatted message, on standard error. The
// source is shown as "src/<module>.cpp": a file of a module kept in a folder
// (src/common/gfx.cpp) is named as its module (src/common.cpp).
void COMMON_report(int red, const char *source_file, const char *function, int line, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
#define COMMON_REPORT(red, ...) COMMON_report((red), __FILE__, __func__, __LINE__, __VA_ARGS__)
