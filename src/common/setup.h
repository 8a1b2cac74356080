// setup.h -- the platform under the game: start-up and shutdown, the data and
// home folders, Allegro's configuration file, the timers that pace the loop,
// and the mouse.
#pragma once

#include "common/shared.h"

#include <cstddef> // size_t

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

// Allegro reads its own configuration file at start-up, and a damaged one can
// hang its reader (a broken UTF-8 sequence at the end loops for ever). 0 when
// the file at path is one Allegro may read: a regular file of at most
// COMMON_ALLEGRO_CONFIG_MAX bytes of UTF-8 text with no control characters
// but tab, line feed and carriage return. Otherwise -1, with the reason (as
// "it is not text: byte 0xFD at offset 53033") in why.
enum { COMMON_ALLEGRO_CONFIG_MAX = 1 << 20 };
int COMMON_check_allegro_config(const char *path, char *why, size_t why_size);
// Looks at the files Allegro takes its configuration from, in Allegro's order
// (allegro.cfg beside the program, in $ALLEGRO, ~/allegro.cfg, ~/.allegrorc,
// /etc/allegro.cfg, /etc/allegrorc). While the first that exists passes the
// check, Allegro is left to read it; a file that fails is skipped with one
// report naming it and why, and Allegro is pointed at the next one that
// passes (or at none). Called before Allegro starts; exe_dir is the
// program's folder. Returns the number of files skipped.
int COMMON_choose_allegro_config(const char *exe_dir);

// Opens Allegro, the OpenGL display, sound, input and the timers. Returns 0 on
// success; on failure it has already said why on standard error.
int COMMON_setup(int fullscreen);
// Sets the C library's heap to keep its free memory (called first by setup).
void COMMON_keep_heap_still();
void COMMON_shutdown();
