// wav.cpp -- writes RIFF/WAVE files with 16-bit PCM samples.
#include "formats/wav.h"

#include <cstdio>

namespace {
// Writes a 44-byte RIFF header and then the samples, byte by byte in little-endian order whatever
// the host's own order.
void put32(std::FILE *f, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        std::fputc(int((v >> (8 * i)) & 0xff), f);
}
void put16(std::FILE *f, uint16_t v) {
    std::fputc(v & 0xff, f);
    std::fputc(v >> 8, f);
}
} // namespace

bool write_wav16(const std::string &path, const std::vector<int16_t> &samples, int rate, int channels) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const uint32_t data_bytes = uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own field and the tag before it, hence 36 rather than 44.
    put32(f, 36 + data_bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1); // PCM
    put16(f, uint16_t(channels));
    put32(f, uint32_t(rate));
    // Bytes per second: 44100 Hz in stereo gives 176400.
    put32(f, uint32_t(rate * channels * 2));
    put16(f, uint16_t(channels * 2));
    put16(f, 16);
    std::fwrite("data", 1, 4, f);
    put32(f, data_bytes);
    for (int16_t s : samples)
        put16(f, uint16_t(s));
    const bool ok = !std::ferror(f);
    return (std::fclose(f) == 0) && ok;
}
