// guard.cpp -- a small parent process that keeps the player's desktop video mode:
// the game runs as its child; if the child dies without restoring the mode
// (SIGKILL, a crash), the guard switches the display back.
#include "guard.h"

#include "common/shared.h" // COMMON_DISPLAY_W, COMMON_DISPLAY_H
#include "endings.h"

#include <X11/Xatom.h>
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

// The guard's own process name, so that "killall pinecrest" (even -9) ends
// only the game and the guard still puts the desktop's mode back.
const char kGuardProcessName[] = "pinecrest-guard";
// The desktop's own mode, as the first running copy found it, is kept on the
// root window while any copy runs: a second copy started while the first one
// shows 800x600 then knows the mode to go back to. Each running guard marks
// a small window of its own with kGuardMarkAtom; the server destroys it when
// the guard's connection closes, however the guard ends.
const char kDesktopModeAtom[] = "_PINECREST_DESKTOP_MODE";
const char kGuardMarkAtom[] = "_PINECREST_GUARD";
const int kModeFields = 7; // width height dotclock htotal vtotal viewport_x viewport_y
const int kModeTextMax = 128;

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

// Opens $DISPLAY if it can switch video modes; nullptr otherwise. A display
// that cannot is closed, or with keep_other handed back there instead.
Display *open_mode_display(Display **keep_other = nullptr) {
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int event_base = 0, error_base = 0;
    if (!XF86VidModeQueryExtension(display, &event_base, &error_base)) {
        if (keep_other)
            *keep_other = display;
        else
            XCloseDisplay(display);
        return nullptr;
    }
    return display;
}

// The guard's look at a display that cannot switch modes, left open while the
// game runs there unguarded: on a bare server (Xvfb, nothing else connected)
// closing it would leave no client, the server would start over, and the
// game's own connection, made at once, would wait 0.3-0.5 s for that.
// The game's exit closes it.
Display *unguarded_display = nullptr;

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

// Switches display back to mode if it shows another one: 1 switched, 0
// nothing to do, -1 could not.
int restore_mode_on(Display *display, const GUARD_mode &mode) {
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
    return result;
}

// ---- the desktop's mode, shared by the copies on one display ----------------

int ignore_x_error(Display *, XErrorEvent *) { return 0; }

bool parse_mode_text(const char *text, GUARD_mode *mode) {
    GUARD_mode m;
    int used = 0;
    if (std::sscanf(text, "%d %d %d %d %d %d %d%n", &m.width, &m.height, &m.dotclock, &m.htotal, &m.vtotal,
                    &m.viewport_x, &m.viewport_y, &used) != kModeFields ||
        text[used] != '\0')
        return false;
    if (m.width <= 0 || m.height <= 0 || m.dotclock <= 0 || m.htotal < m.width || m.vtotal < m.height)
        return false;
    *mode = m;
    return true;
}

// The mode a copy recorded on the root window; false when there is none (or
// it is not one this game wrote).
bool read_recorded_mode(Display *display, Window root, Atom atom, GUARD_mode *mode) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    bool ok = false;
    if (XGetWindowProperty(display, root, atom, 0, kModeTextMax / 4, False, XA_STRING, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_STRING && format == 8 && after == 0 && data) {
        char text[kModeTextMax + 1];
        std::snprintf(text, sizeof text, "%.*s", int(count), reinterpret_cast<const char *>(data));
        ok = parse_mode_text(text, mode);
    }
    if (data)
        XFree(data);
    return ok;
}

void record_mode(Display *display, Window root, Atom atom, const GUARD_mode &mode) {
    char text[kModeTextMax];
    const int n = std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d", mode.width, mode.height, mode.dotclock,
                                mode.htotal, mode.vtotal, mode.viewport_x, mode.viewport_y);
    XChangeProperty(display, root, atom, XA_STRING, 8, PropModeReplace, reinterpret_cast<unsigned char *>(text), n);
}

// Guards other than own running on this display: top-level windows that
// carry the mark. Called with the server grabbed.
int count_other_guards(Display *display, Window root, Window own, Atom mark) {
    Window root_return = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    int others = 0;
    XErrorHandler previous = XSetErrorHandler(ignore_x_error); // a window may go away meanwhile
    if (XQueryTree(display, root, &root_return, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            if (children[i] == own)
                continue;
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(display, children[i], mark, 0, 1, False, AnyPropertyType, &type, &format, &items,
                                   &after, &data) == Success &&
                type != None)
                ++others;
            if (data)
                XFree(data);
        }
        if (children)
            XFree(children);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return others;
}

// The guard's hold on the display while its game runs.
struct DesktopRecord {
    Display *display = nullptr;
    Window root = 0, own = 0;
    Atom mode_atom = None, mark_atom = None;
    GUARD_mode desktop{};
};

// Finds the desktop's own mode and marks this guard as running. The first
// copy records the mode it sees; a copy started while others run takes
// theirs. A record left by copies that were all killed is kept when the
// display still shows the game's 800x600 (they could not put it back), and
// replaced by the mode shown otherwise (the player has changed it since).
bool open_desktop_record(DesktopRecord *record) {
    Display *display = open_mode_display(&unguarded_display);
    if (!display)
        return false;
    record->display = display;
    record->root = DefaultRootWindow(display);
    record->mode_atom = XInternAtom(display, kDesktopModeAtom, False);
    record->mark_atom = XInternAtom(display, kGuardMarkAtom, False);
    GUARD_mode shown, recorded;
    XGrabServer(display);
    const bool have_shown = read_mode_line(display, DefaultScreen(display), &shown);
    const bool have_recorded = read_recorded_mode(display, record->root, record->mode_atom, &recorded);
    const int others = count_other_guards(display, record->root, None, record->mark_atom);
    const bool game_mode_shown = have_shown && shown.width == COMMON_DISPLAY_W && shown.height == COMMON_DISPLAY_H;
    if (have_recorded && (others > 0 || game_mode_shown)) {
        record->desktop = recorded;
    } else if (have_shown) {
        record->desktop = shown;
        record_mode(display, record->root, record->mode_atom, shown);
    } else {
        XUngrabServer(display);
        XCloseDisplay(display);
        record->display = nullptr;
        return false;
    }
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    record->own = XCreateWindow(display, record->root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                                CWOverrideRedirect, &attributes);
    const long pid = long(getpid());
    XChangeProperty(display, record->own, record->mark_atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pid), 1);
    XUngrabServer(display);
    XSync(display, False);
    return true;
}

// After the game: the last copy running on the display puts the desktop's
// mode back (whatever the game's own shutdown restored) and removes the
// record. Returns what restore_mode_on did; 0 when other copies still run.
int close_desktop_record(DesktopRecord *record) {
    Display *display = record->display;
    XGrabServer(display);
    const int others = count_other_guards(display, record->root, record->own, record->mark_atom);
    XDestroyWindow(display, record->own);
    int result = 0;
    if (others == 0) {
        result = restore_mode_on(display, record->desktop);
        XDeleteProperty(display, record->root, record->mode_atom);
    }
    XUngrabServer(display);
    XSync(display, False);
    XCloseDisplay(display);
    record->display = nullptr;
    return result;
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
    const int result = restore_mode_on(display, mode);
    XCloseDisplay(display);
    return result;
}

int GUARD_run(int (*game)()) {
    XIOErrorHandler previous = XSetIOErrorHandler(on_x_io_error);
    DesktopRecord record;
    if (!open_desktop_record(&record)) {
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
        close_desktop_record(&record);
        XSetIOErrorHandler(previous);
        return game();
    }
    if (child == 0) {
        // The game: ends in order if the guard is killed. The guard's X
        // connection is its alone (closed here without a word to the server).
        close(ConnectionNumber(record.display));
        XSetIOErrorHandler(previous);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
        if (getppid() != guard_pid)
            raise(SIGTERM);
        return game();
    }

    prctl(PR_SET_NAME, kGuardProcessName);
    guard_child = child;
    ENDINGS_handle_stop_signals(pass_on);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);

    const int status = wait_for_game(child);
    guard_exit_status = status;
    if (close_desktop_record(&record) > 0)
        std::fprintf(stderr, "\nPinecrest: the desktop mode %dx%d was restored.\n", record.desktop.width,
                     record.desktop.height);
    return status;
}
