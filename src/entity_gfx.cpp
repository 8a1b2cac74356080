// entity_gfx.cpp -- animated entity graphics: seven poses of up to sixteen frames
// each, loaded from "<dir>/<pose>/NN.tga".
// (Placeholder until this module is built: state and no-op operations.)
#include "entity_gfx.h"

const char *const entgfx_pathnames[ENTGFX_POSES] = {"idle", "left", "right", "up", "down", "win", "lose"};
entgfx_set entgfx_princess;
entgfx_set entgfx_monster;

void ENTGFX_load(const char *, entgfx_set *) {}
void ENTGFX_unload(entgfx_set *) {}
