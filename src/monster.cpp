// monster.cpp -- a pool of monsters that stand on board cells and move by
// swapping the gem under them with a neighbour (no round uses them yet).
#include "monster.h"

#include "puzgrid.h"

#include <cstdlib>

monster_record monster_pool[MONSTER_POOL_SIZE];
int monster_num_active = 0;

// ==== module-private state ===================================================

namespace {

const int kActive = -1;

int pool_index = 0; // where the next spawn starts its search

bool on_board(int x, int y) { return x >= 0 && x < PUZGRID_W && y >= 0 && y < PUZGRID_H; }

// One swap step of the monster; its position follows only a swap that happened.
bool step(monster_record &m, int direction) {
    if (!puzgrid_swap_gems(m.x, m.y, direction))
        return false;
    switch (direction) {
    case PUZGRID_DIR_UP:
        --m.y;
        break;
    case PUZGRID_DIR_LEFT:
        --m.x;
        break;
    case PUZGRID_DIR_RIGHT:
        ++m.x;
        break;
    case PUZGRID_DIR_DOWN:
        ++m.y;
        break;
    default:
        break;
    }
    return true;
}

void think(monster_record &m, int tx, int ty) {
    const int dx = m.x - tx, dy = m.y - ty;
    if (std::abs(dx) > std::abs(dy)) {
        if (step(m, dx > 0 ? PUZGRID_DIR_RIGHT : PUZGRID_DIR_LEFT))
            return;
        if (dy < 0) {
            step(m, PUZGRID_DIR_UP);
            step(m, PUZGRID_DIR_DOWN);
        }
        return;
    }
    if (dy == 0)
        return; // standing on the target
    if (step(m, dy > 0 ? PUZGRID_DIR_DOWN : PUZGRID_DIR_UP))
        return;
    if (dx < 0) {
        step(m, PUZGRID_DIR_LEFT);
        step(m, PUZGRID_DIR_RIGHT);
    }
}

} // namespace

// ==== public operations ======================================================

void MONSTER_spawn(int x, int y) {
    if (!on_board(x, y))
        return; // a monster off the board would swap outside the cell arrays
    for (int looked = 0; looked < MONSTER_SEARCH; ++looked) {
        monster_record &m = monster_pool[pool_index];
        pool_index = (pool_index + 1) % MONSTER_POOL_SIZE;
        if (m.active)
            continue;
        m = {x, y, 0, 0, kActive};
        ++monster_num_active;
        return;
    }
}

void MONSTER_think_all(int x, int y) {
    for (monster_record &m : monster_pool)
        if (m.active)
            think(m, x, y);
}
