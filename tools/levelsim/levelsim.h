// levelsim.h -- the headless level simulator: the game's own board, clock and
// round rules, run a tick at a time by the playing phase's own tick, without display or sound.
#pragma once

#include "gameclock.h"
#include "puzgrid.h"
#include "round_rules.h"

enum {
    LSIM_TICKS_PER_SECOND = 60,
    LSIM_LEVELS = 10,
    LSIM_SETTLE_LIMIT = 20000, // ticks; a board that never comes to rest is a defect
};

// What one round came to.
struct LsimRound {
    int outcome = 0;   // RNDRULE_WON, RNDRULE_LOST or RNDRULE_IN_PLAY (given up, see clicks)
    int time_left = 0; // tenths of a second
    int clicks = 0;
    int ticks = 0;         // ticks in play
    int lowest_time = 0;   // the lowest the clock stood after the deal's free matches, in tenths
    int links = 0;         // matching steps, every link of every chain
    int longest_chain = 0; // links in the longest chain
    int opening_links = 0; // links of the free matches of the deal, before the first click
    int opening_gain = 0;  // tenths of a second those free matches gave
};

// Everything a step of play can change, for trying a click and taking it back:
// each module's own snapshot.
struct LsimSnapshot {
    puzgrid_snapshot board;
    gmclk_snapshot clock;
    rndrule_snapshot rules;
};

// Starts Allegro with no display and no sound (level maps are read with it).
// Returns false, with a message on stderr, when that fails.
bool LSIM_start();
// Loads lvl/NN.pcx from the working directory at a difficulty (4, 5 or 6 colours).
// Returns false, with a message, when the map is missing.
bool LSIM_load_level(int level, int difficulty);
// Deals the loaded level with a seed and starts the clock as a round starts.
void LSIM_deal(unsigned seed, LsimRound *round);
// Runs ticks without clicks until the board is still or the round is over,
// noting links and time in round. The first call after a deal plays the
// deal's free matches, noted as the opening. Returns the outcome so far.
int LSIM_settle(LsimRound *round);
// Waits think_ticks with the board still, then clicks the block whose
// lower-right cell is (x, y) (reticle coordinates) with the turn, then settles.
int LSIM_click(int x, int y, int turn, int think_ticks, LsimRound *round);
// The princess's cell index, or -1.
int LSIM_princess();
// Time left, in tenths of a second.
int LSIM_time_left();

void LSIM_save(LsimSnapshot *s);
void LSIM_restore(const LsimSnapshot *s);
