// particle_art.cpp -- generates the particle pictures.
#include "output.h"
#include "sections.h"

void gen_particle_art() {}
