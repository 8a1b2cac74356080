// splash.cpp -- generates the splash picture.
#include "output.h"
#include "sections.h"

void gen_splash() {}
