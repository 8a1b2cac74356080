// bytes.h -- test files made and broken byte by byte for the core's tests:
// TGA and PCX pictures, and edits that cut, overwrite or extend a file; the
// places in a WAV or an XM that a broken copy changes. No display needed.
#pragma once

#include "pixels.h" // Rgb

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

using Bytes = std::vector<unsigned char>;
using PixelFn = std::function<Rgb(int x, int y)>;

inline void put16(Bytes &b, int v) {
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}

enum TgaLayout { TGA_RAW, TGA_RLE };

// A true-colour TGA (24 or 32 bits), stored top row first or bottom row first.
inline Bytes make_tga(int w, int h, int bits, TgaLayout layout, bool top_left, const PixelFn &pixel) {
    Bytes b = {0, 0, static_cast<unsigned char>(layout == TGA_RLE ? 10 : 2), 0, 0, 0, 0, 0};
    put16(b, 0);
    put16(b, 0);
    put16(b, w);
    put16(b, h);
    b.push_back(static_cast<unsigned char>(bits));
    b.push_back(static_cast<unsigned char>((top_left ? 0x20 : 0) | (bits == 32 ? 8 : 0)));
    for (int row = 0; row < h; ++row) {
        const int y = top_left ? row : h - 1 - row;
        for (int x = 0; x < w; ++x) {
            if (layout == TGA_RLE)
                b.push_back(0x80); // a run of one pixel
            const Rgb c = pixel(x, y);
            b.push_back(static_cast<unsigned char>(c.b));
            b.push_back(static_cast<unsigned char>(c.g));
            b.push_back(static_cast<unsigned char>(c.r));
            if (bits == 32)
                b.push_back(255);
        }
    }
    return b;
}

// A 24-bit PCX (three planes, each byte written as a run of one).
inline Bytes make_pcx24(int w, int h, const PixelFn &pixel) {
    Bytes b(128, 0);
    b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8;
    b[8] = static_cast<unsigned char>((w - 1) & 0xff), b[9] = static_cast<unsigned char>((w - 1) >> 8);
    b[10] = static_cast<unsigned char>((h - 1) & 0xff), b[11] = static_cast<unsigned char>((h - 1) >> 8);
    b[65] = 3;
    b[66] = static_cast<unsigned char>(w & 0xff), b[67] = static_cast<unsigned char>(w >> 8);
    b[68] = 1;
    for (int y = 0; y < h; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < w; ++x) {
                const Rgb c = pixel(x, y);
                b.push_back(0xc1);
                b.push_back(static_cast<unsigned char>(plane == 0 ? c.r : plane == 1 ? c.g : c.b));
            }
    return b;
}

// 2x2 picture: red top-left, green top-right, blue bottom-left, white bottom-right.
inline Rgb quadrants(int x, int y) {
    if (y == 0)
        return x == 0 ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
    return x == 0 ? Rgb{0, 0, 255} : Rgb{255, 255, 255};
}

inline Rgb white(int, int) { return Rgb{255, 255, 255}; }

// Font grid whose every cell is one texel with a colour naming its cell.
inline Rgb cell_colour(int column, int row) { return Rgb{column * 16 + 8, row * 32 + 16, 200}; }

inline Bytes with(Bytes b, size_t at, const Bytes &bytes) {
    for (unsigned char v : bytes) {
        if (at < b.size())
            b[at] = v;
        ++at;
    }
    return b;
}

inline Bytes cut(Bytes b, size_t length) {
    b.resize(length);
    return b;
}

inline Bytes joined(Bytes b, const Bytes &tail) {
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

inline Bytes le32(uint32_t v) {
    return Bytes{Bytes::value_type(v), Bytes::value_type(v >> 8), Bytes::value_type(v >> 16),
                 Bytes::value_type(v >> 24)};
}

// Offset of a chunk id in a WAV file (the generated ones have each once).
inline size_t chunk_at(const Bytes &wav, const char *id) {
    for (size_t at = 12; at + 4 <= wav.size(); ++at)
        if (std::memcmp(wav.data() + at, id, 4) == 0)
            return at;
    return 0;
}

// Offsets in an XM module: the first pattern's header, and the first note
// and instrument bytes of its packed cells (0 when there is none).
struct XmPlaces {
    size_t pattern = 0, note = 0, instrument = 0;
};
inline XmPlaces xm_places(const Bytes &xm) {
    XmPlaces at;
    at.pattern = 60 + (xm[60] | xm[61] << 8);
    const size_t start = at.pattern + 9, end = start + (xm[at.pattern + 7] | xm[at.pattern + 8] << 8);
    for (size_t p = start; p < end && (!at.note || !at.instrument);) {
        const int mask = (xm[p] & 0x80) ? xm[p++] : 0x1f;
        for (int field = 1; field <= 0x10; field <<= 1) {
            if (!(mask & field))
                continue;
            if (field == 1 && !at.note)
                at.note = p;
            if (field == 2 && !at.instrument)
                at.instrument = p;
            ++p;
        }
    }
    return at;
}

// ---- pictures the loader takes, and pictures that must not reach it ------------

struct ImageFile {
    const char *name;
    Bytes bytes;
};

// Small pictures in every layout the loader takes: each shows quadrants().
inline std::vector<ImageFile> well_formed_images() {
    return {
        {"top_down.tga", make_tga(2, 2, 24, TGA_RAW, true, quadrants)},
        {"bottom_up.tga", make_tga(2, 2, 24, TGA_RAW, false, quadrants)},
        {"alpha.tga", make_tga(2, 2, 32, TGA_RAW, true, quadrants)},
        {"runs.tga", make_tga(2, 2, 24, TGA_RLE, true, quadrants)},
        {"UPPER.TGA", make_tga(2, 2, 32, TGA_RLE, false, quadrants)},
        {"planes.pcx", make_pcx24(2, 2, quadrants)},
    };
}

// Cut, overlong, oddly laid out or foreign pictures that the check refuses.
inline std::vector<ImageFile> broken_images() {
    const Bytes tga = make_tga(16, 8, 24, TGA_RAW, true, quadrants);
    const Bytes rle = make_tga(16, 8, 24, TGA_RLE, true, quadrants);
    const Bytes pcx = make_pcx24(16, 8, quadrants);
    return {
        {"empty.tga", {}},
        {"text.tga", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"short_header.tga", cut(tga, 10)},
        {"short_pixels.tga", cut(tga, tga.size() - 5)},
        {"huge.tga", with(tga, 12, {0x10, 0x9e, 0x08, 0xed})}, // 40464 x 60680
        {"no_width.tga", with(tga, 12, {0, 0})},
        {"odd_depth.tga", with(tga, 16, {17})},
        {"colour_mapped.tga", with(tga, 1, {1, 1})},
        {"right_to_left.tga", with(tga, 17, {0x30})},
        {"interleaved.tga", with(tga, 17, {0x60})},
        {"run_past_row.tga", with(rle, 18, {0xff})},
        {"short_runs.tga", cut(rle, rle.size() - 3)},
        {"short_header.pcx", cut(pcx, 60)},
        {"huge.pcx", with(pcx, 8, {0xff, 0xff, 0xff, 0xff})},
        {"backwards.pcx", with(pcx, 4, {0x20, 0})}, // xmin beyond xmax
        {"thin_lines.pcx", with(pcx, 66, {2, 0})},
        {"not_pcx.pcx", with(pcx, 0, {'P', 'K'})},
        {"picture.bmp", Bytes{'B', 'M', 0, 0}},
    };
}
