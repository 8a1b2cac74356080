// support.h -- what the fuzz targets share: Allegro started without a display,
// and fuzz input written to a file in a private scratch folder.
#pragma once

#include <cstddef>
#include <cstdint>

// Starts Allegro with no display (loaders and samples work), once.
void fuzz_start_allegro();
// The private scratch folder of this fuzzing process.
const char *fuzz_scratch_dir();
// Writes size bytes to name in the scratch folder; returns the full path.
const char *fuzz_write_file(const char *name, const uint8_t *data, size_t size);
