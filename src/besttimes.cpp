// besttimes.cpp -- the best clear time of each level at each difficulty, kept in
// its own file beside the settings ("best-times").
//
// The file is text, one line a time: "<difficulty> <level> <seconds>", as
// "easy 3 12.4"; lines starting with # are comments.
#include "besttimes.h"

#include "common/files.h"
#include "common/report.h"
#include "settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

int besttime_tenths[COMMON_DIFFICULTIES][BESTTIME_LEVELS];

namespace {

const char *const kDifficultyNames[COMMON_DIFFICULTIES] = {"easy", "medium", "hard"};
const int kFileMax = 4096; // more than a full table; a longer file is not ours
const char kHeader[] = "# Pinecrest best clear times: difficulty, level, seconds\n";

bool in_table(int difficulty, int level) {
    const int d = difficulty;
    return d >= 0 && d < COMMON_DIFFICULTIES && level >= 1 && level <= BESTTIME_LEVELS;
}

int difficulty_index(const char *name) {
    for (int d = 0; d < COMMON_DIFFICULTIES; ++d)
        if (std::strcmp(name, kDifficultyNames[d]) == 0)
            return d;
    return -1;
}

// One line "<name> <level> <whole>.<tenth>": true with the entry filled in.
bool parse_line(const char *line, int *d, int *level, int *tenths) {
    char name[16], tail;
    int whole = 0, tenth = 0;
    if (std::sscanf(line, "%15s %d %d.%1d%c", name, level, &whole, &tenth, &tail) != 4)
        return false;
    *d = difficulty_index(name);
    *tenths = whole * 10 + tenth;
    return *d >= 0 && *level >= 1 && *level <= BESTTIME_LEVELS && whole >= 0 && tenth >= 0 &&
           whole <= BESTTIME_MAX_TENTHS / 10 && *tenths >= 0;
}

void save_table() {
    char path[COMMON_PATH_MAX], why[COMMON_PATH_MAX + 64], text[kFileMax];
    const int length = BESTTIME_format(besttime_tenths, text, sizeof text);
    if (length < 0 || !SETTINGS_path(BESTTIME_FILE_NAME, path, sizeof path) || !SETTINGS_make_folder()) {
        COMMON_REPORT(-1, "cannot make the folder for the best times; they are not kept");
        return;
    }
    if (!COMMON_write_file_atomically(path, text, size_t(length), why, sizeof why))
        COMMON_REPORT(-1, "cannot write the best times %s", why);
}

} // namespace

int BESTTIME_parse(const char *text, int table[COMMON_DIFFICULTIES][BESTTIME_LEVELS]) {
    int first_bad = 0, number = 0;
    for (const char *line = text; *line;) {
        const char *end = std::strchr(line, '\n');
        const size_t length = end ? size_t(end - line) : std::strlen(line);
        ++number;
        char copy[128];
        const bool fits = length < sizeof copy;
        if (fits) {
            std::memcpy(copy, line, length);
            copy[length] = '\0';
        }
        int d = 0, level = 0, tenths = 0;
        if (fits && (copy[0] == '#' || copy[0] == '\0')) {
            // a comment or an empty line
        } else if (fits && parse_line(copy, &d, &level, &tenths)) {
            table[d][level - 1] = tenths;
        } else if (!first_bad) {
            first_bad = number;
        }
        line += length + (end ? 1 : 0);
    }
    return first_bad;
}

int BESTTIME_format(const int table[COMMON_DIFFICULTIES][BESTTIME_LEVELS], char *out, int size) {
    int at = std::snprintf(out, size_t(size), "%s", kHeader);
    for (int d = 0; d < COMMON_DIFFICULTIES && at < size; ++d)
        for (int l = 0; l < BESTTIME_LEVELS && at < size; ++l)
            if (table[d][l] != BESTTIME_NONE)
                at += std::snprintf(out + at, size_t(size - at), "%s %d %d.%d\n", kDifficultyNames[d], l + 1,
                                    table[d][l] / 10, table[d][l] % 10);
    return at < size ? at : -1;
}

namespace {
void clear_table() {
    for (auto &row : besttime_tenths)
        for (int &entry : row)
            entry = BESTTIME_NONE;
}
} // namespace

void BESTTIME_load() {
    clear_table();
    char path[COMMON_PATH_MAX], why[COMMON_PATH_MAX + 64], text[kFileMax + 1];
    struct stat st;
    if (!SETTINGS_path(BESTTIME_FILE_NAME, path, sizeof path) || (lstat(path, &st) != 0 && errno == ENOENT))
        return; // no times yet
    const long got = COMMON_read_file(path, text, kFileMax + 1, why, sizeof why);
    if (got < 0) {
        COMMON_REPORT(-1, "cannot read the best times %s; starting without them", why);
        return;
    }
    if (got > kFileMax || std::memchr(text, '\0', size_t(got))) {
        COMMON_REPORT(-1, "the best times file %s is not ours; starting without it", path);
        return;
    }
    text[got] = '\0';
    const int bad = BESTTIME_parse(text, besttime_tenths);
    if (bad)
        COMMON_REPORT(-1, "the best times file %s has a bad line %d; bad lines are skipped", path, bad);
}

int BESTTIME_get(int difficulty, int level) {
    return in_table(difficulty, level) ? besttime_tenths[difficulty][level - 1] : BESTTIME_NONE;
}

bool BESTTIME_record(int difficulty, int level, int tenths) {
    if (!in_table(difficulty, level) || tenths < 0 || tenths > BESTTIME_MAX_TENTHS)
        return false;
    int &best = besttime_tenths[difficulty][level - 1];
    if (best != BESTTIME_NONE && best <= tenths)
        return false;
    best = tenths;
    save_table();
    return true;
}
