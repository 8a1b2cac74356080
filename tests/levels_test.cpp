// levels_test.cpp -- the ten shipped level maps, read from the generated
// lvl/NN.pcx files: one start, one exit, and a proof that rotations alone can
// carry the princess beside the exit, with a difficulty figure per level.
#include "harness.h"

#include "puzgrid.h"

#include <cstdio>
#include <queue>
#include <vector>

namespace {

const int kLevels = 10;
// Has to differ from 0, which is the true distance of the start cell.
const int kUnreached = -1;

bool blocks_turn(int x, int y) { return puzgrid_cell_blocks(x, y) != 0; }
// She falls one cell when the gems under her go, unless a wall or the exit is there.
bool falls(int x, int y) { return y < PUZGRID_H - 1 && !blocks_turn(x, y + 1); }

// Offsets in x and y to the four cells that share a side; diagonals are not steps.
const int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Cells are numbered row by row, y * PUZGRID_W + x. When a map lacks exactly one start and one
// exit, only the counts of starts, exits and walls mean anything and turns stays kUnreached.
struct LevelFigures {
    int starts = 0, exits = 0, walls = 0;
    int start = -1, exit = -1;
    int turns = kUnreached; // fewest turns that carry her beside the exit
    int reachable = 0;      // cells she can be turned to
    int traps = 0;          // cells she can fall into and never leave for the exit
};

// Compares columns and rows rather than cell numbers, because the last cell of a row and the first
// of the next differ by 1 without touching. The exit cell itself does not count as beside it.
bool beside_exit(int cell, int exit) {
    const int x = cell % PUZGRID_W, y = cell / PUZGRID_W, ex = exit % PUZGRID_W, ey = exit / PUZGRID_W;
    return (x == ex && (y - ey == 1 || ey - y == 1)) || (y == ey && (x - ex == 1 || ex - x == 1));
}

// Works on the map now in puzgrid_walls, so puzgrid_load_map has to run first.
LevelFigures measure() {
    LevelFigures f;
    for (int i = 0; i < PUZGRID_CELLS; ++i) {
        f.walls += puzgrid_walls[i] == PUZGRID_CELL_WALL;
        if (puzgrid_walls[i] == PUZGRID_CELL_START) {
            ++f.starts;
            f.start = i;
        }
        if (puzgrid_walls[i] == PUZGRID_CELL_EXIT) {
            ++f.exits;
            f.exit = i;
        }
    }
    // The searches index by f.start, which is still -1 when no start was found.
    if (f.starts != 1 || f.exits != 1)
        return f;
    // Breadth-first over turns alone.
    std::vector<int> dist(PUZGRID_CELLS, kUnreached);
    std::queue<int> open;
    dist[size_t(f.start)] = 0;
    open.push(f.start);
    while (!open.empty()) {
        const int c = open.front();
        open.pop();
        // A cell gets its distance when it is queued, so it is queued once and counted once; the
        // start is included.
        ++f.reachable;
        // Cells leave the queue in order of distance, so the first one beside the exit has the
        // fewest turns.
        if (beside_exit(c, f.exit) && f.turns == kUnreached)
            f.turns = dist[size_t(c)];
        const int x = c % PUZGRID_W, y = c / PUZGRID_W;
        for (const auto &s : kSteps) {
            // At an edge, n can be off the grid or in the next row, so puzgrid_turn_links is asked
            // before dist[n] is read.
            const int nx = x + s[0], ny = y + s[1], n = ny * PUZGRID_W + nx;
            if (puzgrid_turn_links(x, y, nx, ny) && dist[size_t(n)] == kUnreached) {
                dist[size_t(n)] = dist[size_t(c)] + 1;
                open.push(n);
            }
        }
    }
    // With falls as well: where can she end up, and from where is the exit lost?
    std::vector<char> seen(PUZGRID_CELLS, 0), winning(PUZGRID_CELLS, 0);
    std::vector<int> stack{f.start};
    seen[size_t(f.start)] = 1;
    auto successors = [](int c, std::vector<int> &out) {
        out.clear();
        const int x = c % PUZGRID_W, y = c / PUZGRID_W;
        for (const auto &s : kSteps)
            if (puzgrid_turn_links(x, y, x + s[0], y + s[1]))
                out.push_back((y + s[1]) * PUZGRID_W + x + s[0]);
        // A fall is a one-way step: the cell below is added here, but the way back up exists only
        // if a turn links the two.
        if (falls(x, y))
            out.push_back(c + PUZGRID_W);
    };
    std::vector<int> next;
    while (!stack.empty()) {
        const int c = stack.back();
        stack.pop_back();
        successors(c, next);
        for (int n : next)
            if (!seen[size_t(n)]) {
                seen[size_t(n)] = 1;
                stack.push_back(n);
            }
    }
    // Winning spreads backwards from the cells beside the exit until a pass changes nothing. If
    // cell 1 leads to 2, 2 to 3, and 3 is beside the exit, the passes mark 3, then 2, then 1, and
    // the fourth ends the loop. Marks are never taken back, so it must end.
    for (bool changed = true; changed;) {
        changed = false;
        for (int c = 0; c < PUZGRID_CELLS; ++c) {
            if (!seen[size_t(c)] || winning[size_t(c)])
                continue;
            bool wins = beside_exit(c, f.exit);
            successors(c, next);
            for (int n : next)
                wins = wins || winning[size_t(n)];
            if (wins) {
                winning[size_t(c)] = 1;
                changed = true;
            }
        }
    }
    for (int c = 0; c < PUZGRID_CELLS; ++c)
        f.traps += seen[size_t(c)] && !winning[size_t(c)];
    return f;
}

} // namespace

class LevelsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { harness_start(); }
};

TEST_F(LevelsTest, EveryLevelHasOneStartOneExitAndAWayOutByTurnsAlone) {
    std::printf("level  turns  reachable  traps  walls\n");
    int previous_turns = 0;
    for (int level = 1; level <= kLevels; ++level) {
        char path[32];
        // The path is relative, so the tests have to run from the directory that holds lvl; %02d
        // gives 01 to 10.
        std::snprintf(path, sizeof path, "./lvl/%02d.pcx", level);
        ASSERT_TRUE(exists(path)) << path;
        // The loader reports trouble on stderr, so any text there fails the level.
        const std::string err = capture_stderr([&] { puzgrid_load_map(path); });
        EXPECT_EQ(err, "") << path;
        const LevelFigures f = measure();
        EXPECT_EQ(f.starts, 1) << path;
        EXPECT_EQ(f.exits, 1) << path;
        EXPECT_NE(f.turns, kUnreached) << path << ": the princess cannot be turned to the exit";
        // Equal figures pass; only a drop from one level to the next fails.
        EXPECT_GE(f.turns, previous_turns) << path << ": easier than the level before";
        previous_turns = f.turns;
        std::printf("%5d  %5d  %9d  %5d  %5d\n", level, f.turns, f.reachable, f.traps, f.walls);
    }
}

TEST_F(LevelsTest, MapsAreFifteenBySeventeenWithWhiteMonsterRows) {
    for (int level = 1; level <= kLevels; ++level) {
        char path[32];
        std::snprintf(path, sizeof path, "./lvl/%02d.pcx", level);
        PALETTE pal;
        // Conversion and depth are set before loading so that the pixels arrive as 24-bit colours,
        // the form makecol24 gives below.
        set_color_conversion(COLORCONV_TOTAL);
        set_color_depth(24);
        BITMAP *bmp = load_bitmap(path, pal);
        ASSERT_NE(bmp, nullptr) << path;
        EXPECT_EQ(bmp->w, 15);
        EXPECT_EQ(bmp->h, 17);
        // The last two rows, 15 and 16, lie below the first fifteen.
        for (int y = 15; y < 17; ++y)
            for (int x = 0; x < 15; ++x)
                EXPECT_EQ(getpixel(bmp, x, y) & 0xffffff, makecol24(255, 255, 255)) << path << " " << x << "," << y;
        destroy_bitmap(bmp);
    }
}

TEST_F(LevelsTest, DealtLevelsStartWithThePrincessAwayFromTheExit) {
    for (int level = 1; level <= kLevels; ++level) {
        char path[32];
        std::snprintf(path, sizeof path, "./lvl/%02d.pcx", level);
        puzgrid_load_map(path);
        puzgrid_set_difficulty_level(COMMON_DIFFICULTY_EASY);
        // The map and the difficulty are in place before the deal. One deal per level is checked.
        puzgrid_randomize_puzzle();
        EXPECT_EQ(puzgrid_check_player_at_exit(), 0) << path;
    }
}
