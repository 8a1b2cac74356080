// music.cpp -- generates the music modules.
#include "output.h"
#include "sections.h"

void gen_music() {}
