// puzgrid_deal.cpp -- a round's board before play: level maps read from their
// colours, the board of a missing map, the deal (with no line or square ready
// to match) and the test for the princess beside the exit.
#include "puzgrid_rules.h"

#include "puzgrid_cells.h"

#include <cstdlib>
#include <cstring>

namespace {

using namespace puzgrid_cells;

const int kDefaultExitX = 1, kDefaultExitY = 1; // the board of a missing map
const int kDefaultStartX = 5, kDefaultStartY = 5;
const int kMonsterCountRow = PUZGRID_H;
const int kMonsterIntervalRow = PUZGRID_H + 1;

int cell_code_for(int colour) {
    switch (colour) {
    case PUZGRID_MAP_WALL:
        return PUZGRID_CELL_WALL;
    case PUZGRID_MAP_START:
        return PUZGRID_CELL_START;
    case PUZGRID_MAP_EXIT:
        return PUZGRID_CELL_EXIT;
    default:
        return PUZGRID_CELL_OPEN;
    }
}

// Colour c in cell (x, y) would finish a line across, a line down or a square
// with cells that come before it in reading order (left of it and above it),
// as the match check would find it: walls and the exit break a line.
bool finishes_match(int x, int y, int c) {
    auto same = [c](int px, int py) { return !cell_blocks(px, py) && gem(px, py) == c; };
    if (x >= 2 && same(x - 1, y) && same(x - 2, y))
        return true;
    if (y >= 2 && same(x, y - 1) && same(x, y - 2))
        return true;
    return x >= 1 && y >= 1 && same(x - 1, y) && same(x, y - 1) && same(x - 1, y - 1);
}

// Colour c equals a side neighbour of (x, y) in its row.
bool repeats_a_neighbour(int x, int y, int c) {
    return (x > 0 && gem(x - 1, y) == c) || (x < PUZGRID_W - 1 && gem(x + 1, y) == c);
}

} // namespace

// ==== level maps ==================================================================

int puzgrid_read_map(const int colours[PUZGRID_MAP_W * PUZGRID_MAP_H]) {
    // One princess and at most one door: a damaged map with a row of starts
    // (or none) would deal a row of princesses (or none) and is refused whole.
    int starts = 0, exits = 0;
    for (int i = 0; i < PUZGRID_CELLS; ++i) {
        const int code = cell_code_for(colours[i]);
        starts += code == PUZGRID_CELL_START;
        exits += code == PUZGRID_CELL_EXIT;
    }
    if (starts != 1 || exits > 1)
        return 0;
    for (int i = 0; i < PUZGRID_CELLS; ++i)
        puzgrid_walls[i] = (unsigned char)cell_code_for(colours[i]);
    for (int x = 0; x < PUZGRID_W; ++x) {
        if (colours[kMonsterCountRow * PUZGRID_MAP_W + x] != PUZGRID_MAP_WHITE)
            puzgrid_max_monsters = 0;
        if (colours[kMonsterIntervalRow * PUZGRID_MAP_W + x] != PUZGRID_MAP_WHITE)
            puzgrid_turns_between_monsters = 0;
    }
    return -1;
}

void puzgrid_default_board() {
    std::memset(puzgrid_walls, PUZGRID_CELL_OPEN, sizeof puzgrid_walls);
    puzgrid_walls[cell(kDefaultExitX, kDefaultExitY)] = PUZGRID_CELL_EXIT;
    puzgrid_walls[cell(kDefaultStartX, kDefaultStartY)] = PUZGRID_CELL_START;
    puzgrid_max_monsters = 0;
    puzgrid_turns_between_monsters = 0;
}

// ==== the deal =====================================================================

void puzgrid_randomize_puzzle() {
    // Rows 0 and 1 together, column by column. Row 1 is kept apart from its
    // own left neighbour, like every row below it.
    for (int x = 0; x < PUZGRID_W; ++x) {
        int top = draw_colour();
        int second = draw_colour();
        if (x > 0) {
            if (top == puzgrid_gems[cell(x - 1, 0)])
                top = bump(puzgrid_gems[cell(x - 1, 0)]);
            if (second == puzgrid_gems[cell(x - 1, 1)])
                second = bump(second);
        }
        puzgrid_gems[cell(x, 0)] = (signed char)top;
        puzgrid_gems[cell(x, 1)] = (signed char)second;
    }
    for (int y = 2; y < PUZGRID_H; ++y) {
        for (int x = 0; x < PUZGRID_W; ++x) {
            int v = draw_colour();
            if (v == puzgrid_gems[cell(x, y - 2)] && v == puzgrid_gems[cell(x, y - 1)])
                v = bump(v);
            if (x > 0 && v == puzgrid_gems[cell(x - 1, y)])
                v = bump(v);
            puzgrid_gems[cell(x, y)] = (signed char)v;
        }
    }
    for (int i = 0; i < PUZGRID_CELLS; ++i)
        if (puzgrid_walls[i] == PUZGRID_CELL_START)
            puzgrid_gems[i] = PUZGRID_GEM_PRINCESS;
    // A fresh board holds nothing to match: time is won by turns, and the
    // board stands still until the first one.
    puzgrid_clear_ready_matches();
}

int puzgrid_clear_ready_matches() {
    // Every line and square has one last cell in reading order; when it is
    // reached, the cells before it are final. Recolouring that cell, away
    // from its row neighbours too, clears them all in one pass. At most three
    // colours are barred (the left and right neighbours, the pair above), and
    // a board deals at least four.
    int recoloured = 0;
    for (int y = 0; y < PUZGRID_H; ++y) {
        for (int x = 0; x < PUZGRID_W; ++x) {
            const int c = gem(x, y);
            if (cell_blocks(x, y) || c == PUZGRID_GEM_PRINCESS || c == PUZGRID_GEM_EMPTY || !finishes_match(x, y, c))
                continue;
            int v = draw_colour();
            for (int tries = 1; tries < puzgrid_difficulty && (finishes_match(x, y, v) || repeats_a_neighbour(x, y, v));
                 ++tries)
                v = bump(v);
            puzgrid_gems[cell(x, y)] = (signed char)v;
            ++recoloured;
        }
    }
    return recoloured;
}

// ==== the princess at the exit =========================================================

int puzgrid_princess_cell() {
    int princess_at = -1;
    for (int i = 0; i < PUZGRID_CELLS; ++i)
        if (puzgrid_gems[i] == PUZGRID_GEM_PRINCESS)
            princess_at = i;
    return princess_at;
}

int puzgrid_check_player_at_exit() {
    int exit_at = -1;
    for (int i = 0; i < PUZGRID_CELLS; ++i)
        if (puzgrid_walls[i] == PUZGRID_CELL_EXIT)
            exit_at = i;
    const int princess_at = puzgrid_princess_cell();
    if (exit_at < 0 || princess_at < 0)
        return 0;
    const int ex = exit_at % PUZGRID_W, ey = exit_at / PUZGRID_W;
    const int px = princess_at % PUZGRID_W, py = princess_at / PUZGRID_W;
    const bool beside = (ex == px && std::abs(ey - py) == 1) || (ey == py && std::abs(ex - px) == 1);
    return beside ? -1 : 0;
}
