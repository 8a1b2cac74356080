// round_art.cpp -- generates the round clock, banners and announcements.
#include "output.h"
#include "sections.h"

void gen_round_art() {}
