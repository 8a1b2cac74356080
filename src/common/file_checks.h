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
