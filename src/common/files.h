// files.h -- the crash-safe file layer under the save files: replace a file
// whole or not at all, read one without blocking, and recover what a killed
// write left behind, and saves that wait for another copy of the game off the
// main loop. Plain POSIX: no Allegro, no OpenGL.
#pragma once

#include <cstddef>

// Longest file the game reads or merges whole; its own files are far smaller.
enum { COMMON_FILE_MAX = 65536 };
// A save's temporary is "<file>" COMMON_TEMP_MARKER "XXXXXX" (six letters or
// digits): a name no player would choose, so that only the game's own
// leftovers are ever removed.
#define COMMON_TEMP_MARKER ".pinecrest-save-"
// Waits for another copy of the game to finish saving, never on the main
// loop: the longest a save may wait (COMMON_LOCK_WAIT_MS), and the time the
// pending saves are given when the run ends.
enum { COMMON_LOCK_WAIT_MS = 10000, COMMON_FINAL_SAVE_WAIT_MS = 5000 };

// Called with the target's current content (empty when there is none) just
// before the new content is written, so the caller can fold it into its data.
typedef void (*COMMON_merge_fn)(const unsigned char *current, size_t size, void *context);
// Called for each temporary file a killed save left behind, once its name,
// owner and size have shown it may be the game's: its content, and whether it
// is newer than the file it was meant to replace. True when the content is
// the game's own: the file is then removed. False leaves it alone.
typedef bool (*COMMON_leftover_fn)(const unsigned char *content, size_t size, bool newer, void *context);
// Makes a file's new content under the lock from its current content (size 0
// when there is none; whole is false when the file is longer than
// COMMON_FILE_MAX and only its start is given): writes at most out_size bytes
// to out and returns the count, or -1 with the reason in why to leave the file
// as it is.
typedef long (*COMMON_produce_fn)(const unsigned char *current, size_t size, bool whole, unsigned char *out,
                                  size_t out_size, char *why, size_t why_size, void *context);

enum COMMON_write_status {
    COMMON_WRITE_DONE,
    COMMON_WRITE_FAILED, // why says what and the file is untouched
    COMMON_WRITE_BUSY,   // another copy of the game holds the folder's lock: nothing done
};

// Replaces the file at path so that, whatever happens (a kill, a full disk),
// it holds either its old or its new content. A symbolic link is followed to
// its target, which is replaced beside itself: a temporary (COMMON_TEMP_MARKER)
// is written and flushed to disk, renamed over the target, and the folder
// flushed. The file keeps its mode (0644 less the umask when it is new); run
// as root, it keeps its owner, and a new file belongs to its folder's owner. A
// target that exists but is not a readable regular file is left alone. The
// content is made by produce under a lock on the folder that other copies of
// the game take too, waited for at most lock_wait_ms (0: one try); the file is
// never written without it. On failure why holds "<path>: <reason>", the old
// file is untouched and no temporary stays.
COMMON_write_status COMMON_write_file_produced(const char *path, COMMON_produce_fn produce, void *context, char *why,
                                               size_t why_size, long lock_wait_ms);
// The same for given bytes (merge, if given, sees the current content first),
// waiting at most COMMON_LOCK_WAIT_MS for the lock; true when written.
bool COMMON_write_file_atomically(const char *path, const void *data, size_t size, char *why, size_t why_size,
                                  COMMON_merge_fn merge = nullptr, void *context = nullptr);
// Reads at most size bytes from the start of path (through symbolic links) if it
// is a regular file, never blocking: a FIFO or a folder in its place is refused.
// The count read, or -1 with "<path>: <reason>" in why.
long COMMON_read_file(const char *path, void *buffer, size_t size, char *why, size_t why_size);
// Hands each temporary file left by a killed write of path to take, and
// removes those it owns as the game's (without take: every one whose name,
// owner and size fit). Skipped while another copy of the game is saving in
// that folder. Returns how many were removed.
int COMMON_clear_atomic_leftovers(const char *path, COMMON_leftover_fn take = nullptr, void *context = nullptr);
// Creates folder and its missing parents, as mkdir -p does. Run as root, each
// folder it creates belongs to the owner of the folder it is made in (a
// player's home stays the player's). False with errno set on failure.
bool COMMON_make_folders(const char *folder);

// ---- saves that never freeze the picture ---------------------------------------
// A module's save, tried without waiting for the lock: it reports its own
// failures, and returns COMMON_WRITE_BUSY (with "<path>: <reason>" in why)
// while another copy of the game holds the lock.
typedef COMMON_write_status (*COMMON_save_fn)(char *why, size_t why_size);
// Runs save now. When another copy holds the lock, says so in one line and
// keeps the save pending: it is tried again each frame until it is done.
void COMMON_save_soon(COMMON_save_fn save);
// True while save waits for the lock (its data in memory is newer than the file).
bool COMMON_save_is_pending(COMMON_save_fn save);
// One more try of every pending save (once a frame, by the main loop).
void COMMON_retry_pending_saves();
// Before the run ends: keeps trying the pending saves for at most wait_ms;
// each one still pending then is reported as not saved.
void COMMON_finish_pending_saves(long wait_ms);
