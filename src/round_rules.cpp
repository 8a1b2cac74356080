// round_rules.cpp -- one decision of a round in play, taken while the board is at
// rest: the click's turn and charge, matches and the time they give, removal and
// falls; the playing phase's tick that runs it; and the wiring of the board's events.
#include "round_rules.h"

#include "announcements.h"
#include "gameclock.h"
#include "puzgrid.h"

int rndrule_needs_collapsing = 0;

namespace {

void award_match_bonuses() {
    if (puzgrid_num_colours_matched > 1) {
        ANCMT_spawn(ANCMT_TWO_COLOURS, 0);
        GMCLK_add(RNDRULE_TWO_COLOURS_GAIN);
    }
    if (puzgrid_square_matched) {
        ANCMT_spawn(ANCMT_SQUARE, 0);
        GMCLK_add(RNDRULE_SQUARE_GAIN);
    }
    if (puzgrid_multi_directions_matched) {
        ANCMT_spawn(ANCMT_TWO_DIRECTIONS, 0);
        GMCLK_add(RNDRULE_TWO_DIRECTIONS_GAIN);
    }
    if (puzgrid_four_or_more_matched) {
        ANCMT_spawn(ANCMT_FOUR_OR_MORE, 0);
        GMCLK_add(RNDRULE_FOUR_OR_MORE_GAIN);
    }
}

// What the board's events cost and show in a round. Every effect runs at once,
// in the board's order: the announcements and particles draw from rand() too.
void on_board_event(const puzgrid_event *event) {
    if (event->kind == PUZGRID_EVENT_TURN) {
        ANCMT_spawn_time_lost(event->princess);
        if (event->princess)
            GMCLK_add(-RNDRULE_PRINCESS_COST);
    }
    puzgrid_show_event(event);
}

} // namespace

void RNDRULE_wire_board() { puzgrid_set_event_handler(on_board_event); }

int RNDRULE_step(int turn) {
    if (rndrule_needs_collapsing) {
        rndrule_needs_collapsing = puzgrid_collapse_gems();
        return -1;
    }

    if (turn != RNDRULE_TURN_NONE) {
        puzgrid_rotate_reticled_gems(turn == RNDRULE_TURN_CLOCKWISE);
        GMCLK_add(-RNDRULE_CLICK_COST);
    }
    const bool turned = puzgrid_animation_clock != 0;

    rndrule_needs_collapsing = puzgrid_check_for_matches();
    const bool matched = rndrule_needs_collapsing != 0;
    if (matched)
        award_match_bonuses();
    if (puzgrid_remove_matched_gems()) {
        ANCMT_spawn(ANCMT_COMBO, puzgrid_combo_length);
        GMCLK_add(RNDRULE_REMOVAL_GAIN_PER_LINK * puzgrid_combo_length + RNDRULE_REMOVAL_GAIN);
        if (rndrule_needs_collapsing)
            rndrule_needs_collapsing = puzgrid_collapse_gems();
    }
    return (turned || matched) ? -1 : 0;
}

int RNDRULE_outcome() {
    if (puzgrid_check_player_at_exit())
        return RNDRULE_WON;
    if (GMCLK_get_time_remaining() == 0)
        return RNDRULE_LOST;
    return RNDRULE_IN_PLAY;
}

int RNDRULE_play_tick(int turn, int *still) {
    GMCLK_tick();
    if (still)
        *still = 0;
    if (puzgrid_animation_clock != 0)
        return RNDRULE_IN_PLAY; // nothing is decided while the board moves
    const int moved = RNDRULE_step(turn);
    if (still)
        *still = moved ? 0 : -1;
    return RNDRULE_outcome();
}

void RNDRULE_save(rndrule_snapshot *s) { s->needs_collapsing = rndrule_needs_collapsing; }

void RNDRULE_restore(const rndrule_snapshot *s) { rndrule_needs_collapsing = s->needs_collapsing; }

void RNDRULE_reset() { rndrule_needs_collapsing = 0; }
