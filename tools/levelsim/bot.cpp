// bot.cpp -- a player for the level simulator: it turns blocks that carry the
// princess toward the exit around walls and falls, and takes matches when time runs short.
#include "bot.h"

#include "puzgrid.h"
#include "round_rules.h"

#include <cstdlib>
#include <queue>
#include <utility>
#include <vector>

namespace {

// What a step of the princess toward the exit is worth to the bot, in tenths
// of a second: more than the few tenths a turn costs while time is ample, less
// than a match gives back when it is short.
const long kProgressWorthAmple = 20, kProgressWorthShort = 8;
const int kReserve = 30;        // tenths kept in hand over the way's cost before hunting matches
const int kWayCostPerMove = 10; // tenths a move of the way costs a player, pause included

int moves[PUZGRID_CELLS];

bool blocker(int x, int y) { return puzgrid_cell_blocks(x, y) != 0; }
bool block_turns(int bx, int by) { return puzgrid_block_turns(bx, by) != 0; }

// Whether the block with top-left cell (bx, by) lies within `view` cells of
// the princess's cell (px, py): some cell of it is that near, side or corner.
bool in_view(int bx, int by, int px, int py, int view) {
    if (view < 0)
        return true;
    const int dx = bx > px ? bx - px : px > bx + 1 ? px - bx - 1 : 0;
    const int dy = by > py ? by - py : py > by + 1 ? py - by - 1 : 0;
    return dx <= view && dy <= view;
}

const int kSides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

} // namespace

void BOT_plan() {
    // Shortest ways back from the cells beside the exit: turns both ways, and
    // falls (one cell down, onto anything but a wall or the exit) taken backwards.
    using Item = std::pair<int, int>; // moves, cell
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    for (int i = 0; i < PUZGRID_CELLS; ++i)
        moves[i] = BOT_TRAPPED;
    for (int i = 0; i < PUZGRID_CELLS; ++i) {
        if (puzgrid_walls[i] != PUZGRID_CELL_EXIT)
            continue;
        const int ex = i % PUZGRID_W, ey = i / PUZGRID_W;
        for (const auto &s : kSides) {
            const int x = ex + s[0], y = ey + s[1];
            if (x < 0 || y < 0 || x >= PUZGRID_W || y >= PUZGRID_H || blocker(x, y))
                continue;
            moves[y * PUZGRID_W + x] = 0;
            open.push({0, y * PUZGRID_W + x});
        }
    }
    while (!open.empty()) {
        const Item top = open.top();
        open.pop();
        const int c = top.second;
        if (top.first != moves[c])
            continue;
        const int x = c % PUZGRID_W, y = c / PUZGRID_W;
        auto reach = [&](int n, int cost) {
            if (moves[c] + cost < moves[n]) {
                moves[n] = moves[c] + cost;
                open.push({moves[n], n});
            }
        };
        for (const auto &s : kSides)
            if (puzgrid_turn_links(x, y, x + s[0], y + s[1]))
                reach((y + s[1]) * PUZGRID_W + x + s[0], 1);
        if (y > 0 && !blocker(x, y - 1))
            reach(c - PUZGRID_W, BOT_FALL_MOVES); // she falls from above into c
    }
}

int BOT_moves_to_exit(int cell) { return cell < 0 ? BOT_TRAPPED : moves[cell]; }

LsimRound BOT_play(unsigned seed, int think_ticks, int view) {
    LsimRound round;
    LSIM_deal(seed, &round);
    if (LSIM_settle(&round) != RNDRULE_IN_PLAY)
        return round;

    LsimSnapshot now;
    LsimRound trial;
    for (int decision = 0; round.clicks < BOT_CLICK_LIMIT; ++decision) {
        const int princess = LSIM_princess();
        const int here = BOT_moves_to_exit(princess);
        if (here >= BOT_TRAPPED) {
            round.outcome = RNDRULE_LOST; // she can never leave: the clock would run out
            round.time_left = 0;
            return round;
        }
        const bool ample = LSIM_time_left() > here * kWayCostPerMove + kReserve;
        const long worth = ample ? kProgressWorthAmple : kProgressWorthShort;

        LSIM_save(&now);
        long best = 0;
        int best_x = -1, best_y = -1, best_turn = RNDRULE_TURN_NONE;
        for (int y = PUZGRID_RETICLE_MIN; y <= PUZGRID_RETICLE_MAX; ++y) {
            for (int x = PUZGRID_RETICLE_MIN; x <= PUZGRID_RETICLE_MAX; ++x) {
                if (!block_turns(x - 1, y - 1) ||
                    !in_view(x - 1, y - 1, princess % PUZGRID_W, princess / PUZGRID_W, view))
                    continue;
                for (int turn = RNDRULE_TURN_COUNTER_CLOCKWISE; turn <= RNDRULE_TURN_CLOCKWISE; ++turn) {
                    LSIM_restore(&now);
                    // The refills the bot imagines are not the ones the game will draw.
                    std::srand(seed * 7919u + unsigned(decision));
                    trial = round;
                    const int outcome = LSIM_click(x, y, turn, 0, &trial);
                    long value;
                    if (outcome == RNDRULE_WON)
                        value = 1000000L + LSIM_time_left();
                    else if (outcome == RNDRULE_LOST)
                        value = -1000000L;
                    else
                        value = LSIM_time_left() - worth * BOT_moves_to_exit(LSIM_princess());
                    if (best_turn == RNDRULE_TURN_NONE || value > best) {
                        best = value;
                        best_x = x;
                        best_y = y;
                        best_turn = turn;
                    }
                }
            }
        }
        LSIM_restore(&now);
        std::srand(seed * 104729u + unsigned(decision) * 31u + 17u);
        if (best_turn == RNDRULE_TURN_NONE)
            break;
        if (LSIM_click(best_x, best_y, best_turn, think_ticks, &round) != RNDRULE_IN_PLAY)
            return round;
    }
    round.outcome = RNDRULE_LOST;
    round.time_left = 0;
    return round;
}
