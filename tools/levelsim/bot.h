// bot.h -- a player for the level simulator: it turns blocks that carry the
// princess toward the exit around walls and falls, and takes matches when time runs short.
#pragma once

#include "levelsim.h"

enum {
    BOT_THINK_TICKS = 72,  // a player's pause to find a turn before each click: 1.2 s (docs/levels.md)
    BOT_CLICK_LIMIT = 400, // a round still going after this many clicks is given up
    BOT_VIEW_CELLS = 2,    // the bot weighs the blocks within this many cells of the princess (docs/levels.md)
    BOT_VIEW_WHOLE = -1,   // a view of the whole board: every block at once
};

// Plays the round just dealt (LSIM_deal) to its end and returns what it came to.
// The princess's way out is planned from the walls when the level is loaded:
// call BOT_plan after LSIM_load_level. Before each click the bot tries both
// turns of every block within `view` cells of the princess (BOT_VIEW_WHOLE: of
// every block) and takes the one that leaves the most time for the way still to go.
void BOT_plan();
LsimRound BOT_play(unsigned seed, int think_ticks, int view);
// Fewest moves (turns, and falls counted as BOT_FALL_MOVES) from a cell to beside the exit; BOT_TRAPPED when none.
enum { BOT_FALL_MOVES = 3, BOT_TRAPPED = 1 << 20 };
int BOT_moves_to_exit(int cell);
