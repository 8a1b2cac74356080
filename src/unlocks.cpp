// unlocks.cpp -- the highest level unlocked at each difficulty, and its
// three-byte save file in the home directory.
// (Placeholder until this module is built: state and no-op operations.)
#include "unlocks.h"

unsigned char unlockables[UNLOCKED_DIFFICULTIES];

void UNLOCKED_load() {}
void UNLOCKED_save() {}
