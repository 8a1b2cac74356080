// wav.h -- 16-bit PCM WAV writer for the synthesised sound effects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Interleaved signed 16-bit samples; returns false on a write error.
bool write_wav16(const std::string &path, const std::vector<int16_t> &samples, int rate, int channels);
