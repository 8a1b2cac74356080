// wipes.cpp -- generates the two wipe masks.
#include "output.h"
#include "sections.h"

void gen_wipes() {}
