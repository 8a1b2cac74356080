// round_rules.h -- one decision of a round in play, taken while the board is at
// rest: the click's turn and charge, matches and the time they give, removal and
// falls; the playing phase's tick that runs it; and the wiring of the board's events.
#pragma once

// The turn a click asks for.
enum {
    RNDRULE_TURN_NONE = 0,
    RNDRULE_TURN_COUNTER_CLOCKWISE = 1, // left click
    RNDRULE_TURN_CLOCKWISE = 2,         // right click, or both buttons
};

// Where the round stands.
enum {
    RNDRULE_IN_PLAY = 0,
    RNDRULE_WON = 1,
    RNDRULE_LOST = -1,
};

// Time in tenths of a second.
enum {
    RNDRULE_CLICK_COST = 1,
    RNDRULE_PRINCESS_COST = 3, // on top of the click, when the turn carries her
    RNDRULE_TWO_COLOURS_GAIN = 2,
    RNDRULE_SQUARE_GAIN = 2,
    RNDRULE_TWO_DIRECTIONS_GAIN = 4,
    RNDRULE_FOUR_OR_MORE_GAIN = 2,
    RNDRULE_REMOVAL_GAIN = 12,
    RNDRULE_REMOVAL_GAIN_PER_LINK = 4,
};

extern int rndrule_needs_collapsing; // a collapse step is still owed after a removal

// Hands the board's events to the round: a turn's announcement and its charge
// for the princess, then the board's own sounds and particles (puzgrid_show_event).
void RNDRULE_wire_board();

// One step while puzgrid_animation_clock is 0: a fall still owed (the click is
// then ignored), or the turn and its charge, then matches, their time, removal
// and the first fall. Returns 0 when the board was still: nothing turned,
// matched or fell, so the next step without a click would do nothing either.
int RNDRULE_step(int turn);
// RNDRULE_WON when the princess stands beside the exit, RNDRULE_LOST when the
// clock has run out, RNDRULE_IN_PLAY otherwise.
int RNDRULE_outcome();
// The playing phase's tick once the countdown is over (after the board's own
// puzgrid_animate): the clock counts, and on a board at rest the step runs
// with the turn and the round's outcome is taken. While the board moves the
// turn is ignored and the round stays in play. *still (when given) is set when
// the step left the board still.
int RNDRULE_play_tick(int turn, int *still = nullptr);

// What the round rules hold between steps, for trying a click and taking it back.
struct rndrule_snapshot {
    int needs_collapsing;
};
void RNDRULE_save(rndrule_snapshot *s);
void RNDRULE_restore(const rndrule_snapshot *s);
void RNDRULE_reset(); // no fall owed
