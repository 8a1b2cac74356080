// sounds.cpp -- generates the sound effects.
#include "output.h"
#include "sections.h"

void gen_sounds() {}
