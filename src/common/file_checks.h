// file_checks.h -- checks of the image and sound files the game loads: only a
// file whose headers and data Allegro's and DUMB's readers can take safely is
// handed to them. Plain C++: no Allegro, no OpenGL.
#pragma once

// Non-zero when path is a TGA or PCX file whose header and data Allegro's
// loader can read safely (sides 1..4096, complete run-length rows).
int COMMON_check_image(const char *path);
// Non-zero when path is a PCM WAV or an XM module whose headers, sizes and
// pattern data Allegro's and DUMB's readers can take safely.
int COMMON_check_sound(const char *path);
// True when nothing is at path (or a folder on the way is missing): a data
// file is then reported as missing; anything else there as unreadable.
bool COMMON_file_missing(const char *path);
// Why a data file that is there cannot be used, for its report: "permission
// denied", "not a regular file", or damaged (it failed the check).
const char *COMMON_unreadable_reason(const char *path);
