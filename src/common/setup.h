// setup.h -- the platform under the game: start-up and shutdown, the data and
// home folders, the timers that pace the loop, and the mouse.
#pragma once

#include "common/shared.h"

// ---- timers and the mouse ----------------------------------------------------
void game_heartbeat();   // 60 Hz timer callback
void sample_framerate(); // 1 Hz timer callback
// Rescales mouse_x from display pixels into logical-screen units (once a frame).
void COMMON_fixup_mouse_coords();
// Counts the ticks each mouse button has been held (COMMON_count_held), from mouse_b.
void COMMON_count_buttons_held(int *left_held, int *right_held);

// ---- platform setup ------------------------------------------------------
// Sets common_user_home_path (done by COMMON_setup): HOME, or when it is unset
// or empty the home in the password database; empty when there is none or the
// name is too long to hold (a cut name would be some other folder).
void COMMON_find_home_path();

// Non-zero (-1) when dir holds a data tree (any of gfx/, snd/, bgm/, lvl/).
int COMMON_has_data_tree(const char *dir);
// The folder the game plays from: the first of places (null entries skipped)
// that holds a data tree; the game tries its own folder (a build tree), then
// the installed data tree. With none, places[0], where each missing file is
// then reported.
const char *COMMON_find_data_dir(const char *const places[], int count);

// Opens Allegro, the OpenGL display, sound, input and the timers. Returns 0 on
// success; on failure it has already said why on standard error.
int COMMON_setup(int fullscreen);
// Sets the C library's heap to keep its free memory (called first by setup).
void COMMON_keep_heap_still();
void COMMON_shutdown();
