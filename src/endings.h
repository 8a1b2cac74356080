// endings.h -- the ways a run is ended from outside the game: the signals that
// ask it to stop, the window's close request, and the X server going away.
#pragma once

enum {
    ENDINGS_NONE = 0,          // no request: the run goes on
    ENDINGS_CLOSE = -1,        // the window's close button (or Alt+F4)
    ENDINGS_CLOSE_STATUS = 0,  // exit status after a close: as Exit in the menu
    ENDINGS_SIGNAL_BASE = 128, // exit status after a signal: 128 + its number
    ENDINGS_X_LOST_STATUS = 3, // exit status when the X server goes away
};

// Catches SIGINT, SIGTERM, SIGHUP and SIGQUIT: the handler only records the
// signal, and the main loop ends the run in order when it sees it. Call it
// after Allegro has started, whose own handlers it replaces; the crash
// signals (SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS) get back the handlers
// saved by ENDINGS_save_crash_handlers, so a crash ends the process at once.
void ENDINGS_catch_signals();
// Sets handler for SIGINT, SIGTERM, SIGHUP and SIGQUIT (restarting calls).
void ENDINGS_handle_stop_signals(void (*handler)(int));
// Remembers the crash signals' handlers (before Allegro replaces them).
void ENDINGS_save_crash_handlers();
// The window's close request ends the run as Exit in the menu does.
void ENDINGS_catch_close_button();
// Losing the X server prints one line and ends the process at once with
// ENDINGS_X_LOST_STATUS (nothing can be restored on a display that is gone).
void ENDINGS_catch_x_loss();

// What asked the run to end: ENDINGS_NONE, ENDINGS_CLOSE or a signal number.
int ENDINGS_request();
// Records a request as the handlers do (the first one is kept).
void ENDINGS_ask(int request);
// The exit status for the request: 0 after a close, 128 + the signal number.
int ENDINGS_exit_status(int request);
// Says on standard error why the run ends (nothing after a close, which is an
// ordinary way out).
void ENDINGS_report(int request);
// Forgets any request (a new run, or a test).
void ENDINGS_reset();
