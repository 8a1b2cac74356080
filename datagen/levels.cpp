// levels.cpp -- generates the level maps.
#include "output.h"
#include "sections.h"

void gen_levels() {}
