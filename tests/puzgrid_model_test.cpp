// puzgrid_model_test.cpp -- the board model, with no display: difficulty, level
// maps read from real files (good, tiny, odd-coloured, missing, broken and
// damaged), the deal and the princess at the exit.
#include "harness.h"

#include "puzgrid_boards.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Checks the puzzle board through the global state its functions share: wall cells, gems, monster
// counters and the difficulty. Because that state outlives a test, the fixture clears the board
// and returns to the easy difficulty before each one. The map tests write a picture into a scratch
// directory, load it under captured stderr, then compare cells and the report text. The deal tests
// go on from a loaded or hand-laid board, since the cells decide where a princess is put, so cells
// must be in place before dealing. The exit tests place gems and cells by hand and look only at
// the return value.
class BoardModelTest : public ::testing::Test {
  protected:
    // Googletest calls this once for each suite, so every class derived from the fixture runs it
    // again before its own first test.
    static void SetUpTestSuite() { harness_start_headless(); }
    void SetUp() override {
        clear_board();
        puzgrid_set_difficulty_level(COMMON_DIFFICULTY_EASY);
    }
};

// ---- difficulty ------------------------------------------------------------

struct DifficultyCase {
    // The code is the number of colours asked for, while level is the zero-based step read back
    // from it: 6 colours give level 2. A reported case falls back to 5 colours and level 1.
    int code;
    int difficulty;
    int level;
    bool reported;
};

class DifficultyTest : public BoardModelTest, public ::testing::WithParamInterface<DifficultyCase> {};

// The setter changes a global and may write to stderr, so the call runs inside the capture and the
// globals are read afterwards. Code 7, for example, must leave 5 colours, read back as level 1,
// and print the report.
TEST_P(DifficultyTest, CodeBecomesColourCount) {
    const DifficultyCase c = GetParam();
    const std::string err = capture_stderr([&] { puzgrid_set_difficulty_level(c.code); });
    EXPECT_EQ(puzgrid_difficulty, c.difficulty);
    EXPECT_EQ(puzgrid_get_difficulty_level(), c.level);
    if (c.reported) {
        EXPECT_NE(err.find("src/puzgrid.cpp, puzgrid_set_difficulty_level(), line "), std::string::npos) << err;
        EXPECT_NE(err.find("Invalid difficulty level; setting to sensible default."), std::string::npos) << err;
    } else {
        // An accepted code must be silent, so any stray output fails the case too.
        EXPECT_EQ(err, "");
    }
}

// The values sit on both sides of the accepted range: 4 and 6 are its ends, 3 and 7 are just
// outside, and -1 covers a negative code.
INSTANTIATE_TEST_SUITE_P(Codes, DifficultyTest,
                         ::testing::Values(DifficultyCase{4, 4, 0, false}, DifficultyCase{5, 5, 1, false},
                                           DifficultyCase{6, 6, 2, false}, DifficultyCase{3, 5, 1, true},
                                           DifficultyCase{7, 5, 1, true}, DifficultyCase{-1, 5, 1, true}));

// ---- level maps --------------------------------------------------------------

namespace {

// The board the loader falls back to: open everywhere except an exit at (1, 1) and a start at (5,
// 5), with both monster counters at 0. A failed ASSERT in here leaves only this helper, so the
// calling test carries on with its remaining checks.
void expect_default_board() {
    for (int y = 0; y < PUZGRID_H; ++y) {
        for (int x = 0; x < PUZGRID_W; ++x) {
            int want = PUZGRID_CELL_OPEN;
            if (x == 1 && y == 1)
                want = PUZGRID_CELL_EXIT;
            if (x == 5 && y == 5)
                want = PUZGRID_CELL_START;
            // Stops at the first wrong cell, so a board that was not replaced gives one message
            // instead of one for each cell.
            ASSERT_EQ(wall_at(x, y), want) << "cell " << x << "," << y;
        }
    }
    EXPECT_EQ(puzgrid_max_monsters, 0);
    EXPECT_EQ(puzgrid_turns_between_monsters, 0);
}

// A 15x17 map with a wall, the start and the exit, every other pixel white.
MapPicture small_map(int h = 17) {
    // All four painted pixels lie in rows 0 to 14, so the same picture also works with h = 15.
    MapPicture pic(15, h);
    pic.at(0, 0) = {0, 0, 0};
    pic.at(14, 14) = {0, 0, 0};
    pic.at(3, 4) = {255, 0, 0};
    pic.at(10, 2) = {0, 255, 0};
    return pic;
}

// Samples the four painted cells and one untouched cell. The painted positions are not symmetric,
// (3, 4) and (10, 2), so swapping x and y while reading would show up.
void expect_small_map_cells() {
    EXPECT_EQ(wall_at(0, 0), PUZGRID_CELL_WALL);
    EXPECT_EQ(wall_at(14, 14), PUZGRID_CELL_WALL);
    EXPECT_EQ(wall_at(3, 4), PUZGRID_CELL_START);
    EXPECT_EQ(wall_at(10, 2), PUZGRID_CELL_EXIT);
    EXPECT_EQ(wall_at(7, 7), PUZGRID_CELL_OPEN);
}

} // namespace

TEST_F(BoardModelTest, MissingMapGivesDefaultBoardAndAReport) {
    ScratchDir dir;
    // This wall is no part of the default board, so the later check passes only if the loader
    // really overwrote the old cells.
    set_wall(9, 9, PUZGRID_CELL_WALL);
    const std::string err = capture_stderr([] { puzgrid_load_map("./lvl/42.pcx"); });
    EXPECT_NE(err.find("missing level map, playing the plain board: ./lvl/42.pcx"), std::string::npos) << err;
    expect_default_board();
    // Dealing on the fallback board must work as well: its start at (5, 5) has to receive the
    // princess.
    puzgrid_randomize_puzzle();
    EXPECT_EQ(gem_at(5, 5), PUZGRID_GEM_PRINCESS);
}

TEST_F(BoardModelTest, MapPixelsBecomeCellCodes) {
    ScratchDir dir;
    ASSERT_TRUE(write_file("map.pcx", pcx24_bytes(small_map())));
    const std::string err = capture_stderr([] { puzgrid_load_map("map.pcx"); });
    EXPECT_EQ(err, "");
    expect_small_map_cells();
}

// Here a pixel is an index into a palette rather than three colour bytes, so the loader has to
// look the colour up before comparing it. The expected cells are those of the 24-bit map.
TEST_F(BoardModelTest, PalettedMapReadsTheSameColours) {
    ScratchDir dir;
    ASSERT_TRUE(write_file("map.pcx", pcx8_bytes(small_map())));
    puzgrid_load_map("map.pcx");
    expect_small_map_cells();
}

// The two rows that the 17-pixel map has below the board are absent here. The map must still be
// accepted, with both monster counters at 0 rather than values read past the last row.
TEST_F(BoardModelTest, MapOnlyFifteenPixelsHighLoadsWithNoMonsters) {
    ScratchDir dir;
    ASSERT_TRUE(write_file("map.pcx", pcx24_bytes(small_map(15))));
    puzgrid_load_map("map.pcx");
    expect_small_map_cells();
    EXPECT_EQ(puzgrid_max_monsters, 0);
    EXPECT_EQ(puzgrid_turns_between_monsters, 0);
}

// Guards the step from one picture row to the next. If a 40-pixel row were copied straight into
// 15-column rows, the pixel at (20, 2) would land at index 2 * 15 + 20 = 50, which is cell (5, 3),
// and the full comparison would catch it. The picture has no exit inside the corner, which is
// still playable.
TEST_F(BoardModelTest, LargerMapIsReadOnlyInItsCorner) {
    ScratchDir dir;
    MapPicture pic(40, 30);
    pic.at(2, 2) = {0, 0, 0};
    pic.at(4, 4) = {255, 0, 0};
    pic.at(20, 2) = {0, 0, 0};   // beyond column 14: ignored
    pic.at(2, 20) = {0, 255, 0}; // beyond row 16: ignored
    ASSERT_TRUE(write_file("big.pcx", pcx24_bytes(pic)));
    puzgrid_load_map("big.pcx");
    for (int y = 0; y < PUZGRID_H; ++y)
        for (int x = 0; x < PUZGRID_W; ++x) {
            const int want = (x == 2 && y == 2)   ? PUZGRID_CELL_WALL
                             : (x == 4 && y == 4) ? PUZGRID_CELL_START
                                                  : PUZGRID_CELL_OPEN;
            EXPECT_EQ(wall_at(x, y), want);
        }
}

struct OddColourCase {
    MapPixel pixel;
    int code;
};

class MapColourTest : public BoardModelTest, public ::testing::WithParamInterface<OddColourCase> {};

// Colours are compared exactly, without tolerance: red 254 or a blue of 1 beside full green is
// already an open cell.
TEST_P(MapColourTest, OnlyExactColoursMeanSomething) {
    ScratchDir dir;
    MapPicture pic(15, 17);
    // When the pixel under test is itself the start, a second one would get the whole map refused,
    // and (6, 8) would then read as open from the default board. For the other colours the start
    // at (0, 0) keeps the map from being refused.
    if (GetParam().code != PUZGRID_CELL_START)
        pic.at(0, 0) = {255, 0, 0}; // a playable map holds one start
    pic.at(6, 8) = GetParam().pixel;
    ASSERT_TRUE(write_file("map.pcx", pcx24_bytes(pic)));
    puzgrid_load_map("map.pcx");
    EXPECT_EQ(wall_at(6, 8), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, MapColourTest,
    ::testing::Values(OddColourCase{{0, 0, 0}, PUZGRID_CELL_WALL}, OddColourCase{{255, 0, 0}, PUZGRID_CELL_START},
                      OddColourCase{{0, 255, 0}, PUZGRID_CELL_EXIT}, OddColourCase{{1, 0, 0}, PUZGRID_CELL_OPEN},
                      OddColourCase{{254, 0, 0}, PUZGRID_CELL_OPEN}, OddColourCase{{0, 255, 1}, PUZGRID_CELL_OPEN},
                      OddColourCase{{0, 0, 255}, PUZGRID_CELL_OPEN},
                      OddColourCase{{128, 128, 128}, PUZGRID_CELL_OPEN}));

// Files that exist but are no usable picture: each gives the default board and
// one report naming the file, and none may crash or hang the loader.
struct BrokenMapCase {
    const char *name;
    // A function pointer rather than the bytes themselves, so each file is built only when its
    // test runs and not while the cases are being registered.
    std::vector<unsigned char> (*bytes)();
};

namespace {

std::vector<unsigned char> good_bytes() { return pcx24_bytes(small_map()); }

std::vector<unsigned char> empty_file() { return {}; }

// The good map's bytes up to the given length.
std::vector<unsigned char> cut_to(size_t length) {
    // The length has to stay below the size of the good file, because resize would otherwise pad
    // with zeros instead of cutting.
    std::vector<unsigned char> b = good_bytes();
    b.resize(length);
    return b;
}

// A PCX header takes 128 bytes, so this file describes a picture but holds no pixel data.
std::vector<unsigned char> header_only() { return cut_to(128); }

// Keeps the whole header and half of the encoded pixels. With a file of 1000 bytes that would be
// 128 + 872 / 2 = 564, so decoding starts normally and then runs out of input.
std::vector<unsigned char> cut_in_half() { return cut_to(128 + (good_bytes().size() - 128) / 2); }

// Ends before offsets 65 to 67, where the plane count and the bytes per line are stored, so those
// fields cannot be read from the file.
std::vector<unsigned char> cut_in_header() { return cut_to(40); }

std::vector<unsigned char> huge_size() {
    std::vector<unsigned char> b = header_only();
    b[8] = b[9] = b[10] = b[11] = 0xff; // 65536 x 65536
    // The line length is raised along with the size, so the claimed picture is consistent in
    // itself: 65535 bytes for each plane of a line, over 65536 lines, with no data behind it. A
    // loader that reserved memory from the header alone would ask for gigabytes.
    b[66] = b[67] = 0xff;
    return b;
}

std::vector<unsigned char> negative_size() {
    std::vector<unsigned char> b = good_bytes();
    // Offset 4 is the low byte of xmin. The picture is 15 pixels wide, so a left edge of 100 makes
    // xmax - xmin + 1 negative.
    b[4] = 100; // xmin beyond xmax
    return b;
}

std::vector<unsigned char> short_lines() {
    std::vector<unsigned char> b = good_bytes();
    // Offsets 66 and 67 hold the bytes per line of one plane, low byte first. Two bytes cannot
    // hold 15 pixels of 8 bits, so reading a full row would run past the line.
    b[66] = 2; // fewer bytes a line than pixels
    b[67] = 0;
    return b;
}

std::vector<unsigned char> four_bit_planes() {
    std::vector<unsigned char> b = good_bytes();
    // Offset 3 is the number of bits per pixel in each plane. The rest of the header and the data
    // still describe 8 bits.
    b[3] = 4;
    return b;
}

std::vector<unsigned char> two_planes() {
    std::vector<unsigned char> b = good_bytes();
    // Offset 65 is the plane count. Two planes of 8 bits are neither a paletted picture with one
    // plane nor a colour picture with three.
    b[65] = 2;
    return b;
}

// Fills the file by arithmetic, so each run gets the same bytes. The first is 0, not the 10 that
// opens a PCX file, and 2000 bytes are more than a header, so length alone does not give it away.
std::vector<unsigned char> not_a_picture() {
    std::vector<unsigned char> b;
    for (int i = 0; i < 2000; ++i)
        b.push_back((unsigned char)((i * 7919) >> 3));
    return b;
}

} // namespace

class BrokenMapTest : public BoardModelTest, public ::testing::WithParamInterface<BrokenMapCase> {};

// Starts from a board with a foreign wall, so a loader that gave up halfway and left old or partly
// read cells would fail the default-board check.
TEST_P(BrokenMapTest, GivesDefaultBoardAndOneReport) {
    ScratchDir dir;
    ASSERT_TRUE(write_file("broken.pcx", GetParam().bytes()));
    set_wall(9, 9, PUZGRID_CELL_WALL);
    const std::string err = capture_stderr([] { puzgrid_load_map("broken.pcx"); });
    expect_default_board();
    EXPECT_NE(err.find("src/puzgrid.cpp, puzgrid_load_map(), line "), std::string::npos) << err;
    EXPECT_NE(err.find("broken.pcx"), std::string::npos) << err;
    // One report: its header line break, then a single line of text.
    ASSERT_FALSE(err.empty());
    // Each report opens with a line break and has none at its end. A second report would therefore
    // add another break, which the search from index 1 would find.
    EXPECT_EQ(err[0], '\n');
    EXPECT_EQ(err.find('\n', 1), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenMapTest,
    ::testing::Values(BrokenMapCase{"EmptyFile", empty_file}, BrokenMapCase{"CutInHeader", cut_in_header},
                      BrokenMapCase{"HeaderOnly", header_only}, BrokenMapCase{"CutInHalf", cut_in_half},
                      BrokenMapCase{"HugeSize", huge_size}, BrokenMapCase{"NegativeSize", negative_size},
                      BrokenMapCase{"ShortLines", short_lines}, BrokenMapCase{"FourBitPlanes", four_bit_planes},
                      BrokenMapCase{"TwoPlanes", two_planes}, BrokenMapCase{"NotAPicture", not_a_picture}),
    CaseName());

// Maps whose picture reads well but whose board cannot be played: a flipped bit
// turned a row of cells into starts (a row of princesses), or removed the
// start, or added a second door. Each is refused whole like a broken file.
struct DamagedMapCase {
    const char *name;
    std::vector<std::pair<int, int>> starts, exits; // cells, besides the walls of small_map()
    bool playable;
};

class DamagedMapTest : public BoardModelTest, public ::testing::WithParamInterface<DamagedMapCase> {};

// The picture itself is well formed in each case, so the verdict rests on counting the cells:
// exactly one start, and no exit or one. A refused map must leave no trace of its walls at (0, 0)
// and (14, 14), which the default-board check covers.
TEST_P(DamagedMapTest, OnlyOneStartAndAtMostOneExitArePlayed) {
    ScratchDir dir;
    MapPicture pic(15, 17);
    pic.at(0, 0) = {0, 0, 0};
    pic.at(14, 14) = {0, 0, 0};
    for (const auto &c : GetParam().starts)
        pic.at(c.first, c.second) = {255, 0, 0};
    for (const auto &c : GetParam().exits)
        pic.at(c.first, c.second) = {0, 255, 0};
    ASSERT_TRUE(write_file("damaged.pcx", pcx24_bytes(pic)));
    set_wall(9, 9, PUZGRID_CELL_WALL);
    const std::string err = capture_stderr([] { puzgrid_load_map("damaged.pcx"); });
    if (GetParam().playable) {
        EXPECT_EQ(err, "");
        EXPECT_EQ(wall_at(0, 0), PUZGRID_CELL_WALL);
        for (const auto &c : GetParam().starts)
            EXPECT_EQ(wall_at(c.first, c.second), PUZGRID_CELL_START);
        // Deals as well, because the start count matters through the princesses it produces: one
        // start has to give exactly one.
        puzgrid_randomize_puzzle();
        int princesses = 0;
        for (int i = 0; i < PUZGRID_CELLS; ++i)
            princesses += puzgrid_gems[i] == PUZGRID_GEM_PRINCESS;
        EXPECT_EQ(princesses, 1);
        return;
    }
    expect_default_board();
    EXPECT_NE(err.find("unreadable level map, playing the plain board: damaged.pcx"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n', 1), std::string::npos) << "one report: " << err;
}

namespace {

// Fills columns 1 to 13 of row 6, which makes thirteen starts side by side.
std::vector<std::pair<int, int>> row_of_starts() {
    std::vector<std::pair<int, int>> cells;
    for (int x = 1; x <= 13; ++x)
        cells.push_back({x, 6});
    return cells;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Maps, DamagedMapTest,
                         ::testing::Values(DamagedMapCase{"OneStartOneExit", {{3, 4}}, {{10, 2}}, true},
                                           DamagedMapCase{"OneStartNoExit", {{3, 4}}, {}, true},
                                           DamagedMapCase{"NoStart", {}, {{10, 2}}, false},
                                           DamagedMapCase{"TwoStarts", {{3, 4}, {8, 9}}, {{10, 2}}, false},
                                           DamagedMapCase{"RowOfThirteenStarts", row_of_starts(), {{10, 2}}, false},
                                           DamagedMapCase{"TwoExits", {{3, 4}}, {{10, 2}, {11, 12}}, false}),
                         CaseName());

// Neither the extension nor the content belongs to a picture. Only the file name is looked for in
// the report, so its wording is left open here.
TEST_F(BoardModelTest, UnknownPictureFormatGivesDefaultBoard) {
    ScratchDir dir;
    ASSERT_TRUE(write_file("map.xyz", std::string("not a picture")));
    const std::string err = capture_stderr([] { puzgrid_load_map("map.xyz"); });
    expect_default_board();
    EXPECT_NE(err.find("map.xyz"), std::string::npos) << err;
}

// Loading replaces the cells but not the gems, so a gem set beforehand survives and a new board
// needs a separate deal.
TEST_F(BoardModelTest, LoadingAMapKeepsTheGems) {
    ScratchDir dir;
    ASSERT_TRUE(write_file("map.pcx", pcx24_bytes(small_map())));
    set_gem(4, 4, 3);
    puzgrid_load_map("map.pcx");
    EXPECT_EQ(gem_at(4, 4), 3);
}

// ---- the deal ------------------------------------------------------------------

class DealTest : public BoardModelTest, public ::testing::WithParamInterface<int> {};

// The laid rows mix walls, an exit and a start so that the rules are tried around each of them.
// Wall and exit cells are not skipped: they must hold a colour from 0 to d - 1 as well.
TEST_P(DealTest, EveryRowIsFreeOfEqualNeighbours) {
    const int d = GetParam();
    puzgrid_set_difficulty_level(d);
    clear_board();
    lay(0, 0, {"#.............#", "...............", "...S...........", "......###......", "........E......"});
    for (int round = 0; round < 300; ++round) {
        puzgrid_randomize_puzzle();
        for (int y = 0; y < PUZGRID_H; ++y)
            for (int x = 0; x < PUZGRID_W; ++x) {
                const int g = gem_at(x, y);
                // A start cell holds the princess instead of a colour, so it leaves the loop
                // before the range and neighbour checks.
                if (wall_at(x, y) == PUZGRID_CELL_START) {
                    ASSERT_EQ(g, PUZGRID_GEM_PRINCESS);
                    continue;
                }
                ASSERT_GE(g, 0) << x << "," << y;
                ASSERT_LT(g, d) << x << "," << y;
                // Row 1 included: it is kept apart from its own left neighbour too.
                if (x > 0 && wall_at(x - 1, y) != PUZGRID_CELL_START) {
                    ASSERT_NE(g, gem_at(x - 1, y)) << "row " << y << " columns " << x - 1 << "," << x;
                }
                // No column of three, unless a wall or the exit breaks it.
                if (y >= 2 && g == gem_at(x, y - 1) && g == gem_at(x, y - 2)) {
                    const bool broken =
                        wall_at(x, y) == PUZGRID_CELL_WALL || wall_at(x, y) == PUZGRID_CELL_EXIT ||
                        wall_at(x, y - 1) == PUZGRID_CELL_WALL || wall_at(x, y - 2) == PUZGRID_CELL_WALL ||
                        wall_at(x, y - 1) == PUZGRID_CELL_EXIT || wall_at(x, y - 2) == PUZGRID_CELL_EXIT;
                    ASSERT_TRUE(broken) << "column of three ending at " << x << "," << y;
                }
            }
    }
}

// Guards against a deal that keeps the rules by neglecting a colour. Each one has to appear at
// least 11 times on a board without walls.
TEST_P(DealTest, DealUsesEveryColour) {
    const int d = GetParam();
    puzgrid_set_difficulty_level(d);
    puzgrid_randomize_puzzle();
    std::vector<int> seen(size_t(d), 0);
    // The range test keeps the index inside seen, which has exactly d entries, and skips gems that
    // are no colour.
    for (int i = 0; i < PUZGRID_CELLS; ++i)
        if (puzgrid_gems[i] >= 0 && puzgrid_gems[i] < d)
            ++seen[size_t(puzgrid_gems[i])];
    for (int c = 0; c < d; ++c) {
        EXPECT_GT(seen[size_t(c)], 10) << "colour " << c;
    }
}

// Every shipped level at every difficulty, over many deals: the dealt board
// holds no line and no square, so the round starts at 30.0 s and nothing moves
// before the first turn. The rows keep their equal-neighbour rule.
TEST_P(DealTest, DealOfEveryLevelHoldsNothingToMatch) {
    const int d = GetParam();
    const int kDeals = 200;
    for (int level = 1; level <= 10; ++level) {
        char path[64];
        std::snprintf(path, sizeof path, "%s/lvl/%02d.pcx", harness_data_dir().c_str(), level);
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        puzgrid_load_map(path);
        puzgrid_set_difficulty_level(d);
        for (int seed = 1; seed <= kDeals; ++seed) {
            // A fixed seed for each deal lets the level and seed in a failure message bring back
            // the same board.
            std::srand(unsigned(seed));
            puzgrid_randomize_puzzle();
            // Each check starts from clock 0, whatever the previous round left there.
            puzgrid_animation_clock = 0;
            ASSERT_EQ(puzgrid_check_for_matches(), 0) << "level " << level << ", seed " << seed;
            for (int y = 0; y < PUZGRID_H; ++y)
                for (int x = 1; x < PUZGRID_W; ++x)
                    if (gem_at(x, y) != PUZGRID_GEM_PRINCESS) {
                        ASSERT_NE(gem_at(x, y), gem_at(x - 1, y))
                            << "level " << level << ", seed " << seed << ", row " << y << " column " << x;
                    }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Difficulties, DealTest, ::testing::Values(4, 5, 6));

// Boards laid by hand: clearing recolours the last cell, in reading order, of
// each line and square (and nothing else), away from its row neighbours.
struct ReadyCase {
    const char *name;
    // Digits are colours, P is the princess, and # and E are the wall and the exit. An empty
    // recoloured list means that the board must stay as it is.
    std::vector<std::string> rows; // laid at (4, 4)
    std::vector<std::pair<int, int>> recoloured;
};

class ReadyMatchTest : public BoardModelTest, public ::testing::WithParamInterface<ReadyCase> {};

// Compares the whole board with a copy taken before clearing, so a change outside the named cells
// fails too. The return value must equal the number of recoloured cells, and a match check
// afterwards must find nothing and leave the combo length at 0.
TEST_P(ReadyMatchTest, ClearingRecoloursTheLastCellOfEachLineAndSquare) {
    const ReadyCase &c = GetParam();
    for (int seed = 1; seed <= 20; ++seed) {
        clear_board();
        // Giving walls and the exit colour 1 makes \"1#1\" three equal colours in a row, so only
        // the cell type can break that line.
        lay(4, 4, c.rows, 1); // walls and the exit hold colour 1
        int before[PUZGRID_CELLS];
        for (int i = 0; i < PUZGRID_CELLS; ++i)
            before[i] = puzgrid_gems[i];
        std::srand(unsigned(seed));
        EXPECT_EQ(puzgrid_clear_ready_matches(), int(c.recoloured.size()));
        for (int y = 0; y < PUZGRID_H; ++y)
            for (int x = 0; x < PUZGRID_W; ++x) {
                const bool named =
                    std::find(c.recoloured.begin(), c.recoloured.end(), std::make_pair(x, y)) != c.recoloured.end();
                const int g = gem_at(x, y);
                if (!named) {
                    ASSERT_EQ(g, before[y * PUZGRID_W + x]) << x << "," << y;
                    continue;
                }
                ASSERT_NE(g, before[y * PUZGRID_W + x]) << x << "," << y;
                ASSERT_GE(g, 0);
                ASSERT_LT(g, puzgrid_difficulty);
                // Both neighbours can be read without a range check because the named cells lie in
                // columns 4 to 13.
                ASSERT_NE(g, gem_at(x - 1, y)) << x << "," << y;
                ASSERT_NE(g, gem_at(x + 1, y)) << x << "," << y;
            }
        EXPECT_EQ(puzgrid_check_for_matches(), 0) << c.name << ", seed " << seed;
        EXPECT_EQ(puzgrid_combo_length, 0);
    }
}

// In reading order a line is broken as soon as its third cell is reached. For five equal gems in
// columns 4 to 8 that is column 6, which leaves two on either side and needs no second change. In
// the L shape the column ends at (4, 6), where the row begins, so one new colour breaks both.
INSTANTIATE_TEST_SUITE_P(Boards, ReadyMatchTest,
                         ::testing::Values(ReadyCase{"LineAcross", {"000"}, {{6, 4}}},
                                           ReadyCase{"LineOfFiveAcross", {"11111"}, {{6, 4}}},
                                           ReadyCase{"LineDown", {"2", "2", "2"}, {{4, 6}}},
                                           ReadyCase{"Square", {"33", "33"}, {{5, 5}}},
                                           ReadyCase{"LShapeSharesItsCorner", {"0..", "0..", "000"}, {{4, 6}}},
                                           ReadyCase{"WallOrExitBreaksTheLine", {"1#1", "E..", "1.."}, {}},
                                           ReadyCase{"ThePrincessIsNoGem", {"0P0", "P00"}, {}},
                                           ReadyCase{"TwoApart", {"000....111"}, {{6, 4}, {13, 4}}}),
                         CaseName());

// The deal puts a princess on each start it meets and does not count them; the limit of one start
// is applied when a map is loaded. The bound of 4 colours goes with the easy difficulty from the
// fixture.
TEST_F(BoardModelTest, EveryStartCellGetsAPrincessAndWallsKeepColours) {
    lay(0, 0, {"S#E", "..S"});
    puzgrid_randomize_puzzle();
    EXPECT_EQ(gem_at(0, 0), PUZGRID_GEM_PRINCESS);
    EXPECT_EQ(gem_at(2, 1), PUZGRID_GEM_PRINCESS);
    EXPECT_GE(gem_at(1, 0), 0);
    EXPECT_LT(gem_at(1, 0), 4);
    EXPECT_GE(gem_at(2, 0), 0);
    EXPECT_LT(gem_at(2, 0), 4);
}

// ---- the princess at the exit ----------------------------------------------------

struct ExitCase {
    const char *name;
    // With the exit at (7, 7), an offset of (-6, 5) puts the princess at (1, 12).
    int dx, dy; // princess relative to the exit at (7, 7)
    int result;
};

class ExitTest : public BoardModelTest, public ::testing::WithParamInterface<ExitCase> {};

// A result of -1 means the princess stands directly above, below, left or right of the exit.
// Diagonal places and a gap of one cell give 0.
TEST_P(ExitTest, OnlyTheFourSidesCount) {
    lay(7, 7, {"E"});
    set_gem(7 + GetParam().dx, 7 + GetParam().dy, PUZGRID_GEM_PRINCESS);
    EXPECT_EQ(puzgrid_check_player_at_exit(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Places, ExitTest,
                         ::testing::Values(ExitCase{"Above", 0, -1, -1}, ExitCase{"Below", 0, 1, -1},
                                           ExitCase{"Left", -1, 0, -1}, ExitCase{"Right", 1, 0, -1},
                                           ExitCase{"UpperLeft", -1, -1, 0}, ExitCase{"LowerRight", 1, 1, 0},
                                           ExitCase{"TwoAbove", 0, -2, 0}, ExitCase{"TwoRight", 2, 0, 0},
                                           ExitCase{"FarAway", -6, 5, 0}),
                         CaseName());

// Tries each half alone: first a princess without an exit, then, after clearing, an exit without a
// princess. Neither may return -1.
TEST_F(BoardModelTest, NoExitOrNoPrincessIsNotAWin) {
    set_gem(3, 3, PUZGRID_GEM_PRINCESS);
    EXPECT_EQ(puzgrid_check_player_at_exit(), 0);
    clear_board();
    lay(3, 3, {"E"});
    EXPECT_EQ(puzgrid_check_player_at_exit(), 0);
}

// With several of each on the board, only the last princess and the last exit in reading order are
// compared.
TEST_F(BoardModelTest, LastPrincessAndLastExitDecide) {
    lay(0, 0, {"PE", "..", "...", "...E", "...P"});
    EXPECT_EQ(puzgrid_check_player_at_exit(), -1); // (3,4) under (3,3)
    // Overwrites the princess at (3, 4), so the one at (0, 0) becomes the last. She stands right
    // beside the exit at (1, 0), yet the result is 0 because the exit at (3, 3) is the one that
    // counts.
    set_gem(3, 4, 12);
    EXPECT_EQ(puzgrid_check_player_at_exit(), 0); // now (0,0), far from the last exit
}
