// input_test.cpp -- the keyboard latch (a tap between two ticks is kept, the
// keyboard's own repeat is not a press), keys held over from the last screen,
// the repeat of held moves, and the gamepad's mapping read from Allegro's joy[].
#include "harness.h"

#include "input.h"

#include <gtest/gtest.h>
#include <xalleg.h> // _xwin: Allegro's X display
#include <X11/XKBlib.h>

#include <cstring>
#include <vector>

namespace {

const int kRelease = 0x80; // the release bit of a raw scancode

// Two inputs are driven by hand here. key[] is what the keyboard shows at this moment,
// INPUT_keyboard_event hands the latch a press or a release, and each INPUT_poll is one tick. A
// held key therefore needs both key[] set and a press event, while a tap between ticks is a pair
// of events with key[] left at 0.
class InputTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { harness_start(); }
    void SetUp() override {
        // Only joy[0] is saved because plug_pad and the tests write no other pad. The count goes
        // to 0 so that a pad really plugged into the machine cannot add actions to a keyboard
        // test.
        saved_joysticks_ = num_joysticks;
        std::memcpy(&saved_joy_, &joy[0], sizeof saved_joy_);
        num_joysticks = 0;
        clear_keys();
    }
    void TearDown() override {
        clear_keys();
        num_joysticks = saved_joysticks_;
        std::memcpy(&joy[0], &saved_joy_, sizeof saved_joy_);
    }
    // Lets every key go, both in key[] and in the latch, so no test inherits a press. Allegro's
    // scancodes start at 1.
    static void clear_keys() {
        for (int k = 1; k < KEY_MAX; ++k) {
            key[k] = 0;
            INPUT_keyboard_event(k | kRelease);
        }
        // A tap that was still waiting reads as down on the first poll and is up by the second.
        INPUT_poll();
        INPUT_poll();
    }
    // A pad as Linux's joystick driver shows it through Allegro: axes in
    // pairs (sticks), then buttons.
    static void plug_pad(int sticks, int buttons) {
        num_joysticks = 1;
        // Zeroing the whole entry also lets go of axes and buttons set by an earlier case, so a
        // table loop can plug a new pad for each row.
        std::memset(&joy[0], 0, sizeof joy[0]);
        joy[0].num_sticks = sticks;
        joy[0].num_buttons = buttons;
        for (int s = 0; s < sticks; ++s)
            joy[0].stick[s].num_axis = 2;
    }
    int saved_joysticks_ = 0;
    JOYSTICK_INFO saved_joy_;
};

TEST_F(InputTest, TapBetweenTwoTicksIsDownForOneTick) {
    // key[] is never set, so the latch is the one place that knows of this press.
    INPUT_keyboard_event(KEY_ESC);
    INPUT_keyboard_event(KEY_ESC | kRelease);
    EXPECT_EQ(key[KEY_ESC], 0) << "the key is up again when the tick polls";
    INPUT_poll();
    EXPECT_NE(INPUT_key_down(KEY_ESC), 0) << "the tap is kept for the tick after it";
    INPUT_poll();
    EXPECT_EQ(INPUT_key_down(KEY_ESC), 0) << "and for that tick only";
}

// X repeats a held key as a release and a press; when Allegro reads the two
// halves apart (a busy machine), the key reads as let go and pressed again. The
// game's own X connection is switched to repeats sent as presses alone.
TEST_F(InputTest, HeldKeysRepeatAsPressesAloneOnTheGamesConnection) {
    // Without a display the Xkb calls below would have no connection to ask, so the test stops
    // here.
    ASSERT_NE(_xwin.display, nullptr);
    Bool supported = False;
    // Allegro's own event handling uses the same connection, hence the lock. The checks come after
    // XUNLOCK because a failing ASSERT returns at once and would leave the display locked.
    XLOCK();
    const Bool before = XkbGetDetectableAutoRepeat(_xwin.display, &supported);
    XUNLOCK();
    ASSERT_TRUE(supported) << "the test's X server has the keyboard extension";
    // The setting belongs to the connection and lasts, so this holds only while nothing earlier in
    // the same process has called INPUT_install.
    EXPECT_FALSE(before) << "X's own default, before the latch starts";
    INPUT_install();
    XLOCK();
    const Bool after = XkbGetDetectableAutoRepeat(_xwin.display, &supported);
    XUNLOCK();
    EXPECT_TRUE(after) << "a held key's repeats come as presses alone";
}

TEST_F(InputTest, KeyboardRepeatOfAHeldKeyIsNotANewPress) {
    int held = 0;
    key[KEY_Z] = 1;
    INPUT_keyboard_event(KEY_Z);
    INPUT_poll();
    // INPUT_count_held takes the last count and returns the new one: one more while the action is
    // down, 0 when it is up. The first tick gives 1 and the five repeats bring it to 6; a repeat
    // taken for a new press would break the run and end lower.
    held = INPUT_count_held(held, INPUT_TURN_CCW);
    EXPECT_EQ(held, 1);
    for (int i = 0; i < 5; ++i) {
        INPUT_keyboard_event(KEY_Z); // the keyboard's own repeat
        INPUT_poll();
        held = INPUT_count_held(held, INPUT_TURN_CCW);
    }
    EXPECT_EQ(held, 6) << "one press, held";
}

TEST_F(InputTest, KeyHeldFromTheLastScreenIsNotAPressUntilLetGo) {
    key[KEY_ESC] = 1;
    INPUT_keyboard_event(KEY_ESC);
    INPUT_poll();
    // From here the key is ignored although key[] still says it is down; the release event further
    // on is what ends that.
    INPUT_forget_held();
    for (int i = 0; i < 3; ++i) {
        INPUT_poll();
        EXPECT_EQ(INPUT_key_down(KEY_ESC), 0) << "still held from before, tick " << i;
    }
    key[KEY_ESC] = 0;
    INPUT_keyboard_event(KEY_ESC | kRelease);
    // This tick sees the release by itself, so the next press is tested apart from it.
    INPUT_poll();
    EXPECT_EQ(INPUT_key_down(KEY_ESC), 0);
    key[KEY_ESC] = 1;
    INPUT_keyboard_event(KEY_ESC);
    INPUT_poll();
    EXPECT_NE(INPUT_key_down(KEY_ESC), 0) << "pressed again: a new press";
}

// key[KEY_ENTER] stays 1 throughout, so a look at key[] on each tick could not tell this from a
// key held all along. The two events alone show that it was let go.
TEST_F(InputTest, StaleKeyLetGoAndPressedAgainBetweenTwoTicksCounts) {
    key[KEY_ENTER] = 1;
    INPUT_keyboard_event(KEY_ENTER);
    INPUT_poll();
    INPUT_forget_held();
    INPUT_keyboard_event(KEY_ENTER | kRelease);
    INPUT_keyboard_event(KEY_ENTER);
    // The forgotten key already read as up, so the new press shows on this very tick, with no
    // extra up tick before it.
    INPUT_poll();
    EXPECT_NE(INPUT_action_down(INPUT_TAKE), 0);
    EXPECT_NE(INPUT_any_pressed(), 0);
}

TEST_F(InputTest, HeldMovesRepeatAfterADelayThenSteadily) {
    // A move steps on its first tick, then at the delay plus 1, then once every INPUT_REPEAT_EVERY
    // ticks. With a delay of 10 and a repeat of 4, say, the steps fall on 1, 11, 15, 19 and 23;
    // the last row is then 22, one tick short of a step.
    const struct {
        int held;
        bool steps;
    } cases[] = {
        {0, false},
        {1, true},
        {2, false},
        {INPUT_REPEAT_DELAY, false},
        {INPUT_REPEAT_DELAY + 1, true},
        {INPUT_REPEAT_DELAY + 2, false},
        {INPUT_REPEAT_DELAY + 1 + INPUT_REPEAT_EVERY, true},
        {INPUT_REPEAT_DELAY + 1 + 10 * INPUT_REPEAT_EVERY, true},
        {INPUT_REPEAT_DELAY + 3 * INPUT_REPEAT_EVERY, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(INPUT_repeats(c.held), c.steps) << "held " << c.held;
}

TEST_F(InputTest, KeysOfEachAction) {
    const struct {
        int scancode;
        INPUT_action action;
    } cases[] = {
        {KEY_UP, INPUT_UP},      {KEY_W, INPUT_UP},       {KEY_DOWN, INPUT_DOWN},      {KEY_S, INPUT_DOWN},
        {KEY_LEFT, INPUT_LEFT},  {KEY_A, INPUT_LEFT},     {KEY_RIGHT, INPUT_RIGHT},    {KEY_D, INPUT_RIGHT},
        {KEY_Z, INPUT_TURN_CCW}, {KEY_Q, INPUT_TURN_CCW}, {KEY_X, INPUT_TURN_CW},      {KEY_E, INPUT_TURN_CW},
        {KEY_ENTER, INPUT_TAKE}, {KEY_SPACE, INPUT_TAKE}, {KEY_BACKSPACE, INPUT_BACK}, {KEY_P, INPUT_PAUSE},
    };
    for (const auto &c : cases) {
        // No event and no poll: a key that key[] shows as down has to count at once.
        key[c.scancode] = 1;
        // All actions are asked, not just the expected one, so a key that also sets off a second
        // action fails.
        for (int a = 0; a < INPUT_ACTIONS; ++a)
            EXPECT_EQ(INPUT_action_down(INPUT_action(a)) != 0, a == c.action)
                << "scancode " << c.scancode << ", action " << a;
        key[c.scancode] = 0;
    }
}

TEST_F(InputTest, AnyKeyButEscapeMuteAndPauseCountsAsAPress) {
    // KEY_F has no action in the table of KeysOfEachAction, yet it counts.
    const struct {
        int scancode;
        bool counts;
    } cases[] = {{KEY_ENTER, true}, {KEY_F, true}, {KEY_UP, true}, {KEY_ESC, false}, {KEY_M, false}, {KEY_P, false}};
    for (const auto &c : cases) {
        key[c.scancode] = 1;
        INPUT_keyboard_event(c.scancode);
        INPUT_poll();
        EXPECT_EQ(INPUT_any_pressed() != 0, c.counts) << "scancode " << c.scancode;
        // No event comes before this poll and key[] is still set, which is a plain held key.
        INPUT_poll();
        EXPECT_EQ(INPUT_any_pressed(), 0) << "held, not pressed again";
        key[c.scancode] = 0;
        INPUT_keyboard_event(c.scancode | kRelease);
        // The release gets its own tick, so the next row starts with no key down.
        INPUT_poll();
    }
}

// Xbox layout (xpad): axes left stick, left trigger and right x, right y and
// right trigger, d-pad; 11 buttons with Start eighth. Other pads: Start tenth.
TEST_F(InputTest, PadSticksAndButtonsMapToTheActions) {
    // Sticks, axes and buttons count from 0, so button 7 is the eighth. Allegro's pairs split the
    // Xbox axes across sticks: stick 1 is left trigger and right x, stick 2 is right y and right
    // trigger, stick 3 is the d-pad. INPUT_ACTIONS as the action means none, since the loop over
    // actions stops before it.
    const struct {
        const char *name;
        int sticks, buttons;
        int stick, axis; // -1: none
        bool negative;   // d1 (left, up) or d2 (right, down)
        int button;      // -1: none
        INPUT_action action;
    } cases[] = {
        {"XboxLeftStickLeft", 4, 11, 0, 0, true, -1, INPUT_LEFT},
        {"XboxLeftStickDown", 4, 11, 0, 1, false, -1, INPUT_DOWN},
        {"XboxDpadUp", 4, 11, 3, 1, true, -1, INPUT_UP},
        {"XboxDpadRight", 4, 11, 3, 0, false, -1, INPUT_RIGHT},
        {"XboxTriggerAtRestIsNoMove", 4, 11, 1, 0, true, -1, INPUT_ACTIONS},
        {"XboxRightStickIsNoMove", 4, 11, 2, 0, true, -1, INPUT_ACTIONS},
        {"XboxStartPauses", 4, 11, -1, 0, false, 7, INPUT_PAUSE},
        {"XboxButtonNineDoesNothing", 4, 11, -1, 0, false, 9, INPUT_ACTIONS},
        {"PlainPadDpadLeft", 1, 10, 0, 0, true, -1, INPUT_LEFT},
        {"PlainPadStartPauses", 1, 10, -1, 0, false, 9, INPUT_PAUSE},
        {"ButtonEightOfAPlainPadDoesNothing", 1, 10, -1, 0, false, 7, INPUT_ACTIONS},
    };
    for (const auto &c : cases) {
        plug_pad(c.sticks, c.buttons);
        // A row with -1 presses no axis, and the index must not reach stick[].
        if (c.stick >= 0) {
            JOYSTICK_AXIS_INFO &axis = joy[0].stick[c.stick].axis[c.axis];
            (c.negative ? axis.d1 : axis.d2) = 1;
        }
        if (c.button >= 0)
            joy[0].button[c.button].b = 1;
        for (int a = 0; a < INPUT_ACTIONS; ++a)
            EXPECT_EQ(INPUT_action_down(INPUT_action(a)) != 0, a == c.action) << c.name << ", action " << a;
    }
}

TEST_F(InputTest, PadFaceButtonsTurnTakeAndGoBack) {
    // Each face button carries two actions at once, a turn and a menu answer, and
    // INPUT_action_down reports both; the caller asks for the one it needs.
    plug_pad(4, 11);
    joy[0].button[INPUT_PAD_FIRST_FACE].b = 1;
    EXPECT_NE(INPUT_action_down(INPUT_TURN_CCW), 0);
    EXPECT_NE(INPUT_action_down(INPUT_TAKE), 0);
    EXPECT_EQ(INPUT_action_down(INPUT_TURN_CW), 0);
    EXPECT_EQ(INPUT_action_down(INPUT_BACK), 0);
    joy[0].button[INPUT_PAD_FIRST_FACE].b = 0;
    joy[0].button[INPUT_PAD_SECOND_FACE].b = 1;
    EXPECT_NE(INPUT_action_down(INPUT_TURN_CW), 0);
    EXPECT_NE(INPUT_action_down(INPUT_BACK), 0);
    EXPECT_EQ(INPUT_action_down(INPUT_TURN_CCW), 0);
    EXPECT_EQ(INPUT_action_down(INPUT_TAKE), 0);
}

// The keys or the pad, whichever was used last, is what the game names (the
// hints of level 1): the pad's turn button, then a key, then the pad again.
TEST_F(InputTest, LastUsedOfKeysAndPadIsKnown) {
    // The fixture does not save these two globals, so the test clears them here and again at its
    // end.
    input_keys_used = input_pad_used = 0;
    plug_pad(4, 11);
    joy[0].button[INPUT_PAD_FIRST_FACE].b = 1;
    INPUT_poll();
    // The pad's button alone sets this one too, so it does not mean that the keyboard was used;
    // input_pad_used tells which of the two came last.
    EXPECT_NE(input_keys_used, 0);
    EXPECT_NE(input_pad_used, 0) << "the pad's button";
    joy[0].button[INPUT_PAD_FIRST_FACE].b = 0;
    INPUT_poll();
    key[KEY_X] = 1;
    INPUT_keyboard_event(KEY_X);
    INPUT_poll();
    EXPECT_EQ(input_pad_used, 0) << "a key after the pad";
    key[KEY_X] = 0;
    INPUT_keyboard_event(KEY_X | kRelease);
    INPUT_poll();
    EXPECT_EQ(input_pad_used, 0) << "the key let go: still the keys";
    joy[0].stick[3].axis[0].d2 = 1; // the d-pad to the right
    INPUT_poll();
    EXPECT_NE(input_pad_used, 0) << "the pad after a key";
    input_keys_used = input_pad_used = 0;
}

TEST_F(InputTest, NoPadNoPadActions) {
    // The button is down in joy[0], but num_joysticks decides whether there is a pad at all.
    num_joysticks = 0;
    joy[0].num_buttons = 11;
    joy[0].button[0].b = 1;
    EXPECT_EQ(INPUT_action_down(INPUT_TAKE), 0);
    EXPECT_EQ(INPUT_pad_start_button(), -1);
}

} // namespace

namespace {

// Both taps end before the first poll, so the latch has to spread them out: down, up, down, up,
// up. The up tick makes the count start again at 1; without it the second tap would count 2, which
// INPUT_repeats does not treat as a step.
TEST_F(InputTest, TwoTapsBetweenTwoTicksAreTwoPressesWithAnUpTickBetween) {
    for (int i = 0; i < 2; ++i) {
        INPUT_keyboard_event(KEY_LEFT);
        INPUT_keyboard_event(KEY_LEFT | kRelease);
    }
    std::vector<int> held;
    int h = 0;
    for (int tick = 0; tick < 5; ++tick) {
        INPUT_poll();
        h = INPUT_count_held(h, INPUT_LEFT);
        held.push_back(h);
    }
    EXPECT_EQ(held, (std::vector<int>{1, 0, 1, 0, 0}));
}

TEST_F(InputTest, KeyLetGoAndPressedAgainBetweenTwoTicksIsANewPress) {
    key[KEY_Z] = 1;
    INPUT_keyboard_event(KEY_Z);
    std::vector<int> held;
    int h = 0;
    for (int tick = 0; tick < 5; ++tick) {
        // Ticks 0 and 1 count 1 and 2. Here the key was reading as down, so tick 2 shows the
        // release as 0 and the new press waits for tick 3, which counts 1 again.
        if (tick == 2) {
            INPUT_keyboard_event(KEY_Z | kRelease);
            INPUT_keyboard_event(KEY_Z);
        }
        INPUT_poll();
        h = INPUT_count_held(h, INPUT_TURN_CCW);
        held.push_back(h);
    }
    EXPECT_EQ(held, (std::vector<int>{1, 2, 0, 1, 2}));
}

} // namespace

namespace {

TEST_F(InputTest, QuickTapsOfTwoKeysComeInTheirOrder) {
    const int order[] = {KEY_UP, KEY_UP, KEY_DOWN, KEY_UP};
    for (int k : order) {
        INPUT_keyboard_event(k);
        INPUT_keyboard_event(k | kRelease);
    }
    std::vector<int> moves;
    // Four taps need at most a down and an up tick each, 8 in all, so 10 ticks are enough to play
    // them out.
    for (int tick = 0; tick < 10; ++tick) {
        INPUT_poll();
        const bool up = INPUT_key_down(KEY_UP) != 0, down = INPUT_key_down(KEY_DOWN) != 0;
        // Both keys down in one tick would lose their order, as the lines below always note up
        // before down.
        EXPECT_FALSE(up && down) << "tick " << tick;
        if (up)
            moves.push_back(KEY_UP);
        if (down)
            moves.push_back(KEY_DOWN);
    }
    EXPECT_EQ(moves, (std::vector<int>{KEY_UP, KEY_UP, KEY_DOWN, KEY_UP}));
}

} // namespace
