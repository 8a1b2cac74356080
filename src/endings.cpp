// endings.cpp -- the ways a run is ended from outside the game: signals and the
// window's close request only raise a flag that the main loop reads; losing
// the X server ends the process at once with a message.
#include "endings.h"

#include "common/report.h"

#include <allegro.h>
#include <X11/Xlib.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// ==== module-private state ===================================================

namespace {

// The request, written by the signal handlers, Allegro's input thread (the
// close button) and read by the main loop.
volatile sig_atomic_t endings_request = ENDINGS_NONE;

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
enum { CRASH_SIGNAL_COUNT = sizeof kCrashSignals / sizeof kCrashSignals[0] };
struct sigaction saved_crash_actions[CRASH_SIGNAL_COUNT];
bool crash_actions_saved = false;

const char kXLostMessage[] = "\nPinecrest: the connection to the X display was lost; the game ends.\n";

// Async-signal-safe: one store to a sig_atomic_t.
void on_stop_signal(int signal_number) {
    if (endings_request == ENDINGS_NONE)
        endings_request = signal_number;
}

void on_close_button() {
    if (endings_request == ENDINGS_NONE)
        endings_request = ENDINGS_CLOSE;
}

// Xlib calls this when the connection breaks and would end the process with
// exit() if it returned: write the line and leave without running anything
// that could talk to the dead display.
int on_x_io_error(Display *) {
    ssize_t written = write(STDERR_FILENO, kXLostMessage, sizeof kXLostMessage - 1);
    (void)written;
    _exit(ENDINGS_X_LOST_STATUS);
}

} // namespace

// ==== public operations ======================================================

void ENDINGS_save_crash_handlers() {
    for (int i = 0; i < CRASH_SIGNAL_COUNT; ++i)
        sigaction(kCrashSignals[i], nullptr, &saved_crash_actions[i]);
    crash_actions_saved = true;
}

void ENDINGS_handle_stop_signals(void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal_number : kStopSignals)
        sigaction(signal_number, &action, nullptr);
}

void ENDINGS_catch_signals() {
    ENDINGS_handle_stop_signals(on_stop_signal);
    // Allegro's crash handlers shut the library down inside the handler,
    // which can deadlock; a crash must end the process so that the guard
    // restores the desktop.
    if (crash_actions_saved)
        for (int i = 0; i < CRASH_SIGNAL_COUNT; ++i)
            sigaction(kCrashSignals[i], &saved_crash_actions[i], nullptr);
}

void ENDINGS_catch_close_button() { set_close_button_callback(on_close_button); }

void ENDINGS_catch_x_loss() { XSetIOErrorHandler(on_x_io_error); }

int ENDINGS_request() { return endings_request; }

void ENDINGS_ask(int request) {
    if (endings_request == ENDINGS_NONE)
        endings_request = request;
}

int ENDINGS_exit_status(int request) {
    if (request == ENDINGS_NONE || request == ENDINGS_CLOSE)
        return ENDINGS_CLOSE_STATUS;
    return ENDINGS_SIGNAL_BASE + request;
}

void ENDINGS_report(int request) {
    if (request == ENDINGS_NONE || request == ENDINGS_CLOSE)
        return;
    const char *name = sigabbrev_np(request);
    COMMON_REPORT(0, "received SIG%s (signal %d): the game ends, leaving as Exit does.", name ? name : "?", request);
}

void ENDINGS_reset() { endings_request = ENDINGS_NONE; }
