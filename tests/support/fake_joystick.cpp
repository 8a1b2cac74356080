// fake_joystick.cpp -- an LD_PRELOAD library for the gamepad test: a virtual
// gamepad for machines with no /dev/input. Opening /dev/input/js0 opens the
// FIFO named by PINECREST_FAKE_JOYSTICK instead, which the test feeds with the
// kernel's js_event records, and the joystick ioctls on it answer as Linux's
// joystick driver does for an Xbox-style pad (8 axes, 11 buttons). Allegro's
// own joystick driver reads it unchanged; the game itself is not changed.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

const char kDevice[] = "/dev/input/js0";
const unsigned char kAxes = 8, kButtons = 11;
const int kVersion = 0x020100; // the joystick API version the kernel reports
const char kName[] = "Pinecrest virtual pad";
int fake_fd = -1;

template <typename F> F next(const char *name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }

const char *fifo_for(const char *path) {
    const char *fifo = std::getenv("PINECREST_FAKE_JOYSTICK");
    return fifo && *fifo && path && std::strcmp(path, kDevice) == 0 ? fifo : nullptr;
}

int take(int fd) {
    fake_fd = fd;
    return fd;
}

} // namespace

extern "C" {

// open and open64 both lead to the pad's FIFO; the mode is read only when a
// file may be created, as the C library does.
#define PINECREST_FAKE_OPEN(name)                                                                                      \
    int name(const char *path, int flags, ...) {                                                                       \
        static auto real = next<int (*)(const char *, int, ...)>(#name);                                               \
        mode_t mode = 0;                                                                                               \
        if (flags & O_CREAT) {                                                                                         \
            va_list args;                                                                                              \
            va_start(args, flags);                                                                                     \
            mode = mode_t(va_arg(args, int));                                                                          \
            va_end(args);                                                                                              \
        }                                                                                                              \
        if (const char *fifo = fifo_for(path))                                                                         \
            return take(real(fifo, flags, mode));                                                                      \
        return real(path, flags, mode);                                                                                \
    }

PINECREST_FAKE_OPEN(open)
PINECREST_FAKE_OPEN(open64)

int ioctl(int fd, unsigned long request, ...) {
    static auto real = next<int (*)(int, unsigned long, ...)>("ioctl");
    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);
    if (fd < 0 || fd != fake_fd)
        return real(fd, request, arg);
    if (request == JSIOCGVERSION) {
        *static_cast<int *>(arg) = kVersion;
        return 0;
    }
    if (request == JSIOCGAXES) {
        *static_cast<unsigned char *>(arg) = kAxes;
        return 0;
    }
    if (request == JSIOCGBUTTONS) {
        *static_cast<unsigned char *>(arg) = kButtons;
        return 0;
    }
    if (_IOC_TYPE(request) == 'j' && _IOC_NR(request) == _IOC_NR(JSIOCGNAME(0))) {
        const size_t size = _IOC_SIZE(request);
        if (size > 0) {
            std::strncpy(static_cast<char *>(arg), kName, size - 1);
            static_cast<char *>(arg)[size - 1] = '\0';
        }
        return int(std::strlen(kName));
    }
    errno = ENOTTY;
    return -1;
}

int close(int fd) {
    static auto real = next<int (*)(int)>("close");
    if (fd == fake_fd)
        fake_fd = -1;
    return real(fd);
}

} // extern "C"
