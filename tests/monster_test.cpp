// monster_test.cpp -- the monster pool: the bounded spawn search and the moves
// made by swapping gems on a real board.
#include "harness.h"

#include "monster.h"
#include "puzgrid.h"

#include <cstring>

namespace {

int cell(int x, int y) { return y * PUZGRID_W + x; }

void free_pool() {
    std::memset(monster_pool, 0, sizeof monster_pool);
    monster_num_active = 0;
}

int active_count() {
    int n = 0;
    for (const monster_record &m : monster_pool)
        n += m.active != 0;
    return n;
}

// Brings the spawner's search back to record 0 using spawns alone: with only
// record 23 free, the spawn that takes it leaves the search at record 0.
void rewind_spawner() {
    for (int i = 0; i < MONSTER_POOL_SIZE; ++i)
        monster_pool[i].active = i == 23 ? 0 : -1;
    for (int attempt = 0; attempt < 2 && !monster_pool[23].active; ++attempt)
        MONSTER_spawn(0, 0);
    EXPECT_TRUE(monster_pool[23].active) << "the spawner reached record 23";
    free_pool();
}

// An open board, every gem numbered by its cell (mod 100) so moves can be traced.
void open_board() {
    std::memset(puzgrid_walls, PUZGRID_CELL_OPEN, sizeof puzgrid_walls);
    std::memset(puzgrid_animations, PUZGRID_ANIM_REST, sizeof puzgrid_animations);
    for (int i = 0; i < PUZGRID_CELLS; ++i)
        puzgrid_gems[i] = static_cast<signed char>(i % 100);
    puzgrid_animation_clock = 0;
}

} // namespace

class MonsterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rewind_spawner();
        open_board();
    }
    static void put_monster(int x, int y) {
        MONSTER_spawn(x, y);
        ASSERT_EQ(active_count(), 1);
    }
};

TEST_F(MonsterTest, SpawnTakesTheFirstFreeRecord) {
    MONSTER_spawn(3, 9);
    const monster_record &m = monster_pool[0];
    EXPECT_EQ(m.x, 3);
    EXPECT_EQ(m.y, 9);
    EXPECT_EQ(m.spare1, 0);
    EXPECT_EQ(m.spare2, 0);
    EXPECT_EQ(m.active, -1);
    EXPECT_EQ(monster_num_active, 1);
    MONSTER_spawn(4, 9);
    EXPECT_EQ(monster_pool[1].x, 4) << "the search goes on after the record it filled";
}

TEST_F(MonsterTest, SpawnLooksAtTwelveRecordsOnlyThenTheNextTwelve) {
    for (int i = 0; i < 12; ++i)
        monster_pool[i].active = -1;
    MONSTER_spawn(5, 5);
    EXPECT_EQ(active_count(), 12) << "refused: records 0 to 11 all hold monsters";
    EXPECT_EQ(monster_num_active, 0);
    MONSTER_spawn(6, 6);
    EXPECT_EQ(monster_pool[12].active, -1) << "the next search starts at record 12";
    EXPECT_EQ(monster_pool[12].x, 6);
    EXPECT_EQ(monster_num_active, 1);
}

TEST_F(MonsterTest, SpawnSearchWrapsFrom23BackTo0) {
    for (int i = 0; i < MONSTER_POOL_SIZE; ++i)
        monster_pool[i].active = i == 3 ? 0 : -1;
    MONSTER_spawn(1, 1); // searches 0 .. 11, takes 3
    ASSERT_EQ(monster_pool[3].active, -1);
    monster_pool[1].active = 0;
    MONSTER_spawn(2, 2); // searches 4 .. 15: refused
    EXPECT_EQ(monster_pool[1].active, 0);
    MONSTER_spawn(2, 2); // searches 16 .. 23, 0 .. 3: takes 1
    EXPECT_EQ(monster_pool[1].active, -1);
    EXPECT_EQ(monster_pool[1].x, 2);
}

TEST_F(MonsterTest, SpawnOffTheBoardIsRefused) {
    for (auto c : {std::pair<int, int>{-1, 0}, {0, -1}, {15, 3}, {3, 15}})
        MONSTER_spawn(c.first, c.second);
    EXPECT_EQ(active_count(), 0);
    EXPECT_EQ(monster_num_active, 0);
}

TEST_F(MonsterTest, MonsterStepsAwayAlongTheFartherAxisTieTakesTheColumn) {
    const struct {
        int x, y, tx, ty, end_x, end_y;
        const char *what;
    } cases[] = {
        {5, 5, 5, 5, 5, 5, "on the target: stays"},
        {7, 5, 5, 5, 8, 5, "right of the target: steps right"},
        {3, 6, 5, 5, 2, 6, "left of the target: steps left"},
        {5, 8, 5, 5, 5, 9, "below the target: steps down"},
        {6, 2, 5, 5, 6, 1, "above the target: steps up"},
        {6, 6, 5, 5, 6, 7, "equal distances: the column first"},
        {4, 3, 6, 5, 4, 2, "equal distances up and left: up"},
    };
    for (const auto &c : cases) {
        SetUp();
        put_monster(c.x, c.y);
        const signed char carried = puzgrid_gems[cell(c.x, c.y)];
        MONSTER_think_all(c.tx, c.ty);
        EXPECT_EQ(monster_pool[0].x, c.end_x) << c.what;
        EXPECT_EQ(monster_pool[0].y, c.end_y) << c.what;
        EXPECT_EQ(puzgrid_gems[cell(c.end_x, c.end_y)], carried) << "carries its gem: " << c.what;
    }
}

TEST_F(MonsterTest, BlockedMainStepGivesNothingOrASideStepAndBack) {
    // A fresh board, the monster at (x, y) and the blocker at (wall_x, wall_y): it
    // thinks once and stays where it was.
    auto stays_blocked = [this](int x, int y, int wall_x, int wall_y, int blocker) {
        SetUp();
        put_monster(x, y);
        puzgrid_walls[cell(wall_x, wall_y)] = static_cast<unsigned char>(blocker);
        MONSTER_think_all(5, 5);
        EXPECT_EQ(monster_pool[0].x, x);
        EXPECT_EQ(monster_pool[0].y, y);
    };
    // The cell of the main step holds each kind of blocker in turn.
    for (int blocker : {PUZGRID_CELL_WALL, PUZGRID_CELL_START, PUZGRID_CELL_EXIT}) {
        // Horizontal main step right, target below: dy negative, so up and back down.
        stays_blocked(7, 4, 8, 4, blocker);
        EXPECT_EQ(puzgrid_gems[cell(7, 4)], cell(7, 4) % 100) << "the gems are back in their cells";
        EXPECT_EQ(puzgrid_gems[cell(7, 3)], cell(7, 3) % 100);
        EXPECT_NE(puzgrid_animations[cell(7, 4)], PUZGRID_ANIM_REST) << "both marked for the slide";
        EXPECT_NE(puzgrid_animations[cell(7, 3)], PUZGRID_ANIM_REST);

        // Horizontal main step right, target above: dy positive, nothing more.
        stays_blocked(7, 6, 8, 6, blocker);
        EXPECT_EQ(puzgrid_animations[cell(7, 5)], PUZGRID_ANIM_REST) << "no side step";
        EXPECT_EQ(puzgrid_animations[cell(7, 7)], PUZGRID_ANIM_REST);

        // Vertical main step down, target to the right: dx negative, so left and back right.
        stays_blocked(4, 8, 4, 9, blocker);
        EXPECT_NE(puzgrid_animations[cell(3, 8)], PUZGRID_ANIM_REST);
        EXPECT_EQ(puzgrid_gems[cell(3, 8)], cell(3, 8) % 100);

        // Vertical main step down, target to the left: dx positive, nothing more.
        stays_blocked(6, 8, 6, 9, blocker);
        EXPECT_EQ(puzgrid_animations[cell(5, 8)], PUZGRID_ANIM_REST);
    }
}

TEST_F(MonsterTest, BoardEdgeStopsTheMainStep) {
    const struct { int x, y, tx, ty; } cases[] = {{14, 5, 5, 5}, {0, 5, 9, 5}, {5, 14, 5, 5}, {5, 0, 5, 9}};
    for (const auto &c : cases) {
        SetUp();
        put_monster(c.x, c.y);
        MONSTER_think_all(c.tx, c.ty);
        EXPECT_EQ(monster_pool[0].x, c.x);
        EXPECT_EQ(monster_pool[0].y, c.y);
    }
}

TEST_F(MonsterTest, NothingMovesWhileTheBoardSlides) {
    put_monster(7, 5);
    puzgrid_animation_clock = -3;
    MONSTER_think_all(5, 5);
    EXPECT_EQ(monster_pool[0].x, 7);
    EXPECT_EQ(puzgrid_gems[cell(7, 5)], cell(7, 5) % 100);
}

TEST_F(MonsterTest, EveryActiveMonsterMovesOncePerThink) {
    MONSTER_spawn(7, 5);
    MONSTER_spawn(5, 2);
    MONSTER_think_all(5, 5);
    EXPECT_EQ(monster_pool[0].x, 8);
    EXPECT_EQ(monster_pool[1].y, 1);
}
