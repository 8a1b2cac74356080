// monster.cpp -- a pool of monsters that stand on board cells and move by
// swapping the gem under them with a neighbour (no round uses them yet).
// (Placeholder until this module is built: state and no-op operations.)
#include "monster.h"

monster_record monster_pool[MONSTER_POOL_SIZE];
int monster_num_active;

void MONSTER_spawn(int, int) {}
void MONSTER_think_all(int, int) {}
