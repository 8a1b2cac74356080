// round_rules.cpp -- one decision of a round in play, taken while the board is at
// rest: the click's turn and charge, matches and the time they give, removal and falls.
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

} // namespace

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
