// files.cpp -- the crash-safe file layer (see files.h): atomic replacement
// under a folder lock, non-blocking reads, and leftovers of killed writes.
#include "common/files.h"

#include "common/report.h"
#include "common/shared.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// ==== crash-safe files =========================================================

namespace {

enum {
    FILE_PATH_MAX = 2 * COMMON_PATH_MAX,
    WHY_MAX = FILE_PATH_MAX + 256,
    MAX_LINK_HOPS = 40,    // as the kernel allows
    TEMP_RANDOM_LEN = 6,   // mkostemp's "XXXXXX"
    PENDING_SAVES_MAX = 8, // more than the game's files
};
const long kLockRetryMs = 20;
const mode_t kNewFileMode = 0644;

// The file layer runs on the main thread only: its buffers are fixed.
unsigned char file_current[COMMON_FILE_MAX + 1]; // the target's content, one byte more to see a longer file
unsigned char file_next[COMMON_FILE_MAX];        // the content a producer makes

// Follows symbolic links from path to the file they end at (which need not
// exist yet). False when the name grows too long or the links loop.
bool resolve_links(const char *path, char (&out)[FILE_PATH_MAX]) {
    if (std::snprintf(out, sizeof out, "%s", path) >= int(sizeof out))
        return false;
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        struct stat st;
        if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        char target[FILE_PATH_MAX];
        const ssize_t n = readlink(out, target, sizeof target - 1);
        if (n < 0)
            return true;
        target[n] = '\0';
        if (target[0] == '/') {
            std::snprintf(out, sizeof out, "%s", target);
        } else {
            char *slash = std::strrchr(out, '/');
            char joined[FILE_PATH_MAX];
            const int len = slash ? std::snprintf(joined, sizeof joined, "%.*s/%s", int(slash - out), out, target)
                                  : std::snprintf(joined, sizeof joined, "%s", target);
            if (len >= int(sizeof joined))
                return false;
            std::snprintf(out, sizeof out, "%s", joined);
        }
    }
    errno = ELOOP;
    return false;
}

// The folder that holds path ("." for a bare name, "/" for the root).
void folder_of(const char *path, char (&out)[FILE_PATH_MAX]) {
    const char *slash = std::strrchr(path, '/');
    if (!slash)
        std::snprintf(out, sizeof out, ".");
    else if (slash == path)
        std::snprintf(out, sizeof out, "/");
    else
        std::snprintf(out, sizeof out, "%.*s", int(slash - path), path);
}

// Takes the lock on an open folder that every copy of the game takes before
// it saves there, trying for at most wait_ms (0: once). False when another
// copy still holds it.
bool lock_folder(int folder_fd, long wait_ms) {
    const timespec pause = {0, kLockRetryMs * 1000 * 1000};
    for (long waited = 0;; waited += kLockRetryMs) {
        if (flock(folder_fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return true; // a folder that cannot be locked at all (some network file systems): nothing to race with
        if (waited >= wait_ms)
            return false;
        nanosleep(&pause, nullptr);
    }
}

// Opens path for reading only if it is a regular file, without ever blocking
// (a FIFO or a device in its place is refused). -1 with errno on failure.
int open_regular(const char *path, struct stat *st) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    if (fstat(fd, st) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st->st_mode)) {
        close(fd);
        errno = S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    return fd;
}

// Reads up to size bytes; the count read, or -1.
ssize_t read_up_to(int fd, unsigned char *buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += size_t(n);
    }
    return ssize_t(got);
}

bool write_all(int fd, const unsigned char *data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

const char *reason_of(int error) { return error == EINVAL ? "not a regular file" : std::strerror(error); }

bool fail(char *why, size_t why_size, const char *path, const char *reason) {
    if (why && why_size)
        std::snprintf(why, why_size, "%s: %s", path, reason);
    return false;
}

COMMON_write_status failed(char *why, size_t why_size, const char *path, const char *reason) {
    fail(why, why_size, path, reason);
    return COMMON_WRITE_FAILED;
}

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return kNewFileMode & ~mask;
}

// True when name is "<base>" COMMON_TEMP_MARKER and six letters or digits: a
// temporary of the game's own save of base.
bool is_temp_name(const char *name, const char *base) {
    const size_t base_len = std::strlen(base), marker_len = std::strlen(COMMON_TEMP_MARKER);
    if (std::strlen(name) != base_len + marker_len + TEMP_RANDOM_LEN || std::strncmp(name, base, base_len) != 0 ||
        std::strncmp(name + base_len, COMMON_TEMP_MARKER, marker_len) != 0)
        return false;
    for (const char *c = name + base_len + marker_len; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')))
            return false;
    return true;
}

// Given bytes as a producer: the merge sees the current content, then the
// bytes (which the merge may have changed) are the new content.
struct GivenContent {
    const void *data;
    size_t size;
    COMMON_merge_fn merge;
    void *context;
};

long produce_given(const unsigned char *current, size_t size, bool, unsigned char *out, size_t out_size, char *why,
                   size_t why_size, void *context) {
    const GivenContent &given = *static_cast<const GivenContent *>(context);
    if (given.merge)
        given.merge(current, size, given.context);
    if (given.size > out_size) {
        std::snprintf(why, why_size, "the content is too long (%zu bytes)", given.size);
        return -1;
    }
    std::memcpy(out, given.data, given.size);
    return long(given.size);
}

} // namespace

COMMON_write_status COMMON_write_file_produced(const char *path, COMMON_produce_fn produce, void *context, char *why,
                                               size_t why_size, long lock_wait_ms) {
    char target[FILE_PATH_MAX], folder[FILE_PATH_MAX], temp[FILE_PATH_MAX];
    if (!resolve_links(path, target))
        return failed(why, why_size, path, errno == ELOOP ? std::strerror(ELOOP) : "name too long");
    if (std::snprintf(temp, sizeof temp, "%s%sXXXXXX", target, COMMON_TEMP_MARKER) >= int(sizeof temp))
        return failed(why, why_size, path, "name too long");
    folder_of(target, folder);
    const int lock = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0)
        return failed(why, why_size, path, std::strerror(errno));
    if (!lock_folder(lock, lock_wait_ms)) {
        close(lock);
        fail(why, why_size, path, "another copy of the game is saving in this folder");
        return COMMON_WRITE_BUSY;
    }
    // Closing the folder drops the lock, on every way out below.
    struct stat folder_st;
    const bool have_folder_st = fstat(lock, &folder_st) == 0;

    // The current file: its mode is kept, its content handed to the producer.
    // A file that is there but cannot be read is never replaced.
    struct stat st;
    mode_t mode = new_file_mode();
    bool existed = false;
    ssize_t current_size = 0;
    const int old = open_regular(target, &st);
    if (old < 0 && errno != ENOENT) {
        const int error = errno;
        close(lock);
        return failed(why, why_size, path, reason_of(error));
    }
    if (old >= 0) {
        existed = true;
        mode = st.st_mode & 07777;
        current_size = read_up_to(old, file_current, sizeof file_current);
        const int error = errno;
        close(old);
        if (current_size < 0) {
            close(lock);
            return failed(why, why_size, path, std::strerror(error));
        }
    }
    const bool whole = current_size <= COMMON_FILE_MAX;
    char reason[WHY_MAX] = "";
    const long length = produce(file_current, whole ? size_t(current_size) : size_t(COMMON_FILE_MAX), whole, file_next,
                                sizeof file_next, reason, sizeof reason, context);
    if (length < 0 || size_t(length) > sizeof file_next) {
        close(lock);
        return failed(why, why_size, path, reason[0] ? reason : "nothing to write");
    }

    const int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        close(lock);
        return failed(why, why_size, path, std::strerror(error));
    }
    bool ok = fchmod(fd, mode) == 0;
    if (ok && geteuid() == 0) {
        // Root saving in a player's home: an old file keeps its owner, a new one
        // belongs to the folder's owner, so the player can still save there.
        const uid_t uid = existed ? st.st_uid : have_folder_st ? folder_st.st_uid : 0;
        const gid_t gid = existed ? st.st_gid : have_folder_st ? folder_st.st_gid : 0;
        if ((uid != 0 || gid != 0) && fchown(fd, uid, gid) != 0) {
            // Where the owner cannot be given (a file system without owners) the file is still saved.
        }
    }
    ok = ok && write_all(fd, file_next, size_t(length)) && fsync(fd) == 0;
    int error = errno;
    ok = (close(fd) == 0) && ok;
    if (ok && rename(temp, target) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        unlink(temp);
        close(lock);
        return failed(why, why_size, path, std::strerror(error ? error : EIO));
    }
    fsync(lock); // the folder: makes the rename itself durable
    close(lock);
    return COMMON_WRITE_DONE;
}

bool COMMON_write_file_atomically(const char *path, const void *data, size_t size, char *why, size_t why_size,
                                  COMMON_merge_fn merge, void *context) {
    GivenContent given = {data, size, merge, context};
    return COMMON_write_file_produced(path, produce_given, &given, why, why_size, COMMON_LOCK_WAIT_MS) ==
           COMMON_WRITE_DONE;
}

long COMMON_read_file(const char *path, void *buffer, size_t size, char *why, size_t why_size) {
    char target[FILE_PATH_MAX];
    if (!resolve_links(path, target))
        return fail(why, why_size, path, errno == ELOOP ? std::strerror(ELOOP) : "name too long"), -1;
    struct stat st;
    const int fd = open_regular(target, &st);
    if (fd < 0) {
        const int error = errno;
        return fail(why, why_size, path, reason_of(error)), -1;
    }
    const ssize_t n = read_up_to(fd, static_cast<unsigned char *>(buffer), size);
    const int error = errno;
    close(fd);
    if (n < 0)
        return fail(why, why_size, path, std::strerror(error)), -1;
    return long(n);
}

int COMMON_clear_atomic_leftovers(const char *path, COMMON_leftover_fn take, void *context) {
    char target[FILE_PATH_MAX], folder[FILE_PATH_MAX], leftover[FILE_PATH_MAX];
    if (!resolve_links(path, target))
        return 0;
    folder_of(target, folder);
    const char *slash = std::strrchr(target, '/');
    const char *name = slash ? slash + 1 : target;
    const int lock = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0)
        return 0;
    // A copy of the game saving there right now owns the temporary it writes:
    // the next start clears what is left.
    struct stat folder_st;
    if (!lock_folder(lock, 0) || fstat(lock, &folder_st) != 0) {
        close(lock);
        return 0;
    }
    struct stat saved;
    const bool have_saved = stat(target, &saved) == 0;
    DIR *dir = opendir(folder);
    int removed = 0;
    for (const dirent *entry = dir ? readdir(dir) : nullptr; entry; entry = readdir(dir)) {
        if (!is_temp_name(entry->d_name, name))
            continue;
        if (std::snprintf(leftover, sizeof leftover, "%s/%s", folder, entry->d_name) >= int(sizeof leftover))
            continue;
        struct stat st;
        const int fd = open_regular(leftover, &st);
        if (fd < 0)
            continue; // not a regular file: not ours
        // Written by this user, or by root for the folder's owner; never longer
        // than the game's files.
        const bool owned = st.st_uid == geteuid() || st.st_uid == folder_st.st_uid;
        const ssize_t n = owned && st.st_size <= COMMON_FILE_MAX ? read_up_to(fd, file_current, COMMON_FILE_MAX) : -1;
        close(fd);
        if (n < 0)
            continue;
        const bool newer = !have_saved || st.st_mtim.tv_sec > saved.st_mtim.tv_sec ||
                           (st.st_mtim.tv_sec == saved.st_mtim.tv_sec && st.st_mtim.tv_nsec > saved.st_mtim.tv_nsec);
        if (take && !take(file_current, size_t(n), newer, context))
            continue;
        if (unlink(leftover) == 0)
            ++removed;
    }
    if (dir)
        closedir(dir);
    close(lock);
    return removed;
}

bool COMMON_make_folders(const char *folder) {
    char path[FILE_PATH_MAX];
    if (std::snprintf(path, sizeof path, "%s", folder) >= int(sizeof path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    // Each parent in turn, as mkdir -p does.
    for (char *slash = std::strchr(path + 1, '/');; slash = std::strchr(slash + 1, '/')) {
        if (slash)
            *slash = '\0';
        if (mkdir(path, 0755) == 0) {
            if (geteuid() == 0) {
                // Root (sudo keeping HOME) makes it in a player's folder: it is the player's.
                char parent[FILE_PATH_MAX];
                folder_of(path, parent);
                struct stat parent_st;
                const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (fd >= 0 && stat(parent, &parent_st) == 0 && parent_st.st_uid != 0 &&
                    fchown(fd, parent_st.st_uid, parent_st.st_gid) != 0) {
                    // A file system without owners: the folder stays as made.
                }
                if (fd >= 0)
                    close(fd);
            }
        } else if (errno != EEXIST) {
            return false;
        }
        if (!slash)
            return true;
        *slash = '/';
    }
}

// ==== saves that never freeze the picture =====================================

namespace {

COMMON_save_fn pending_saves[PENDING_SAVES_MAX]; // waiting for another copy's lock
int pending_count = 0;

void drop_pending(int index) {
    pending_saves[index] = pending_saves[--pending_count];
    pending_saves[pending_count] = nullptr;
}

long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace

void COMMON_save_soon(COMMON_save_fn save) {
    if (COMMON_save_is_pending(save))
        return; // the next try writes what is in memory then
    char why[WHY_MAX] = "";
    if (save(why, sizeof why) != COMMON_WRITE_BUSY)
        return;
    if (pending_count == PENDING_SAVES_MAX) {
        COMMON_REPORT(-1, "%s; this save is not kept", why);
        return;
    }
    pending_saves[pending_count++] = save;
    COMMON_REPORT(0, "%s; the save waits for it and follows", why);
}

bool COMMON_save_is_pending(COMMON_save_fn save) {
    for (int i = 0; i < pending_count; ++i)
        if (pending_saves[i] == save)
            return true;
    return false;
}

void COMMON_retry_pending_saves() {
    char why[WHY_MAX];
    for (int i = pending_count - 1; i >= 0; --i)
        if (pending_saves[i](why, sizeof why) != COMMON_WRITE_BUSY)
            drop_pending(i);
}

void COMMON_finish_pending_saves(long wait_ms) {
    const long start = now_ms();
    const timespec pause = {0, kLockRetryMs * 1000 * 1000};
    char why[WHY_MAX];
    while (pending_count > 0) {
        const bool last = now_ms() - start >= wait_ms;
        for (int i = pending_count - 1; i >= 0; --i) {
            const COMMON_write_status status = pending_saves[i](why, sizeof why);
            if (status != COMMON_WRITE_BUSY) {
                drop_pending(i);
            } else if (last) {
                COMMON_REPORT(-1, "%s (waited %.1f s): this save could not be made before the game ended", why,
                              double(wait_ms) / 1000);
                drop_pending(i);
            }
        }
        if (pending_count > 0)
            nanosleep(&pause, nullptr);
    }
}
