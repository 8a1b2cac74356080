// screenwipe.cpp -- the horizontal wipe that covers or uncovers the screen
// between screens.
// (Placeholder until this module is built: state and no-op operations.)
#include "screenwipe.h"

int scrnwipe_state;
int scrnwipe_direction;
int scrnwipe_hpos;
GLuint scrnwipe_in_gfx, scrnwipe_out_gfx;

void SCRNWIPE_load() {}
void SCRNWIPE_unload() {}
void SCRNWIPE_start_wipe_in() {}
void SCRNWIPE_start_wipe_out() {}
void SCRNWIPE_tick() {}
void SCRNWIPE_draw() {}
