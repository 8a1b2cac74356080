// front_art.cpp -- generates the menu, background and cursor pictures.
#include "output.h"
#include "sections.h"

void gen_front_art() {}
