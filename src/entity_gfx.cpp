// entity_gfx.cpp -- animated entity graphics: seven poses of up to sixteen frames
// each, loaded from "<dir>/<pose>/NN.tga".
#include "entity_gfx.h"

#include <GL/gl.h>
#include <cstdio>

const char *const entgfx_pathnames[ENTGFX_POSES] = {"idle", "left", "right", "up", "down", "win", "lose"};
entgfx_set entgfx_princess;
entgfx_set entgfx_monster;

namespace {

bool holds_frames(const entgfx_set &set) {
    for (unsigned char count : set.frame_counts)
        if (count)
            return true;
    return false;
}

} // namespace

void ENTGFX_load(const char *directory, entgfx_set *set) {
    if (!directory || !set)
        return;
    // Loading over a loaded set would leak its textures and count past 16.
    if (holds_frames(*set))
        ENTGFX_unload(set);
    for (int pose = 0; pose < ENTGFX_POSES; ++pose) {
        for (int frame = 0; frame < ENTGFX_FRAMES; ++frame) {
            char path[COMMON_PATH_MAX];
            const int n = std::snprintf(path, sizeof path, "%s/%s/%02d.tga", directory, entgfx_pathnames[pose], frame);
            if (n < 0 || size_t(n) >= sizeof path || !exists(path))
                continue; // a gap is skipped quietly: frames are numbered from 00
            set->frames[pose][frame] = COMMON_load_texture(path);
            ++set->frame_counts[pose];
        }
    }
}

void ENTGFX_unload(entgfx_set *set) {
    if (!set)
        return;
    for (int pose = 0; pose < ENTGFX_POSES; ++pose) {
        for (GLuint &texture : set->frames[pose]) {
            glDeleteTextures(1, &texture);
            texture = 0; // no stale name left for a later load to keep
        }
        set->frame_counts[pose] = 0;
    }
}
