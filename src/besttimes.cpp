// besttimes.cpp -- the best clear time of each level at each difficulty, kept in
// its own file beside the settings ("best-times").
//
// The file is text, one line a time: "<difficulty> <level> <seconds>", as
// "easy 3 12.4"; lines starting with # are comments. A file edited by hand is
// read as a person writes it: CRLF line ends, spaces and tabs around the
// words, the difficulty in any case, whole seconds or more decimals (rounded
// to tenths). A save keeps every time and comment of the file it replaces.
#include "besttimes.h"

#include "common/files.h"
#include "common/report.h"
#include "settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

int besttime_tenths[COMMON_DIFFICULTIES][BESTTIME_LEVELS];

namespace {

const char *const kDifficultyNames[COMMON_DIFFICULTIES] = {"easy", "medium", "hard"};
const char kHeader[] = "# Pinecrest best clear times: difficulty, level, seconds\n";
const int kDecimalBase = 10;
const int kRoundUpFrom = 5; // the hundredths digit from which a time rounds up to the next tenth

enum LineKind { LINE_BLANK, LINE_COMMENT, LINE_TIME, LINE_BAD };

char file_text[COMMON_FILE_MAX + 1]; // the file as read (main thread only)
bool bad_line_reported = false;      // an unreadable line is reported once a run

bool in_table(int difficulty, int level) {
    return difficulty >= 0 && difficulty < COMMON_DIFFICULTIES && level >= 1 && level <= BESTTIME_LEVELS;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The line [*at, end) without its line end and the blanks around it.
void trim(const char **at, const char **end) {
    while (*at < *end && is_blank(**at))
        ++*at;
    while (*end > *at && (is_blank((*end)[-1]) || (*end)[-1] == '\r'))
        --*end;
}

// A whole number of at most limit at p (digits only); false past the limit,
// which is checked before each step so nothing can overflow.
bool read_number(const char **p, const char *end, int limit, int *value) {
    if (*p == end || !is_digit(**p))
        return false;
    int n = 0;
    for (; *p < end && is_digit(**p); ++*p) {
        const int digit = **p - '0';
        if (n > (limit - digit) / kDecimalBase)
            return false;
        n = n * kDecimalBase + digit;
    }
    *value = n;
    return true;
}

bool skip_blanks(const char **p, const char *end) {
    const char *from = *p;
    while (*p < end && is_blank(**p))
        ++*p;
    return *p > from;
}

// One line (trimmed): a comment, a blank line, a time (with its entry), or a
// line that cannot be read.
LineKind read_line(const char *p, const char *end, int *d, int *level, int *tenths) {
    if (p == end)
        return LINE_BLANK;
    if (*p == '#')
        return LINE_COMMENT;
    const char *word = p;
    while (p < end && !is_blank(*p))
        ++p;
    *d = -1;
    for (int i = 0; i < COMMON_DIFFICULTIES; ++i)
        if (size_t(p - word) == std::strlen(kDifficultyNames[i]) &&
            strncasecmp(word, kDifficultyNames[i], size_t(p - word)) == 0)
            *d = i;
    int whole = 0;
    if (*d < 0 || !skip_blanks(&p, end) || !read_number(&p, end, BESTTIME_LEVELS, level) || *level < 1 ||
        !skip_blanks(&p, end) || !read_number(&p, end, BESTTIME_MAX_TENTHS / kDecimalBase, &whole))
        return LINE_BAD;
    int tenth = 0, round_up = 0;
    if (p < end && *p == '.') {
        ++p;
        if (p < end && is_digit(*p))
            tenth = *p++ - '0';
        if (p < end && is_digit(*p))
            round_up = *p++ - '0' >= kRoundUpFrom;
        while (p < end && is_digit(*p))
            ++p;
    }
    if (p != end)
        return LINE_BAD;
    *tenths = whole * kDecimalBase + tenth + round_up;
    return *tenths <= BESTTIME_MAX_TENTHS ? LINE_TIME : LINE_BAD;
}

// The entries of the table, one line each.
int format_entries(const int table[COMMON_DIFFICULTIES][BESTTIME_LEVELS], char *out, int at, int size) {
    for (int d = 0; d < COMMON_DIFFICULTIES && at < size; ++d)
        for (int l = 0; l < BESTTIME_LEVELS && at < size; ++l)
            if (table[d][l] != BESTTIME_NONE)
                at += std::snprintf(out + at, size_t(size - at), "%s %d %d.%d\n", kDifficultyNames[d], l + 1,
                                    table[d][l] / kDecimalBase, table[d][l] % kDecimalBase);
    return at;
}

void report_bad_line(const char *path, int line) {
    if (bad_line_reported)
        return;
    bad_line_reported = true;
    COMMON_REPORT(-1, "the best times file %s has a bad line %d; bad lines are skipped and not written back", path,
                  line);
}

bool file_path(char *out, size_t size) { return SETTINGS_path(BESTTIME_FILE_NAME, out, size); }

// Under the save's lock: the times another copy saved since are kept (the
// better of each level wins), and the file's own comments stay.
long produce_save(const unsigned char *current, size_t size, bool whole, unsigned char *out, size_t out_size, char *why,
                  size_t why_size, void *) {
    if (!whole) {
        std::snprintf(why, why_size, "longer than %d bytes, so not the game's file; left as it is", COMMON_FILE_MAX);
        return -1;
    }
    const char *text = reinterpret_cast<const char *>(current);
    const int bad = BESTTIME_parse(text, size, besttime_tenths);
    if (bad) {
        char path[COMMON_PATH_MAX];
        if (file_path(path, sizeof path))
            report_bad_line(path, bad);
    }
    char *o = reinterpret_cast<char *>(out);
    const int room = out_size < size_t(COMMON_FILE_MAX) ? int(out_size) : COMMON_FILE_MAX;
    int at = std::snprintf(o, size_t(room), "%s", kHeader);
    for (const char *line = text, *stop = text + size; line < stop && at < room;) {
        const char *next = static_cast<const char *>(std::memchr(line, '\n', size_t(stop - line)));
        const char *end = next ? next : stop, *from = line;
        trim(&from, &end);
        const size_t length = size_t(end - from);
        const bool header = length == sizeof kHeader - 2 && std::memcmp(from, kHeader, length) == 0;
        if (length && *from == '#' && !header && !std::memchr(from, '\0', length))
            at += std::snprintf(o + at, size_t(room - at), "%.*s\n", int(length), from);
        line = next ? next + 1 : stop;
    }
    at = at < room ? format_entries(besttime_tenths, o, at, room) : at;
    if (at >= room) {
        std::snprintf(why, why_size, "the times and comments do not fit in %d bytes", room);
        return -1;
    }
    return at;
}

// One try of the save; another copy holding the lock leaves it pending.
COMMON_write_status save_now(char *why, size_t why_size) {
    char path[COMMON_PATH_MAX], folder[COMMON_PATH_MAX];
    if (!file_path(path, sizeof path) || !SETTINGS_folder(folder, sizeof folder)) {
        COMMON_REPORT(-1, "the best times' path is too long; they are not kept");
        return COMMON_WRITE_FAILED;
    }
    if (!COMMON_make_folders(folder)) {
        COMMON_REPORT(-1, "cannot make the folder for the best times %s: %s; they are not kept", folder,
                      std::strerror(errno));
        return COMMON_WRITE_FAILED;
    }
    const COMMON_write_status status = COMMON_write_file_produced(path, produce_save, nullptr, why, why_size, 0);
    if (status == COMMON_WRITE_FAILED)
        COMMON_REPORT(-1, "cannot write the best times %s", why);
    return status;
}

// A temporary of this save begins with the file's header (or a part of it,
// when the save was killed early); anything else is not the game's and stays.
// A complete newer one still holds a time.
bool take_leftover(const unsigned char *content, size_t size, bool newer, void *context) {
    const size_t header = sizeof kHeader - 1;
    if (std::memcmp(content, kHeader, size < header ? size : header) != 0)
        return false;
    if (newer)
        BESTTIME_parse(reinterpret_cast<const char *>(content), size, static_cast<int(*)[BESTTIME_LEVELS]>(context));
    return true;
}

void clear(int table[COMMON_DIFFICULTIES][BESTTIME_LEVELS]) {
    for (int d = 0; d < COMMON_DIFFICULTIES; ++d)
        for (int l = 0; l < BESTTIME_LEVELS; ++l)
            table[d][l] = BESTTIME_NONE;
}

} // namespace

int BESTTIME_parse(const char *text, size_t length, int table[COMMON_DIFFICULTIES][BESTTIME_LEVELS]) {
    int first_bad = 0, number = 0;
    for (const char *line = text, *stop = text + length; line < stop;) {
        const char *next = static_cast<const char *>(std::memchr(line, '\n', size_t(stop - line)));
        const char *end = next ? next : stop, *from = line;
        ++number;
        trim(&from, &end);
        int d = 0, level = 0, tenths = 0;
        const LineKind kind = read_line(from, end, &d, &level, &tenths);
        if (kind == LINE_TIME) {
            int &entry = table[d][level - 1];
            if (entry == BESTTIME_NONE || entry > tenths)
                entry = tenths;
        } else if (kind == LINE_BAD && !first_bad) {
            first_bad = number;
        }
        line = next ? next + 1 : stop;
    }
    return first_bad;
}

int BESTTIME_parse(const char *text, int table[COMMON_DIFFICULTIES][BESTTIME_LEVELS]) {
    return BESTTIME_parse(text, std::strlen(text), table);
}

int BESTTIME_format(const int table[COMMON_DIFFICULTIES][BESTTIME_LEVELS], char *out, int size) {
    const int at = format_entries(table, out, std::snprintf(out, size_t(size), "%s", kHeader), size);
    return at < size ? at : -1;
}

void BESTTIME_load() {
    char path[COMMON_PATH_MAX], why[COMMON_PATH_MAX + 64];
    if (!COMMON_save_is_pending(save_now))
        clear(besttime_tenths); // else the times in memory are newer than the file
    if (!file_path(path, sizeof path))
        return;
    // Temporaries of saves that were killed: a complete newer one holds times.
    int recovered[COMMON_DIFFICULTIES][BESTTIME_LEVELS];
    clear(recovered);
    COMMON_clear_atomic_leftovers(path, take_leftover, recovered);
    struct stat st;
    if (lstat(path, &st) == 0 || errno != ENOENT) {
        const long got = COMMON_read_file(path, file_text, sizeof file_text, why, sizeof why);
        if (got < 0) {
            COMMON_REPORT(-1, "cannot read the best times %s; starting without them", why);
        } else if (got > COMMON_FILE_MAX) {
            COMMON_REPORT(-1, "the best times file %s is longer than %d bytes, so not ours; it is not read nor written",
                          path, COMMON_FILE_MAX);
        } else {
            const int bad = BESTTIME_parse(file_text, size_t(got), besttime_tenths);
            if (bad)
                report_bad_line(path, bad);
        }
    }
    bool improved = false;
    for (int d = 0; d < COMMON_DIFFICULTIES; ++d)
        for (int l = 0; l < BESTTIME_LEVELS; ++l) {
            int &entry = besttime_tenths[d][l];
            if (recovered[d][l] != BESTTIME_NONE && (entry == BESTTIME_NONE || recovered[d][l] < entry)) {
                entry = recovered[d][l];
                improved = true;
            }
        }
    if (improved)
        COMMON_save_soon(save_now); // finish the save that was killed
}

int BESTTIME_get(int difficulty, int level) {
    return in_table(difficulty, level) ? besttime_tenths[difficulty][level - 1] : BESTTIME_NONE;
}

void BESTTIME_label(int tenths, char *out, size_t size) {
    std::snprintf(out, size, "Best %d.%d sec.", tenths / 10, tenths % 10);
}

bool BESTTIME_record(int difficulty, int level, int tenths) {
    if (!in_table(difficulty, level) || tenths < 0 || tenths > BESTTIME_MAX_TENTHS)
        return false;
    int &best = besttime_tenths[difficulty][level - 1];
    if (best != BESTTIME_NONE && best <= tenths)
        return false;
    best = tenths;
    COMMON_save_soon(save_now);
    return true;
}
