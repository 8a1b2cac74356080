// levelsim.cpp -- the headless level simulator: the game's own board, clock and
// round rules, run a tick at a time as the playing phase runs them, without display or sound.
#include "levelsim.h"

#include "common.h"
#include "gameclock.h"
#include "puzgrid.h"
#include "round_rules.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool opened = false;

void note_links(LsimRound *round, bool opening) {
    const int links = puzgrid_combo_length;
    if (links > round->longest_chain)
        round->longest_chain = links;
    if (opening && links > round->opening_links)
        round->opening_links = links;
}

// One tick of the playing phase after the countdown, as the game runs it: the
// board's slide clock moves, the round clock ticks, and a step is taken once
// the board is at rest. Sets *still when that step left the board still.
int tick(int turn, bool *still, LsimRound *round, bool opening) {
    puzgrid_animate();
    GMCLK_tick();
    ++round->ticks;
    *still = false;
    if (!opening && GMCLK_get_time_remaining() < round->lowest_time)
        round->lowest_time = GMCLK_get_time_remaining();
    if (puzgrid_animation_clock != 0)
        return RNDRULE_IN_PLAY;
    const int combo_before = puzgrid_combo_length;
    *still = RNDRULE_step(turn) == 0;
    if (puzgrid_combo_length > combo_before) {
        ++round->links;
        note_links(round, opening);
    }
    return RNDRULE_outcome();
}

void finish(int outcome, LsimRound *round) {
    round->outcome = outcome;
    round->time_left = GMCLK_get_time_remaining();
}

} // namespace

bool LSIM_start() {
    if (opened)
        return true;
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        std::fprintf(stderr, "levelsim: cannot start Allegro: %s\n", allegro_error);
        return false;
    }
    opened = true;
    return true;
}

bool LSIM_load_level(int level, int difficulty) {
    char path[32];
    std::snprintf(path, sizeof path, "./lvl/%02d.pcx", level);
    if (!exists(path)) {
        std::fprintf(stderr, "levelsim: no level map %s in the working directory\n", path);
        return false;
    }
    puzgrid_load_map(path);
    puzgrid_set_difficulty_level(difficulty);
    return true;
}

void LSIM_deal(unsigned seed, LsimRound *round) {
    *round = LsimRound();
    puzgrid_reset_counters(); // nothing of the deal before carries into this one
    std::srand(seed);
    puzgrid_randomize_puzzle();
    std::memset(puzgrid_remove, 0, sizeof puzgrid_remove);
    std::memset(puzgrid_animations, PUZGRID_ANIM_REST, sizeof puzgrid_animations);
    puzgrid_animation_clock = 0;
    puzgrid_combo_length = 0;
    rndrule_needs_collapsing = 0;
    puzgrid_reset_reticle();
    GMCLK_reset(GMCLK_ROUND_START);
}

int LSIM_settle(LsimRound *round) {
    const bool opening = round->clicks == 0;
    for (int t = 0; t < LSIM_SETTLE_LIMIT; ++t) {
        bool still = false;
        const int outcome = tick(RNDRULE_TURN_NONE, &still, round, opening);
        if (outcome != RNDRULE_IN_PLAY || still) {
            if (opening) {
                round->opening_gain = GMCLK_get_time_remaining() - (GMCLK_ROUND_START - GMCLK_get_total_time_elapsed());
                round->lowest_time = GMCLK_get_time_remaining();
            }
            finish(outcome, round);
            return outcome;
        }
    }
    std::fprintf(stderr, "levelsim: the board did not come to rest\n");
    std::abort();
}

int LSIM_click(int x, int y, int turn, int think_ticks, LsimRound *round) {
    for (int t = 0; t < think_ticks; ++t) {
        bool still = false;
        const int outcome = tick(RNDRULE_TURN_NONE, &still, round, false);
        if (outcome != RNDRULE_IN_PLAY) {
            finish(outcome, round);
            return outcome;
        }
    }
    // The reticle takes the block whose lower-right cell is under the pointer.
    puzgrid_move_reticle(PUZGRID_GEM_HPOS + x * PUZGRID_CELL_SIZE + PUZGRID_CELL_SIZE / 2,
                         PUZGRID_GEM_VPOS + y * PUZGRID_CELL_SIZE + PUZGRID_CELL_SIZE / 2);
    ++round->clicks;
    bool still = false;
    const int outcome = tick(turn, &still, round, false);
    if (outcome != RNDRULE_IN_PLAY) {
        finish(outcome, round);
        return outcome;
    }
    return LSIM_settle(round);
}

int LSIM_princess() {
    for (int i = 0; i < PUZGRID_CELLS; ++i)
        if (puzgrid_gems[i] == PUZGRID_GEM_PRINCESS)
            return i;
    return -1;
}

int LSIM_time_left() { return GMCLK_get_time_remaining(); }

void LSIM_save(LsimSnapshot *s) {
    std::memcpy(s->gems, puzgrid_gems, sizeof s->gems);
    std::memcpy(s->remove, puzgrid_remove, sizeof s->remove);
    std::memcpy(s->animations, puzgrid_animations, sizeof s->animations);
    s->animation_clock = puzgrid_animation_clock;
    s->reticle_x = puzgrid_reticle_x;
    s->reticle_y = puzgrid_reticle_y;
    s->cursor_is_inside = puzgrid_cursor_is_inside;
    s->combo_length = puzgrid_combo_length;
    s->colours = puzgrid_num_colours_matched;
    s->directions = puzgrid_multi_directions_matched;
    s->square = puzgrid_square_matched;
    s->four_or_more = puzgrid_four_or_more_matched;
    s->shine_clock = puzgrid_shine_anim_clock;
    s->shine_colour = puzgrid_shine_anim_colour;
    s->time_remaining = gmclk_time_remaining;
    s->time_elapsed = gmclk_time_elapsed;
    s->clock_ticks = gmclk_ticks;
    s->needs_collapsing = rndrule_needs_collapsing;
}

void LSIM_restore(const LsimSnapshot *s) {
    std::memcpy(puzgrid_gems, s->gems, sizeof s->gems);
    std::memcpy(puzgrid_remove, s->remove, sizeof s->remove);
    std::memcpy(puzgrid_animations, s->animations, sizeof s->animations);
    puzgrid_animation_clock = s->animation_clock;
    puzgrid_reticle_x = s->reticle_x;
    puzgrid_reticle_y = s->reticle_y;
    puzgrid_cursor_is_inside = s->cursor_is_inside;
    puzgrid_combo_length = s->combo_length;
    puzgrid_num_colours_matched = s->colours;
    puzgrid_multi_directions_matched = s->directions;
    puzgrid_square_matched = s->square;
    puzgrid_four_or_more_matched = s->four_or_more;
    puzgrid_shine_anim_clock = s->shine_clock;
    puzgrid_shine_anim_colour = s->shine_colour;
    gmclk_time_remaining = s->time_remaining;
    gmclk_time_elapsed = s->time_elapsed;
    gmclk_ticks = s->clock_ticks;
    rndrule_needs_collapsing = s->needs_collapsing;
}
