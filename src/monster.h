// monster.h -- a pool of monsters that stand on board cells and move by
// swapping the gem under them with a neighbour (no round uses them yet).
#pragma once

enum { MONSTER_POOL_SIZE = 24, MONSTER_SEARCH = 12 };

struct monster_record {
    int x, y;           // cell
    int spare1, spare2; // zeroed at spawn
    int active;         // -1 holds a monster, 0 free
};

extern monster_record monster_pool[MONSTER_POOL_SIZE];
extern int monster_num_active;

void MONSTER_spawn(int x, int y);
// Gives every active monster one move, away from the target cell.
void MONSTER_think_all(int x, int y);
