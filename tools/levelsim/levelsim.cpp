// levelsim.cpp -- the headless level simulator: the game's own board, clock and
// round rules, run a tick at a time by the playing phase's own tick, without display or sound.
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
// board's slide clock moves, then the playing phase's tick. Sets *still when
// its step left the board still.
int tick(int turn, bool *still, LsimRound *round, bool opening) {
    puzgrid_animate();
    const int combo_before = puzgrid_combo_length;
    int board_still = 0;
    const int outcome = RNDRULE_play_tick(turn, &board_still);
    ++round->ticks;
    *still = board_still != 0;
    if (!opening && GMCLK_get_time_remaining() < round->lowest_time)
        round->lowest_time = GMCLK_get_time_remaining();
    if (puzgrid_combo_length > combo_before) {
        ++round->links;
        note_links(round, opening);
    }
    return outcome;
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
    RNDRULE_wire_board();
    puzgrid_reset_counters(); // nothing of the deal before carries into this one
    std::srand(seed);
    puzgrid_randomize_puzzle();
    puzgrid_reset_play();
    RNDRULE_reset();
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
    puzgrid_aim_reticle(x, y);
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
    puzgrid_save(&s->board);
    GMCLK_save(&s->clock);
    RNDRULE_save(&s->rules);
}

void LSIM_restore(const LsimSnapshot *s) {
    puzgrid_restore(&s->board);
    GMCLK_restore(&s->clock);
    RNDRULE_restore(&s->rules);
}
