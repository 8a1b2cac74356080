// files.h -- the crash-safe file layer under the save files: replace a file
// whole or not at all, read one without blocking, and recover what a killed
// write left behind. Plain POSIX: no Allegro, no OpenGL.
#pragma once

#include <cstddef>

// Longest file content handed to a merge or leftover callback (its first bytes).
enum { COMMON_MERGE_MAX = 4096 };

// Called with the target's current content (empty when there is none) just
// before the new content is written, so the caller can fold it into its data.
typedef void (*COMMON_merge_fn)(const unsigned char *current, size_t size, void *context);
// Called for each temporary file that a killed write left behind: its content,
// and whether it is newer than the file it was meant to replace.
typedef void (*COMMON_leftover_fn)(const unsigned char *content, size_t size, bool newer, void *context);

// Replaces the file at path with size bytes of data so that, whatever happens
// (a kill, a full disk), the file holds either its old or its new content. A
// symbolic link is followed to its target, which is replaced beside itself: a
// temporary "<target>.XXXXXX" is written and flushed to disk, renamed over the
// target, and the folder flushed. The file keeps its mode (0644 less the umask
// when it is new). A target that exists but is not a readable regular file is
// left alone. Writes (and merge) run under a lock on the folder that other
// copies of the game take too. On failure returns false with "<path>: <reason>"
// in why; the old file is then untouched and no temporary file stays.
bool COMMON_write_file_atomically(const char *path, const void *data, size_t size, char *why, size_t why_size,
                                  COMMON_merge_fn merge = nullptr, void *context = nullptr);
// Reads at most size bytes from the start of path (through symbolic links) if it
// is a regular file, never blocking: a FIFO or a folder in its place is refused.
// The count read, or -1 with "<path>: <reason>" in why.
long COMMON_read_file(const char *path, void *buffer, size_t size, char *why, size_t why_size);
// Hands each temporary file left by a killed write of path to take (if given),
// then removes it. Returns how many were removed.
int COMMON_clear_atomic_leftovers(const char *path, COMMON_leftover_fn take = nullptr, void *context = nullptr);
