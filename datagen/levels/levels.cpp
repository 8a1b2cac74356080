// levels.cpp -- turns the ten level grids (levels/NN.txt: '#' wall, 'S' start,
// 'E' exit, '.' open) into the game's level maps lvl/NN.pcx.
#include "formats/output.h"
#include "sections.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Reads each level's text grid, checks it completely, then paints one pixel per symbol and saves
// the picture. kColours is both the list of accepted symbols and the palette, so a new symbol
// needs an entry there alone. A bad level is reported and counted as a failed output, and the loop
// moves on to the next.
const int kLevels = 10;
const int kMapW = 15;
const int kMapH = 17; // 15 rows of cells, then the two monster rows (kept white)

struct MapColour {
    char symbol;
    uint8_t r, g, b;
};

const MapColour kColours[] = {
    {'#', 0, 0, 0},       // wall
    {'S', 255, 0, 0},     // the princess's start
    {'E', 0, 255, 0},     // exit door
    {'.', 255, 255, 255}, // open floor
};

// Returns an entry of the static table, or null for an unknown symbol, which read_grid uses as its
// validity test.
const MapColour *colour_for(char symbol) {
    for (const MapColour &c : kColours)
        if (c.symbol == symbol)
            return &c;
    return nullptr;
}

// Reads one grid; on any fault says where and returns false.
bool read_grid(const std::string &path, std::vector<std::string> &rows) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "pinecrest-datagen: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // getline removes just the line feed, so a carriage return would make the row 16 wide and
        // fail the width check.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        rows.push_back(line);
    }
    // A final newline adds no row, but an extra blank line does and is rejected here. The count
    // must be right before the loop below indexes rows.
    if (int(rows.size()) != kMapH) {
        std::fprintf(stderr, "pinecrest-datagen: %s has %d rows, wants %d\n", path.c_str(), int(rows.size()), kMapH);
        return false;
    }
    for (int y = 0; y < kMapH; ++y) {
        if (int(rows[size_t(y)].size()) != kMapW) {
            std::fprintf(stderr, "pinecrest-datagen: %s row %d is not %d wide\n", path.c_str(), y + 1, kMapW);
            return false;
        }
        for (int x = 0; x < kMapW; ++x) {
            if (!colour_for(rows[size_t(y)][size_t(x)])) {
                std::fprintf(stderr, "pinecrest-datagen: %s row %d column %d: unknown symbol '%c'\n", path.c_str(),
                             y + 1, x + 1, rows[size_t(y)][size_t(x)]);
                return false;
            }
        }
    }
    return true;
}

} // namespace

void gen_levels() {
    for (int level = 1; level <= kLevels; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "%02d", level);
        const std::string out = std::string("lvl/") + name + ".pcx";
        std::vector<std::string> rows;
        if (!read_grid(source_path(std::string("levels/") + name + ".txt"), rows)) {
            output_failed(out);
            continue;
        }
        Image img(kMapW, kMapH);
        for (int y = 0; y < kMapH; ++y) {
            for (int x = 0; x < kMapW; ++x) {
                // Cannot be null, as read_grid has already looked up every symbol.
                const MapColour *c = colour_for(rows[size_t(y)][size_t(x)]);
                uint8_t *p = img.at(x, y);
                p[0] = c->r;
                p[1] = c->g;
                p[2] = c->b;
                p[3] = 255;
            }
        }
        save_pcx(out, img);
    }
}
