// puzgrid_boards.h -- what the board tests share: boards laid out from small
// character pictures, level map files written byte by byte, solid test
// textures and a look at which sound effects are playing.
#pragma once

#include "harness.h"

#include "puzgrid.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A gem code that is no colour and never equals its neighbours: the quiet
// background the tests lay their lines on.
inline int quiet_gem(int x, int y) { return 10 + (x + 2 * y) % 5; }

// All cells open, quiet gems, nothing moving or marked, combo 0: the board's
// own reset, then the quiet gems.
inline void clear_board() {
    puzgrid_reset();
    for (int y = 0; y < PUZGRID_H; ++y)
        for (int x = 0; x < PUZGRID_W; ++x)
            puzgrid_gems[y * PUZGRID_W + x] = (signed char)quiet_gem(x, y);
}

inline int gem_at(int x, int y) { return puzgrid_gems[y * PUZGRID_W + x]; }
inline void set_gem(int x, int y, int gem) { puzgrid_gems[y * PUZGRID_W + x] = (signed char)gem; }
inline int wall_at(int x, int y) { return puzgrid_walls[y * PUZGRID_W + x]; }
inline void set_wall(int x, int y, int code) { puzgrid_walls[y * PUZGRID_W + x] = (unsigned char)code; }
inline int anim_at(int x, int y) { return puzgrid_animations[y * PUZGRID_W + x]; }
inline void set_anim(int x, int y, int code) { puzgrid_animations[y * PUZGRID_W + x] = (unsigned char)code; }

// Lays a picture over the board with its top-left at (left, top):
// '0'..'5' a gem of that colour on an open cell, '#' a wall and 'E' the exit
// (both holding the gem `under`), 'S' a start cell with the princess, 'P' the
// princess on an open cell, '-' an empty open cell, '.' leaves the cell alone.
inline void lay(int left, int top, const std::vector<std::string> &rows, int under = 0) {
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const int x = left + int(c), y = top + int(r);
            const char ch = rows[r][c];
            if (ch >= '0' && ch <= '5') {
                set_wall(x, y, PUZGRID_CELL_OPEN);
                set_gem(x, y, ch - '0');
            } else if (ch == '#' || ch == 'E') {
                set_wall(x, y, ch == '#' ? PUZGRID_CELL_WALL : PUZGRID_CELL_EXIT);
                set_gem(x, y, under);
            } else if (ch == 'S') {
                set_wall(x, y, PUZGRID_CELL_START);
                set_gem(x, y, PUZGRID_GEM_PRINCESS);
            } else if (ch == 'P') {
                set_wall(x, y, PUZGRID_CELL_OPEN);
                set_gem(x, y, PUZGRID_GEM_PRINCESS);
            } else if (ch == '-') {
                set_wall(x, y, PUZGRID_CELL_OPEN);
                set_gem(x, y, PUZGRID_GEM_EMPTY);
            }
        }
}

// ---- level map files ---------------------------------------------------------

struct MapPixel {
    uint8_t r, g, b;
};

// A picture of map pixels, white by default.
struct MapPicture {
    int w, h;
    std::vector<MapPixel> px;
    MapPicture(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height), {255, 255, 255}) {}
    MapPixel &at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Lines of a PCX are padded to an even number of bytes.
inline int pcx_bytes_per_line(int width) { return width + (width & 1); }

// The 128-byte header of a run-length coded PCX with 8 bits a plane.
inline std::vector<unsigned char> pcx_header(const MapPicture &pic, int planes) {
    std::vector<unsigned char> out(128, 0);
    const int bpl = pcx_bytes_per_line(pic.w);
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    out[8] = uint8_t((pic.w - 1) & 0xff);
    out[9] = uint8_t((pic.w - 1) >> 8);
    out[10] = uint8_t((pic.h - 1) & 0xff);
    out[11] = uint8_t((pic.h - 1) >> 8);
    out[65] = uint8_t(planes);
    out[66] = uint8_t(bpl & 0xff);
    out[67] = uint8_t(bpl >> 8);
    out[68] = 1;
    return out;
}

// The bytes of a 24-bit PCX (three planes a line, run-length coded).
inline std::vector<unsigned char> pcx24_bytes(const MapPicture &pic) {
    const int bpl = pcx_bytes_per_line(pic.w);
    std::vector<unsigned char> out = pcx_header(pic, 3);
    for (int y = 0; y < pic.h; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < bpl; ++x) {
                const MapPixel p = x < pic.w ? pic.px[size_t(y) * size_t(pic.w) + size_t(x)] : MapPixel{0, 0, 0};
                const uint8_t v = plane == 0 ? p.r : plane == 1 ? p.g : p.b;
                if ((v & 0xC0) == 0xC0)
                    out.push_back(0xC1);
                out.push_back(v);
            }
    return out;
}

// The bytes of an 8-bit paletted PCX with the 256-colour palette at the end.
inline std::vector<unsigned char> pcx8_bytes(const MapPicture &pic) {
    std::vector<MapPixel> palette;
    std::vector<unsigned char> index(pic.px.size());
    for (size_t i = 0; i < pic.px.size(); ++i) {
        size_t k = 0;
        while (k < palette.size() &&
               (palette[k].r != pic.px[i].r || palette[k].g != pic.px[i].g || palette[k].b != pic.px[i].b))
            ++k;
        if (k == palette.size())
            palette.push_back(pic.px[i]);
        index[i] = (unsigned char)k;
    }
    const int bpl = pcx_bytes_per_line(pic.w);
    std::vector<unsigned char> out = pcx_header(pic, 1);
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < bpl; ++x) {
            const uint8_t v = x < pic.w ? index[size_t(y) * size_t(pic.w) + size_t(x)] : 0;
            if ((v & 0xC0) == 0xC0)
                out.push_back(0xC1);
            out.push_back(v);
        }
    out.push_back(12);
    for (int k = 0; k < 256; ++k) {
        const MapPixel p = k < int(palette.size()) ? palette[size_t(k)] : MapPixel{0, 0, 0};
        out.push_back(p.r);
        out.push_back(p.g);
        out.push_back(p.b);
    }
    return out;
}

// ---- test textures -------------------------------------------------------------

// A texture of one colour and alpha, loaded through the game's own loader from
// a TGA written in the current folder.
inline GLuint solid_texture(int w, int h, int r, int g, int b, int a = 255) {
    std::vector<unsigned char> tga(18, 0);
    tga[2] = 2;
    tga[12] = uint8_t(w & 0xff);
    tga[13] = uint8_t(w >> 8);
    tga[14] = uint8_t(h & 0xff);
    tga[15] = uint8_t(h >> 8);
    tga[16] = 32;
    tga[17] = 0x28; // top-left origin, 8 alpha bits
    for (int i = 0; i < w * h; ++i) {
        tga.push_back(uint8_t(b));
        tga.push_back(uint8_t(g));
        tga.push_back(uint8_t(r));
        tga.push_back(uint8_t(a));
    }
    const std::string name = "solid-test-texture.tga";
    write_file(name, tga);
    const GLuint tex = COMMON_load_texture(name.c_str());
    std::remove(name.c_str());
    return tex;
}

// ---- sounds --------------------------------------------------------------------

// True while some voice plays the sample.
inline bool sample_is_playing(SAMPLE *s) {
    for (int v = 0; v < 256; ++v)
        if (voice_check(v) == s)
            return true;
    return false;
}

inline void stop_board_sounds() {
    SAMPLE *all[] = {puzgrid_rotate_smp, puzgrid_match1_smp, puzgrid_match2_smp,
                     puzgrid_match3_smp, puzgrid_match4_smp, puzgrid_match5_smp};
    for (SAMPLE *s : all)
        if (s)
            stop_sample(s);
}
