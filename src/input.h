// input.h -- keyboard and gamepad play beside the mouse: the game's actions
// (move, turn, take, back, pause) from keys and the first joystick, key taps
// shorter than a frame kept, and keys held over from the last screen ignored.
#pragma once

#include "common/shared.h"

#include <allegro.h>

// What the player asks for, whichever key or pad input asks it.
enum INPUT_action {
    INPUT_UP = 0,   // arrow up, W, pad up
    INPUT_DOWN,     // arrow down, S, pad down
    INPUT_LEFT,     // arrow left, A, pad left
    INPUT_RIGHT,    // arrow right, D, pad right
    INPUT_TURN_CCW, // Z or Q, the pad's first face button: as a left click in a round
    INPUT_TURN_CW,  // X or E, the pad's second face button: as a right click in a round
    INPUT_TAKE,     // Enter or Space, the pad's first face button: as a left click on menus and round ends
    INPUT_BACK,     // Backspace, the pad's second face button: as a right click after a round
    INPUT_PAUSE,    // P, the pad's Start button
    INPUT_ACTIONS,
};

// Held keys repeat a move as a text cursor does: once on the press, again
// after this many ticks, then every INPUT_REPEAT_EVERY ticks.
enum { INPUT_REPEAT_DELAY = 18, INPUT_REPEAT_EVERY = 4 };

// The pad's buttons, by index in Allegro's joy[0].button[].
enum {
    INPUT_PAD_FIRST_FACE = 0,
    INPUT_PAD_SECOND_FACE = 1,
    INPUT_PAD_START_XBOX = 7,  // Start on a pad with the Xbox layout of 11 buttons
    INPUT_PAD_START_OTHER = 9, // Start on other pads
    INPUT_PAD_XBOX_BUTTONS = 11,
};

// -1 once the player has used a key or the pad to move, turn or take (the
// menu then shows its line of keys).
extern int input_keys_used;
// -1 when the last of those came from the pad, 0 when from the keys.
extern int input_pad_used;

// Starts the keyboard latch (the keyboard must be installed). Called once,
// with the other whole-run modules.
void INPUT_install();
// Once a tick, where the main loop reads its input: the joystick is polled,
// and the key presses latched since the last tick are taken.
void INPUT_poll();
// The keyboard handler's callback (Allegro's input thread): Allegro's raw
// scancode, with 0x80 set on a release. Public for the tests.
void INPUT_keyboard_event(int scancode);

// Non-zero while the key is down this tick, or when it was pressed and let go
// since the last tick (a tap is down for one tick). A key still held from
// before INPUT_forget_held reads as up until it is let go.
int INPUT_key_down(int scancode);
// Non-zero while any key or pad input of the action is down (INPUT_key_down).
int INPUT_action_down(INPUT_action action);
// Counts the ticks an action has been held (COMMON_count_held): 1 on the tick
// of its press.
inline int INPUT_count_held(int held, INPUT_action action) {
    return COMMON_count_held(held, INPUT_action_down(action));
}
// Whether a move held for held ticks (INPUT_count_held) steps on this tick.
bool INPUT_repeats(int held);
// Non-zero when a key (other than Escape, M and P) or a pad button went down
// this tick (INPUT_poll).
int INPUT_any_pressed();
// Keys held now are not new presses on the screen that starts: each reads as
// up until it is let go (called as a screen starts).
void INPUT_forget_held();

// The pad's directions, read from Allegro's joy[0]: its first stick (the left
// stick, or the d-pad of a pad without sticks) and its last two-axis stick
// (the d-pad of a pad with sticks). Public for the tests.
int INPUT_pad_direction(INPUT_action direction);
// Index in joy[0].button[] of the pad's Start, or -1 when it has none.
int INPUT_pad_start_button();
