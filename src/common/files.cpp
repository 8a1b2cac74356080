// files.cpp -- the crash-safe file layer (see files.h): atomic replacement
// under a folder lock, non-blocking reads, and leftovers of killed writes.
#include "common/files.h"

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

namespace {

enum {
    FILE_PATH_MAX = 2 * COMMON_PATH_MAX,
    MAX_LINK_HOPS = 40,  // as the kernel allows
    TEMP_SUFFIX_LEN = 7, // ".XXXXXX"
    // Another copy holds the lock for a few milliseconds, but its flush can take
    // seconds on a busy disk (a wait of 1 s once ran out beside a build, and the
    // racing saves lost a win): wait up to 10 s, then write without the lock, so
    // a copy stuck while holding it never freezes the game.
    LOCK_TRIES = 500,
};
const long kLockRetryNs = 20L * 1000 * 1000;
const mode_t kNewFileMode = 0644;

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

// Locks the folder against other copies of the game; a lock that cannot be had
// within a second is done without (progress matters more than the race).
int lock_folder(const char *folder) {
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const timespec pause = {0, kLockRetryNs};
    for (int i = 0; i < LOCK_TRIES && flock(fd, LOCK_EX | LOCK_NB) != 0; ++i)
        nanosleep(&pause, nullptr);
    return fd;
}

void unlock_folder(int fd) {
    if (fd >= 0)
        close(fd); // closing drops the lock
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

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return kNewFileMode & ~mask;
}

} // namespace

bool COMMON_write_file_atomically(const char *path, const void *data, size_t size, char *why, size_t why_size,
                                  COMMON_merge_fn merge, void *context) {
    char target[FILE_PATH_MAX], folder[FILE_PATH_MAX], temp[FILE_PATH_MAX];
    if (!resolve_links(path, target))
        return fail(why, why_size, path, errno == ELOOP ? std::strerror(ELOOP) : "name too long");
    if (std::snprintf(temp, sizeof temp, "%s.XXXXXX", target) >= int(sizeof temp))
        return fail(why, why_size, path, "name too long");
    folder_of(target, folder);
    const int lock = lock_folder(folder);
    if (lock < 0) {
        const int error = errno;
        return fail(why, why_size, path, std::strerror(error));
    }

    // The current file: its mode is kept, its content offered to the merge. A file
    // that is there but cannot be read is never replaced.
    struct stat st;
    mode_t mode = new_file_mode();
    bool existed = false;
    unsigned char current[COMMON_MERGE_MAX];
    ssize_t current_size = 0;
    const int old = open_regular(target, &st);
    if (old < 0 && errno != ENOENT) {
        const int error = errno;
        unlock_folder(lock);
        return fail(why, why_size, path, reason_of(error));
    }
    if (old >= 0) {
        existed = true;
        mode = st.st_mode & 07777;
        current_size = read_up_to(old, current, sizeof current);
        const int error = errno;
        close(old);
        if (current_size < 0) {
            unlock_folder(lock);
            return fail(why, why_size, path, std::strerror(error));
        }
    }
    if (merge)
        merge(current, size_t(current_size), context);

    const int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        unlock_folder(lock);
        return fail(why, why_size, path, std::strerror(error));
    }
    bool ok = fchmod(fd, mode) == 0;
    if (ok && existed && geteuid() == 0 && fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Root saving a player's file keeps the player as its owner where it can.
    }
    ok = ok && write_all(fd, static_cast<const unsigned char *>(data), size) && fsync(fd) == 0;
    int error = errno;
    ok = (close(fd) == 0) && ok;
    if (ok && rename(temp, target) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        unlink(temp);
        unlock_folder(lock);
        return fail(why, why_size, path, std::strerror(error ? error : EIO));
    }
    fsync(lock); // the folder: makes the rename itself durable
    unlock_folder(lock);
    return true;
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
    const size_t name_len = std::strlen(name);
    const int lock = lock_folder(folder);
    if (lock < 0)
        return 0;
    struct stat saved;
    const bool have_saved = stat(target, &saved) == 0;
    DIR *dir = opendir(folder);
    int removed = 0;
    for (const dirent *entry = dir ? readdir(dir) : nullptr; entry; entry = readdir(dir)) {
        // Only names mkostemp gave: "<name>." and six more characters.
        if (std::strlen(entry->d_name) != name_len + TEMP_SUFFIX_LEN ||
            std::strncmp(entry->d_name, name, name_len) != 0 || entry->d_name[name_len] != '.')
            continue;
        if (std::snprintf(leftover, sizeof leftover, "%s/%s", folder, entry->d_name) >= int(sizeof leftover))
            continue;
        struct stat st;
        const int fd = open_regular(leftover, &st);
        if (fd < 0)
            continue; // not a regular file: not ours
        unsigned char content[COMMON_MERGE_MAX];
        const ssize_t n = read_up_to(fd, content, sizeof content);
        close(fd);
        const bool newer = !have_saved || st.st_mtim.tv_sec > saved.st_mtim.tv_sec ||
                           (st.st_mtim.tv_sec == saved.st_mtim.tv_sec && st.st_mtim.tv_nsec > saved.st_mtim.tv_nsec);
        if (take && n >= 0)
            take(content, size_t(n), newer, context);
        if (unlink(leftover) == 0)
            ++removed;
    }
    if (dir)
        closedir(dir);
    unlock_folder(lock);
    return removed;
}
