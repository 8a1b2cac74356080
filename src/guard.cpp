// guard.cpp -- a small parent process that keeps the player's desktop video mode:
// the game runs as its child; if the child dies without restoring the mode
// (SIGKILL, a crash), the guard switches the display back.
#include "guard.h"

#include "endings.h"

#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// ==== module-private state ===================================================

namespace {

const int kPassedOnSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile pid_t guard_child = 0;              // the game, once started
volatile sig_atomic_t guard_exit_status = 1; // what the guard returns if X fails it

const char kXLostMessage[] = "\nPinecrest: the X display went away while the desktop mode was being restored.\n";

// Async-signal-safe: passes the signal on to the game, which ends in order.
void pass_on(int signal_number) {
    if (guard_child > 0)
        kill(guard_child, signal_number);
}

// The display died under the guard: say so and end with the game's status.
int on_x_io_error(Display *) {
    ssize_t written = write(STDERR_FILENO, kXLostMessage, sizeof kXLostMessage - 1);
    (void)written;
    _exit(guard_exit_status);
}

void block_passed_on_signals(int how, sigset_t *old) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : kPassedOnSignals)
        sigaddset(&set, signal_number);
    sigprocmask(how, &set, old);
}

bool read_mode_line(Display *display, int screen, GUARD_mode *mode) {
    int dotclock = 0;
    XF86VidModeModeLine line;
    std::memset(&line, 0, sizeof line);
    if (!XF86VidModeGetModeLine(display, screen, &dotclock, &line))
        return false;
    if (line.privsize > 0 && line.c_private)
        XFree(line.c_private);
    mode->width = line.hdisplay;
    mode->height = line.vdisplay;
    mode->dotclock = dotclock;
    mode->htotal = line.htotal;
    mode->vtotal = line.vtotal;
    mode->viewport_x = mode->viewport_y = 0;
    XF86VidModeGetViewPort(display, screen, &mode->viewport_x, &mode->viewport_y);
    return true;
}

bool same_mode(const GUARD_mode &a, const GUARD_mode &b) {
    return a.width == b.width && a.height == b.height && a.dotclock == b.dotclock && a.htotal == b.htotal &&
           a.vtotal == b.vtotal;
}

// Opens $DISPLAY if it can switch video modes; nullptr otherwise.
Display *open_mode_display() {
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int event_base = 0, error_base = 0;
    if (!XF86VidModeQueryExtension(display, &event_base, &error_base)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return display;
}

int wait_for_game(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return 1;
    if (WIFSIGNALED(status)) {
        const int signal_number = WTERMSIG(status);
        const char *name = sigabbrev_np(signal_number);
        std::fprintf(stderr, "\nPinecrest: the game was ended by SIG%s (signal %d).\n", name ? name : "?",
                     signal_number);
        return GUARD_SIGNAL_BASE + signal_number;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

// ==== public operations ======================================================

int GUARD_read_mode(GUARD_mode *mode) {
    Display *display = open_mode_display();
    if (!display)
        return 0;
    const bool ok = read_mode_line(display, DefaultScreen(display), mode);
    XCloseDisplay(display);
    return ok ? 1 : 0;
}

int GUARD_restore_mode(const GUARD_mode &mode) {
    Display *display = open_mode_display();
    if (!display)
        return -1;
    const int screen = DefaultScreen(display);
    GUARD_mode now;
    int result = 0;
    if (!read_mode_line(display, screen, &now)) {
        result = -1;
    } else if (!same_mode(now, mode)) {
        result = -1;
        int count = 0;
        XF86VidModeModeInfo **modes = nullptr;
        if (XF86VidModeGetAllModeLines(display, screen, &count, &modes)) {
            for (int i = 0; i < count && result < 0; ++i) {
                const XF86VidModeModeInfo &info = *modes[i];
                const GUARD_mode candidate = {
                    info.hdisplay, info.vdisplay, int(info.dotclock), info.htotal, info.vtotal, 0, 0};
                if (same_mode(candidate, mode) && XF86VidModeSwitchToMode(display, screen, modes[i])) {
                    XF86VidModeSetViewPort(display, screen, mode.viewport_x, mode.viewport_y);
                    result = 1;
                }
            }
            XFree(modes);
        }
    }
    XSync(display, False);
    XCloseDisplay(display);
    return result;
}

int GUARD_run(int (*game)()) {
    XIOErrorHandler previous = XSetIOErrorHandler(on_x_io_error);
    GUARD_mode desktop;
    if (!GUARD_read_mode(&desktop)) {
        XSetIOErrorHandler(previous);
        return game(); // nothing to guard: no display, or no mode switching
    }

    sigset_t old_mask;
    block_passed_on_signals(SIG_BLOCK, &old_mask);
    const pid_t guard_pid = getpid();
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "\nPinecrest: cannot start the desktop guard (%s); playing without it.\n",
                     std::strerror(errno));
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
        XSetIOErrorHandler(previous);
        return game();
    }
    if (child == 0) {
        // The game: ends in order if the guard is killed.
        XSetIOErrorHandler(previous);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
        if (getppid() != guard_pid)
            raise(SIGTERM);
        return game();
    }

    guard_child = child;
    ENDINGS_handle_stop_signals(pass_on);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);

    const int status = wait_for_game(child);
    guard_exit_status = status;
    if (status != 0 && GUARD_restore_mode(desktop) > 0)
        std::fprintf(stderr, "\nPinecrest: the desktop mode %dx%d was restored.\n", desktop.width, desktop.height);
    return status;
}
