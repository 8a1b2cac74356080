// entity_gfx.h -- animated entity graphics: seven poses of up to sixteen frames
// each, loaded from "<dir>/<pose>/NN.tga".
#pragma once

#include "common.h"

enum { ENTGFX_POSES = 7, ENTGFX_FRAMES = 16 };

struct entgfx_set {
    GLuint frames[ENTGFX_POSES][ENTGFX_FRAMES];
    unsigned char frame_counts[ENTGFX_POSES];
};

extern const char *const entgfx_pathnames[ENTGFX_POSES];
extern entgfx_set entgfx_princess;
extern entgfx_set entgfx_monster;

void ENTGFX_load(const char *directory, entgfx_set *set);
void ENTGFX_unload(entgfx_set *set);
