// unlocks.h -- the highest level unlocked at each difficulty, and its
// three-byte save file in the home directory.
#pragma once

#include "common/shared.h"

enum {
    UNLOCKED_MIN_LEVEL = 1,
    UNLOCKED_MAX_LEVEL = 11, // all ten levels won
};

#define UNLOCKED_FILE_NAME ".pinecrest_unlocked"

// Indexed by difficulty code - COMMON_DIFFICULTY_EASY.
extern unsigned char unlockables[COMMON_DIFFICULTIES];

void UNLOCKED_load();
void UNLOCKED_save();
