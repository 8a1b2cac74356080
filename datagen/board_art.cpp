// board_art.cpp -- generates the board's pictures.
#include "output.h"
#include "sections.h"

void gen_board_art() {}
