// puzgrid_cells.h -- small cell helpers shared by the board's rules files
// (puzgrid_rules.cpp, puzgrid_deal.cpp); not for other modules.
#pragma once

#include "puzgrid_rules.h"

#include <cstdlib>

namespace puzgrid_cells {

inline int cell(int x, int y) { return y * PUZGRID_W + x; }

inline bool blocks(int code) { return code == PUZGRID_CELL_WALL || code == PUZGRID_CELL_EXIT; }

// A wall or the exit: it never turns, nothing falls into it and it is part of no match.
inline bool cell_blocks(int x, int y) { return blocks(puzgrid_walls[cell(x, y)]); }

inline int gem(int x, int y) { return puzgrid_gems[cell(x, y)]; }

// The next colour round the difficulty's colours.
inline int bump(int v) { return (v + 1) % puzgrid_difficulty; }

// A colour drawn from the game's generator.
inline int draw_colour() { return std::rand() % puzgrid_difficulty; }

} // namespace puzgrid_cells
