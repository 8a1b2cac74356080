// guard.h -- a small parent process that keeps the player's desktop video mode:
// it runs the game as its child and restores the mode if the game dies.
#pragma once

enum {
    GUARD_SIGNAL_BASE = 128, // status after the game died of a signal: 128 + its number
};

// On an X display that can switch video modes (XF86VidMode), finds the
// desktop's own mode (the one shown, or, while other copies of the game run
// on the display, the one the first of them found), runs game() in a child
// process and waits for it. The waiting parent calls itself
// "pinecrest-guard", so "killall -9 pinecrest" spares it. Stop signals sent
// to the guard (SIGINT, SIGTERM, SIGHUP, SIGQUIT) are passed on to the game.
// However the game ends (a quit, SIGKILL, a crash), the last copy running on
// the display puts the desktop's mode back if the display shows another one.
// Returns the game's exit status, or 128 + the signal that killed it. With no
// such display, simply returns game().
int GUARD_run(int (*game)());

// The video mode as the guard remembers it, for the display in $DISPLAY.
struct GUARD_mode {
    int width, height;
    int dotclock, htotal, vtotal; // tell apart modes of the same size
    int viewport_x, viewport_y;
};
// Reads the current mode; 0 when the display cannot be opened or cannot
// switch modes.
int GUARD_read_mode(GUARD_mode *mode);
// Switches the display back to mode if it shows another one. Returns 1 when
// it switched, 0 when nothing had to be done, -1 when it could not.
int GUARD_restore_mode(const GUARD_mode &mode);
