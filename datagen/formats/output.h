// output.h -- where the generator writes: the data tree root, the source folder
// (level grids, tunes), and a failure count that makes the build stop.
#pragma once

#include "formats/image.h"

#include <string>

// Sets the data tree root and the generator's source folder.
void output_init(const std::string &data_root, const std::string &source_dir);
// Absolute path of a data file such as "gfx/font/gamefont.tga"; creates its folders.
std::string output_path(const std::string &relative);
// Absolute path of a generator source such as "levels/01.txt".
std::string source_path(const std::string &relative);
// Records that a file could not be written (reported on standard error).
void output_failed(const std::string &relative);
int output_failures();

// Writes a picture into the data tree and records a failure if it could not.
void save_tga(const std::string &relative, const Image &img, bool with_alpha);
void save_pcx(const std::string &relative, const Image &img);
