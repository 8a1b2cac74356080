// file_checks.cpp -- the TGA, PCX, WAV and XM checks (see file_checks.h): each
// walks a file's headers and data as the library that will read it does.
#include "common/file_checks.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ==== images ====================================================================

namespace {

// Largest image side the loader accepts; bigger headers are corrupt here.
const int kMaxImageSide = 4096;
const size_t kTgaHeaderBytes = 18;
// Largest image file read for the check: a 4096 x 4096 picture at 32 bits,
// with room for worst-case run-length coding.
const long kMaxImageFileBytes = 2L * kMaxImageSide * kMaxImageSide * 4 + 4096;
const size_t kPcxHeaderBytes = 128;
enum { TGA_TRUE_COLOUR = 2, TGA_GREY = 3, TGA_TRUE_COLOUR_RLE = 10, TGA_GREY_RLE = 11 };
const int kTgaRightToLeft = 0x10, kTgaInterleaved = 0xc0; // descriptor bits
const int kTgaRepeatPacket = 0x80, kTgaPacketCount = 0x7f;
enum { PCX_MAKER = 10, PCX_RUN_LENGTH = 1, PCX_RUN_FLAGS = 0xc0, PCX_RUN_COUNT = 0x3f };

int read_le16(const unsigned char *p) { return p[0] | (p[1] << 8); }

// True when path ends in the extension (".tga"), in any case.
bool has_extension(const char *path, const char *extension) {
    const char *dot = std::strrchr(path, '.');
    return dot && strcasecmp(dot, extension) == 0;
}

// Reads a whole regular file of at most max_bytes into data; false when it
// cannot be opened or read, or is larger (a checked file is never huge).
bool read_whole_file(const char *path, long max_bytes, std::vector<unsigned char> *data) {
    data->clear();
    std::FILE *f = std::fopen(path, "rb");
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && size <= max_bytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok && size > 0) {
        data->resize(size_t(size));
        ok = std::fread(data->data(), 1, data->size(), f) == data->size();
    }
    std::fclose(f);
    return ok;
}

// True when path names a regular file (a FIFO in its place would block the reader).
bool is_regular_file(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool COMMON_file_missing(const char *path) {
    struct stat st;
    return stat(path, &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

const char *COMMON_unreadable_reason(const char *path) {
    struct stat st;
    if (stat(path, &st) != 0)
        return errno == EACCES ? "permission denied" : std::strerror(errno);
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? "permission denied" : std::strerror(errno);
    close(fd);
    return "damaged: its header or data is not what it should be";
}

namespace {

bool side_ok(int side) { return side >= 1 && side <= kMaxImageSide; }

// TGA: true colour (24/32 bits) or grey (8 bits), raw or run-length coded,
// stored left to right, not interleaved, with every pixel present and no
// run-length packet crossing the end of a row.
bool tga_is_sane(const unsigned char *data, size_t size) {
    if (size < kTgaHeaderBytes)
        return false;
    const int id_length = data[0], colour_map_type = data[1], image_type = data[2];
    const int width = read_le16(data + 12), height = read_le16(data + 14);
    const int bits = data[16], descriptor = data[17];
    const bool rle = image_type == TGA_TRUE_COLOUR_RLE || image_type == TGA_GREY_RLE;
    const bool true_colour =
        (image_type == TGA_TRUE_COLOUR || image_type == TGA_TRUE_COLOUR_RLE) && (bits == 24 || bits == 32);
    const bool grey = (image_type == TGA_GREY || image_type == TGA_GREY_RLE) && bits == 8;
    if (!(true_colour || grey) || colour_map_type != 0 || !side_ok(width) || !side_ok(height))
        return false;
    if (descriptor & (kTgaRightToLeft | kTgaInterleaved))
        return false;
    const size_t pixel_bytes = size_t(bits / 8);
    size_t at = kTgaHeaderBytes + size_t(id_length);
    if (!rle)
        return size >= at + size_t(width) * size_t(height) * pixel_bytes;
    for (int row = 0; row < height; ++row) {
        int left = width;
        while (left > 0) {
            if (at >= size)
                return false;
            const int packet = data[at++];
            const int count = (packet & kTgaPacketCount) + 1;
            if (count > left)
                return false;
            at += (packet & kTgaRepeatPacket) ? pixel_bytes : pixel_bytes * size_t(count);
            left -= count;
        }
    }
    return at <= size;
}

// PCX: run-length coded, 8 bits a plane, one plane (paletted) or three (RGB).
bool pcx_is_sane(const unsigned char *data, size_t size) {
    if (size < kPcxHeaderBytes)
        return false;
    const int width = read_le16(data + 8) - read_le16(data + 4) + 1;
    const int height = read_le16(data + 10) - read_le16(data + 6) + 1;
    const int planes = data[65], bytes_per_line = read_le16(data + 66);
    if (!(data[0] == PCX_MAKER && data[2] == PCX_RUN_LENGTH && data[3] == 8 && (planes == 1 || planes == 3) &&
          side_ok(width) && side_ok(height) && bytes_per_line >= width && bytes_per_line <= 2 * width + 2))
        return false;
    // Walk the run-length data: every line of every plane must be there.
    const size_t needed = size_t(bytes_per_line) * size_t(planes) * size_t(height);
    size_t got = 0, at = kPcxHeaderBytes;
    while (got < needed) {
        if (at >= size)
            return false;
        const unsigned char ch = data[at++];
        if ((ch & PCX_RUN_FLAGS) == PCX_RUN_FLAGS) {
            if (at >= size)
                return false;
            ++at;
            got += ch & PCX_RUN_COUNT;
        } else {
            ++got;
        }
    }
    return true;
}

} // namespace

// Allegro's loaders trust the header: a TGA claiming a huge size, for one,
// makes load_bitmap write outside the picture. Only files that pass these
// checks are handed to it.
int COMMON_check_image(const char *path) {
    const bool tga = has_extension(path, ".tga"), pcx = has_extension(path, ".pcx");
    if (!tga && !pcx)
        return 0;
    std::vector<unsigned char> data;
    if (!is_regular_file(path) || !read_whole_file(path, kMaxImageFileBytes, &data))
        return 0;
    return tga ? tga_is_sane(data.data(), data.size()) : pcx_is_sane(data.data(), data.size());
}

// ==== sound files: checked before Allegro and DUMB see them ===================

namespace {

const long kMaxSoundFileBytes = 64L * 1024 * 1024;

uint32_t read_le32(const unsigned char *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// ---- WAV ----------------------------------------------------------------------

const size_t kRiffHeaderBytes = 12, kChunkIdBytes = 4, kChunkHeaderBytes = 8, kWavFormatBytes = 16;
const int kWavPcm = 1;
const uint32_t kWavMaxRate = 192000;

// PCM WAV as Allegro's reader walks it: "RIFF", "WAVE", then chunks (an id and
// a length, no padding) of which a "fmt " chunk (PCM, 1 or 2 channels, 8 or 16
// bits, a rate of 1 to 192000) comes before exactly one "data" chunk whose
// length is a whole number of frames, at least one, all inside the file, and
// no cut chunk header after the last chunk.
// Allegro takes the data length as a signed number and sizes the sample from
// it before reading: a negative or overlong length must not reach it.
bool wav_is_sane(const unsigned char *data, size_t size) {
    if (size < kRiffHeaderBytes || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    size_t at = kRiffHeaderBytes;
    size_t frame_bytes = 0;
    bool have_data = false;
    while (size - at >= kChunkHeaderBytes) {
        const unsigned char *id = data + at;
        const uint32_t length = read_le32(data + at + 4);
        at += kChunkHeaderBytes;
        if (length > size - at)
            return false;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (length < kWavFormatBytes || have_data)
                return false;
            const unsigned char *fmt = data + at;
            const int tag = read_le16(fmt), channels = read_le16(fmt + 2), bits = read_le16(fmt + 14);
            const uint32_t rate = read_le32(fmt + 4);
            if (tag != kWavPcm || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 1 ||
                rate > kWavMaxRate)
                return false;
            frame_bytes = size_t(channels) * size_t(bits / 8);
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (have_data || frame_bytes == 0 || length == 0 || length % frame_bytes != 0)
                return false;
            have_data = true;
        }
        at += length;
    }
    // Allegro reads a chunk id wherever four bytes remain and then takes the
    // end of the file for its length: a cut "data" header at the end made it
    // size a second sample from that and fail.
    return have_data && size - at < kChunkIdBytes;
}

// ---- XM -----------------------------------------------------------------------

const size_t kXmFixedHeaderBytes = 60, kXmSongFields = 20, kXmOrderBytes = 256;
const size_t kXmPatternHeaderMin = 9, kXmInstrumentHeaderMin = 29, kXmSampleHeaderBytes = 40;
const size_t kXmInstrumentExtraMin = 214; // sample header size .. reserved, when samples follow
const int kXmMaxChannels = 32, kXmMaxPatterns = 256, kXmMaxInstruments = 128, kXmMaxRows = 256;
// The song's opening speed (ticks a row) and tempo (BPM) as trackers allow
// them: DUMB divides by its tick length, which a huge tempo rounds to zero.
const int kXmMaxSpeed = 31, kXmMinTempo = 32, kXmMaxTempo = 255;
const int kXmMaxSamples = 16, kXmMaxEnvelopePoints = 12, kXmNoteOff = 97, kXmLastEffect = 35;
const int kXmPacked = 0x80, kXmHasNote = 0x01, kXmHasInstrument = 0x02, kXmHasVolume = 0x04, kXmHasEffect = 0x08,
          kXmHasParam = 0x10;
const int kXmSample16Bit = 0x10, kXmLoopBits = 0x03;
const char kXmSignature[] = "Extended Module: ";

// One pattern's packed cells: exactly rows x channels cells, each note, instrument
// and effect in range, ending at the packed size.
bool xm_cells_are_sane(const unsigned char *p, size_t packed, int cells, int instruments) {
    size_t at = 0;
    for (int c = 0; c < cells; ++c) {
        if (at >= packed)
            return false;
        int mask = kXmHasNote | kXmHasInstrument | kXmHasVolume | kXmHasEffect | kXmHasParam;
        if (p[at] & kXmPacked)
            mask = p[at++];
        const int fields[] = {kXmHasNote, kXmHasInstrument, kXmHasVolume, kXmHasEffect, kXmHasParam};
        for (int field : fields) {
            if (!(mask & field))
                continue;
            if (at >= packed)
                return false;
            const int v = p[at++];
            if ((field == kXmHasNote && v > kXmNoteOff) || (field == kXmHasInstrument && v > instruments) ||
                (field == kXmHasEffect && v > kXmLastEffect))
                return false;
        }
    }
    return at == packed;
}

// An instrument, its sample headers and sample data starting at *at.
bool xm_instrument_is_sane(const unsigned char *data, size_t size, size_t *at) {
    if (size - *at < kXmInstrumentHeaderMin)
        return false;
    const unsigned char *in = data + *at;
    const uint32_t header = read_le32(in);
    const int samples = read_le16(in + 27);
    if (header < kXmInstrumentHeaderMin || header > size - *at || samples > kXmMaxSamples)
        return false;
    if (samples == 0) {
        *at += header;
        return true;
    }
    if (header < kXmInstrumentHeaderMin + kXmInstrumentExtraMin)
        return false;
    const uint32_t sample_header = read_le32(in + 29);
    const unsigned char *keymap = in + 33;
    for (int k = 0; k < 96; ++k)
        if (keymap[k] >= samples)
            return false;
    const int volume_points = in[225], panning_points = in[226];
    const int volume_marks[] = {in[227], in[228], in[229]}, panning_marks[] = {in[230], in[231], in[232]};
    if (volume_points > kXmMaxEnvelopePoints || panning_points > kXmMaxEnvelopePoints)
        return false;
    for (int mark : volume_marks)
        if (volume_points > 0 && mark >= volume_points)
            return false;
    for (int mark : panning_marks)
        if (panning_points > 0 && mark >= panning_points)
            return false;
    *at += header;
    if (sample_header < kXmSampleHeaderBytes || sample_header > (size - *at) / size_t(samples))
        return false;
    size_t sample_bytes = 0;
    for (int s = 0; s < samples; ++s) {
        const unsigned char *h = data + *at + size_t(s) * sample_header;
        const uint32_t length = read_le32(h), loop_start = read_le32(h + 4), loop_length = read_le32(h + 8);
        const int type = h[14];
        const bool wide = type & kXmSample16Bit;
        if (length > size || (wide && length % 2 != 0))
            return false;
        if ((type & kXmLoopBits) && (loop_start > length || loop_length > length - loop_start ||
                                     (wide && (loop_start % 2 != 0 || loop_length % 2 != 0))))
            return false;
        sample_bytes += length;
    }
    *at += size_t(samples) * sample_header;
    if (sample_bytes > size - *at)
        return false;
    *at += sample_bytes;
    return true;
}

// FastTracker 2 XM as DUMB reads it: the signature and version 1.04, a song
// header of sane counts whose order table names existing patterns, then
// every pattern (its packed cells walked, see above) and every instrument
// with its samples, all inside the file. DUMB trusts these numbers while it
// plays, so a bad note, instrument or count reads outside its tables.
bool xm_is_sane(const unsigned char *data, size_t size) {
    if (size < kXmFixedHeaderBytes + kXmSongFields + kXmOrderBytes ||
        std::memcmp(data, kXmSignature, sizeof kXmSignature - 1) != 0 || data[37] != 0x1a ||
        read_le16(data + 58) != 0x0104)
        return false;
    const unsigned char *song = data + kXmFixedHeaderBytes;
    const uint32_t header = read_le32(song);
    const int orders = read_le16(song + 4), restart = read_le16(song + 6), channels = read_le16(song + 8);
    const int patterns = read_le16(song + 10), instruments = read_le16(song + 12);
    const int speed = read_le16(song + 16), tempo = read_le16(song + 18);
    if (header < kXmSongFields + kXmOrderBytes || header > size - kXmFixedHeaderBytes || orders < 1 ||
        orders > int(kXmOrderBytes) || restart >= orders || channels < 1 || channels > kXmMaxChannels || patterns < 1 ||
        patterns > kXmMaxPatterns || instruments > kXmMaxInstruments || speed < 1 || speed > kXmMaxSpeed ||
        tempo < kXmMinTempo || tempo > kXmMaxTempo)
        return false;
    for (int o = 0; o < orders; ++o)
        if (song[kXmSongFields + size_t(o)] >= patterns)
            return false;
    size_t at = kXmFixedHeaderBytes + header;
    for (int p = 0; p < patterns; ++p) {
        if (size - at < kXmPatternHeaderMin)
            return false;
        const uint32_t pattern_header = read_le32(data + at);
        const int packing = data[at + 4], rows = read_le16(data + at + 5), packed = read_le16(data + at + 7);
        if (pattern_header < kXmPatternHeaderMin || pattern_header > size - at || packing != 0 || rows < 1 ||
            rows > kXmMaxRows)
            return false;
        at += pattern_header;
        if (size_t(packed) > size - at)
            return false;
        if (packed > 0 && !xm_cells_are_sane(data + at, size_t(packed), rows * channels, instruments))
            return false;
        at += size_t(packed);
    }
    for (int i = 0; i < instruments; ++i)
        if (!xm_instrument_is_sane(data, size, &at))
            return false;
    return true;
}

} // namespace

// Allegro's WAV reader and DUMB's XM reader trust what the file says; only a
// file that passes these checks is handed to them.
int COMMON_check_sound(const char *path) {
    const bool wav = has_extension(path, ".wav"), xm = has_extension(path, ".xm");
    std::vector<unsigned char> data;
    if ((!wav && !xm) || !is_regular_file(path) || !read_whole_file(path, kMaxSoundFileBytes, &data))
        return 0;
    return wav ? wav_is_sane(data.data(), data.size()) : xm_is_sane(data.data(), data.size());
}
