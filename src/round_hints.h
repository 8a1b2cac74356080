// round_hints.h -- how to play, told on level 1 until the player first wins it:
// the goal, which button (key, pad button) turns which way, and what turns cost.
#pragma once

// The hints' lines, chosen by the device the player uses.
enum RNDHINT_device {
    RNDHINT_MOUSE = 0,
    RNDHINT_KEYS,
    RNDHINT_PAD,
};

// Whether a round of this level shows the hints: level 1, while no difficulty
// has level 1 won (no entry of the unlock table above 1).
bool RNDHINT_wanted(int level);
// The device the turn line speaks of: the mouse until a key or the pad has been
// used (input_keys_used), then the one used last.
RNDHINT_device RNDHINT_device_in_use();
// Draws the hints: the goal and the turn buttons above the board, the cost of
// a turn below it at the right, each band on a dark panel.
void RNDHINT_draw(RNDHINT_device device);
// The line that tells which button turns which way, for a device.
const char *RNDHINT_turn_line(RNDHINT_device device);
