// input.cpp -- keyboard and gamepad play beside the mouse: the game's actions
// from keys and the first joystick, key taps kept, stale held keys ignored.
#include "input.h"

#include "common/report.h"

#include <xalleg.h> // _xwin: Allegro's X display
#include <X11/XKBlib.h>

#include <atomic>

int input_keys_used = 0;
int input_pad_used = 0;

// ==== module-private state ===================================================

namespace {

// Presses seen by the keyboard callback, in the order they came: a ring
// written on Allegro's input thread and read by the tick; and whether the
// callback last saw each key go down (a press of a key already down is the
// keyboard's own repeat, not a new press).
const unsigned kRing = 64;
int press_ring[kRing];
std::atomic<unsigned> ring_head{0}; // written by the callback
std::atomic<unsigned> ring_tail{0}; // written by the tick
std::atomic<bool> seen_down[KEY_MAX];

// Presses are handed out one a tick, in the order they came, with a tick up
// between two of one key: two taps between two ticks are two presses, a key
// let go and pressed again while the tick saw it down is a new press, and
// Up then Down tapped quickly are a move up, then one down. A key whose press
// waits for its turn reads as up.
const int kMostQueued = 32;
int waiting[kMostQueued]; // presses taken from the ring, oldest first
int waiting_count = 0;
int queued[KEY_MAX];      // of them, each key's
bool tapped[KEY_MAX];     // a press handed out on this tick
bool forced_up[KEY_MAX];  // up on this tick: the tick between two presses
bool shown_down[KEY_MAX]; // what INPUT_key_down says on this tick
bool stale[KEY_MAX];      // held from before INPUT_forget_held, not yet let go
bool was_down[KEY_MAX];   // down at the last tick, for INPUT_any_pressed
bool pad_was_down[MAX_JOYSTICK_BUTTONS];
bool any_pressed = false;

const int kReleaseBit = 0x80;
const int kScancodeMask = 0x7f;
const int kStickX = 0, kStickY = 1;

// Keys of each action (0 ends a row).
const int kActionKeys[INPUT_ACTIONS][4] = {
    {KEY_UP, KEY_W, 0},
    {KEY_DOWN, KEY_S, 0},
    {KEY_LEFT, KEY_A, 0},
    {KEY_RIGHT, KEY_D, 0},
    {KEY_Z, KEY_Q, 0},
    {KEY_X, KEY_E, 0},
    {KEY_ENTER, KEY_SPACE, KEY_ENTER_PAD, 0},
    {KEY_BACKSPACE, 0},
    {KEY_P, 0},
};

// Keys that have a meaning of their own on every screen: they neither start
// the title nor count as playing by keys.
bool key_has_own_meaning(int k) { return k == KEY_ESC || k == KEY_M || k == KEY_P; }

bool has_pad() { return num_joysticks > 0; }

int pad_button_down(int button) {
    return has_pad() && button >= 0 && button < joy[0].num_buttons && button < MAX_JOYSTICK_BUTTONS &&
           joy[0].button[button].b;
}

// The stick's direction flag along axis (d1 the negative side: left or up).
bool stick_points(int stick, int axis, bool negative) {
    const JOYSTICK_STICK_INFO &s = joy[0].stick[stick];
    if (axis >= s.num_axis)
        return false;
    return negative ? s.axis[axis].d1 != 0 : s.axis[axis].d2 != 0;
}

int pad_action_down(INPUT_action action) {
    switch (action) {
    case INPUT_UP:
    case INPUT_DOWN:
    case INPUT_LEFT:
    case INPUT_RIGHT:
        return INPUT_pad_direction(action);
    case INPUT_TURN_CCW:
    case INPUT_TAKE:
        return pad_button_down(INPUT_PAD_FIRST_FACE);
    case INPUT_TURN_CW:
    case INPUT_BACK:
        return pad_button_down(INPUT_PAD_SECOND_FACE);
    case INPUT_PAUSE:
        return pad_button_down(INPUT_pad_start_button());
    default:
        return 0;
    }
}

} // namespace

// ==== the keyboard latch =======================================================

void INPUT_keyboard_event(int scancode) {
    const int k = scancode & kScancodeMask;
    if (k <= 0 || k >= KEY_MAX)
        return;
    if (scancode & kReleaseBit) {
        seen_down[k] = false;
    } else if (!seen_down[k].exchange(true)) {
        const unsigned head = ring_head.load(std::memory_order_relaxed);
        if (head - ring_tail < kRing) { // a full ring drops the press (64 between two ticks)
            press_ring[head % kRing] = k;
            ring_head.store(head + 1, std::memory_order_release);
        }
    }
}
END_OF_FUNCTION(INPUT_keyboard_event)

void INPUT_install() {
    LOCK_FUNCTION(INPUT_keyboard_event);
    LOCK_VARIABLE(press_ring);
    LOCK_VARIABLE(ring_head);
    LOCK_VARIABLE(seen_down);
    keyboard_lowlevel_callback = INPUT_keyboard_event;
    // X repeats a held key as a release and a new press. Allegro drops such a
    // pair only when it reads both halves at once; on a busy machine the two
    // can come in two reads, and a held Escape then reads as let go and pressed
    // again (and quits from the menu). With detectable repeat the server sends
    // the presses alone, which the latch already takes for the held key.
    if (_xwin.display) {
        XLOCK();
        Bool supported = False;
        XkbSetDetectableAutoRepeat(_xwin.display, True, &supported);
        XUNLOCK();
        if (!supported)
            COMMON_REPORT(-1, "the X server cannot tell a held key's repeat from a new press");
    }
}

void INPUT_poll() {
    // The keyboard is left to Allegro's input thread (never poll_keyboard,
    // which would switch it to polling, where a tap between two polls is
    // lost): key[] is the keys held now, the latch the presses in between.
    if (has_pad())
        poll_joystick();
    any_pressed = false;
    const unsigned head = ring_head.load(std::memory_order_acquire);
    for (unsigned tail = ring_tail; tail != head; ring_tail = ++tail) {
        const int k = press_ring[tail % kRing];
        stale[k] = false; // let go and pressed again since
        if (waiting_count < kMostQueued) {
            waiting[waiting_count++] = k;
            ++queued[k];
        }
    }
    const int turn = waiting_count > 0 ? waiting[0] : 0; // the press handed out on this tick
    for (int k = 1; k < KEY_MAX; ++k) {
        const bool down = key[k] != 0;
        if (stale[k] && !down)
            stale[k] = false; // let go since
        tapped[k] = forced_up[k] = false;
        if (queued[k] > 0) {
            if (k != turn || shown_down[k]) {
                forced_up[k] = true; // waits for its turn, or shows an up tick first
            } else {
                tapped[k] = true;
                --queued[k];
                --waiting_count;
                for (int i = 0; i < waiting_count; ++i)
                    waiting[i] = waiting[i + 1];
            }
        }
        shown_down[k] = !forced_up[k] && (tapped[k] || down);
        const bool new_press = !stale[k] && (tapped[k] || (down && !was_down[k]));
        was_down[k] = down;
        if (new_press && !key_has_own_meaning(k)) {
            any_pressed = true;
            input_keys_used = -1;
            input_pad_used = 0;
        }
    }
    if (!has_pad())
        return;
    for (int b = 0; b < joy[0].num_buttons && b < MAX_JOYSTICK_BUTTONS; ++b) {
        const bool down = joy[0].button[b].b != 0;
        if (down && !pad_was_down[b])
            any_pressed = true;
        pad_was_down[b] = down;
    }
    for (int a = 0; a < INPUT_ACTIONS; ++a)
        if (a != INPUT_PAUSE && pad_action_down(INPUT_action(a)))
            input_keys_used = input_pad_used = -1;
}

// ==== reading the actions ========================================================

int INPUT_key_down(int scancode) {
    if (scancode <= 0 || scancode >= KEY_MAX)
        return 0;
    if (stale[scancode]) {
        if (key[scancode])
            return 0;
        stale[scancode] = false;
    }
    if (forced_up[scancode])
        return 0;
    return key[scancode] || tapped[scancode] ? -1 : 0;
}

int INPUT_action_down(INPUT_action action) {
    if (action < 0 || action >= INPUT_ACTIONS)
        return 0;
    for (int k : kActionKeys[action]) {
        if (!k)
            break;
        if (INPUT_key_down(k))
            return -1;
    }
    return pad_action_down(action) ? -1 : 0;
}

bool INPUT_repeats(int held) {
    if (held == 1)
        return true;
    return held > INPUT_REPEAT_DELAY && (held - 1 - INPUT_REPEAT_DELAY) % INPUT_REPEAT_EVERY == 0;
}

int INPUT_any_pressed() { return any_pressed ? -1 : 0; }

void INPUT_forget_held() {
    for (int k = 1; k < KEY_MAX; ++k) {
        stale[k] = key[k] != 0;
        tapped[k] = forced_up[k] = shown_down[k] = false;
        queued[k] = 0;
    }
    any_pressed = false;
    waiting_count = 0;
    ring_tail = ring_head.load(std::memory_order_acquire);
}

// ==== the pad ===================================================================

int INPUT_pad_direction(INPUT_action direction) {
    if (!has_pad())
        return 0;
    const int sticks = joy[0].num_sticks < MAX_JOYSTICK_STICKS ? joy[0].num_sticks : MAX_JOYSTICK_STICKS;
    if (sticks <= 0)
        return 0;
    // The first stick, and the last one with two axes: on a pad with sticks
    // the middle ones are triggers and the right stick.
    int dpad = -1;
    for (int s = sticks - 1; s > 0 && dpad < 0; --s)
        if (joy[0].stick[s].num_axis >= 2)
            dpad = s;
    const int read[] = {0, dpad};
    for (int s : read) {
        if (s < 0)
            continue;
        bool on = false;
        switch (direction) {
        case INPUT_UP:
            on = stick_points(s, kStickY, true);
            break;
        case INPUT_DOWN:
            on = stick_points(s, kStickY, false);
            break;
        case INPUT_LEFT:
            on = stick_points(s, kStickX, true);
            break;
        case INPUT_RIGHT:
            on = stick_points(s, kStickX, false);
            break;
        default:
            break;
        }
        if (on)
            return -1;
    }
    return 0;
}

int INPUT_pad_start_button() {
    if (!has_pad())
        return -1;
    const int start = joy[0].num_buttons == INPUT_PAD_XBOX_BUTTONS ? INPUT_PAD_START_XBOX : INPUT_PAD_START_OTHER;
    return start < joy[0].num_buttons ? start : -1;
}
