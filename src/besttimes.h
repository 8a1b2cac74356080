// besttimes.h -- the best clear time of each level at each difficulty, kept in
// its own file beside the settings ("best-times").
#pragma once

#include "common/shared.h"

#include <cstddef>

enum {
    BESTTIME_LEVELS = 10, // indexed by level - 1
    BESTTIME_NONE = -1,   // no clear time yet
    BESTTIME_MAX_TENTHS = 99999,
};

#define BESTTIME_FILE_NAME "best-times"

// Clear times in tenths of a second; BESTTIME_NONE where a level has none.
// Indexed by difficulty code - COMMON_DIFFICULTY_EASY, then by level - 1.
extern int besttime_tenths[COMMON_DIFFICULTIES][BESTTIME_LEVELS];

// Reads the file (and the times of a killed save's complete temporary); a
// missing file means no times yet, a bad line is skipped and reported on
// standard error once a run.
void BESTTIME_load();
// The best time of a level (1..10) at a difficulty (0 easy, 1 medium, 2 hard),
// or BESTTIME_NONE.
int BESTTIME_get(int difficulty, int level);
// "Best 12.3 sec.": how the menu and the round end show a best time (tenths).
void BESTTIME_label(int tenths, char *out, size_t size);
// Records a clear time. When it beats the best (or is the first), keeps it,
// saves the file (atomically, merged with the times another copy of the game
// saved; pending while another copy holds the lock) and returns true.
bool BESTTIME_record(int difficulty, int level, int tenths);
// Parses length bytes of the file's text into table: a time read replaces an
// entry that has none or a longer one (entries not named keep their value).
// Returns the number of the first bad line, 0 when every line is good.
int BESTTIME_parse(const char *text, size_t length, int table[COMMON_DIFFICULTIES][BESTTIME_LEVELS]);
// The same for text ending at its first NUL.
int BESTTIME_parse(const char *text, int table[COMMON_DIFFICULTIES][BESTTIME_LEVELS]);
// Writes the table as the file's text; the length, or -1 when it does not fit.
int BESTTIME_format(const int table[COMMON_DIFFICULTIES][BESTTIME_LEVELS], char *out, int size);
