// font.cpp -- generates the bitmap font grid.
#include "output.h"
#include "sections.h"

void gen_font() {}
