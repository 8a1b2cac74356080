// gameplay_test.cpp -- whole rounds driven as the main loop drives them (mouse
// and keys set, tick, draw, flip) on a crafted level: the phases, click costs,
// match gains and announcements, win and loss, level advance, unlocks, music
// rotation, Escape and leaving for the menu.
#include "harness.h"
#include "textures.h"
#include "pixels.h"

#include "announcements.h"
#include "backgrounds.h"
#include "gameclock.h"
#include "gameplay.h"
#include "input.h"
#include "mouse_effects.h"
#include "particles.h"
#include "puzgrid.h"
#include "round_end_anim.h"
#include "round_rules.h"
#include "round_start_anim.h"
#include "screenwipe.h"
#include "unlocks.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

enum { LEFT = COMMON_MOUSE_LEFT, RIGHT = COMMON_MOUSE_RIGHT, BOTH = LEFT | RIGHT }; // mouse_b
enum { A = 0, B = 1, C = 2, D = 3 }; // gem colours at the easy difficulty

// The crafted level. '#' wall, 'S' the princess's start, 'E' the exit. The
// princess stands one turn (clockwise, block corner at cells 5/6 and 4/5) from
// the exit; two walled boxes at the bottom hold crafted match set-ups; the
// corner block is all wall.
const char *const kMap[PUZGRID_H] = {
    "##.............", "##.............", "...............", "...............", ".....S.E.......",
    "...............", "...............", "...............", ".#####..#####..", ".#...#..#...#..",
    ".#...#..#...#..", ".#...#..#...#..", ".#...#..#...#..", ".#...#..#...#..", ".#...#..#...#..",
};
const int kStartX = 5, kStartY = 4;
const int kWinMouseX = 314, kWinMouseY = 224;  // grid corner of the princess's block
const int kWallMouseX = 154, kWallMouseY = 96; // grid corner of the wall block
const int kAwayX = 700, kAwayY = 500;          // off the board
const int kBonusBoxX = 2, kChainBoxX = 9, kBoxTop = 9;

void write_map(const std::string &path) {
    BITMAP *bmp = create_bitmap_ex(24, PUZGRID_W, PUZGRID_H + 2);
    clear_to_color(bmp, makecol24(255, 255, 255));
    for (int y = 0; y < PUZGRID_H; ++y) {
        for (int x = 0; x < PUZGRID_W; ++x) {
            const char c = kMap[y][x];
            if (c == '#')
                putpixel(bmp, x, y, makecol24(0, 0, 0));
            else if (c == 'S')
                putpixel(bmp, x, y, makecol24(255, 0, 0));
            else if (c == 'E')
                putpixel(bmp, x, y, makecol24(0, 255, 0));
        }
    }
    ASSERT_EQ(save_pcx(path.c_str(), bmp, nullptr), 0) << path;
    destroy_bitmap(bmp);
}

signed char &gem(int x, int y) { return puzgrid_gems[y * PUZGRID_W + x]; }

// A deal with no match anywhere: colours rise by one along a row and by two
// down a column, so no line or square of one colour exists.
void deal_quiet_board() {
    for (int y = 0; y < PUZGRID_H; ++y)
        for (int x = 0; x < PUZGRID_W; ++x)
            gem(x, y) = (signed char)((x + 2 * y) % 4);
    gem(kStartX, kStartY) = PUZGRID_GEM_PRINCESS;
    puzgrid_combo_length = 0;
}

// Fills a walled box (3 wide, rows 9 .. 14) with columns of colours.
void fill_box(int box_x, const int (&columns)[3][6]) {
    for (int i = 0; i < 3; ++i)
        for (int row = 0; row < 6; ++row)
            gem(box_x + i, kBoxTop + row) = (signed char)columns[i][row];
}

// A vertical line whose fall lines up three more: a chain of two.
void set_up_chain() {
    const int columns[3][6] = {{C, D, C, D, C, B}, {A, B, B, A, A, A}, {D, C, D, C, D, B}};
    fill_box(kChainBoxX, columns);
}

// A line across, a line down in another colour and a square: three bonuses.
void set_up_bonuses() {
    const int columns[3][6] = {{B, C, D, D, A, A}, {B, D, C, B, A, A}, {B, A, D, C, C, C}};
    fill_box(kBonusBoxX, columns);
}

// Texts of the notes put up on the last tick.
std::vector<std::string> fresh_notes() {
    std::vector<std::string> texts;
    for (const gmclk_note &note : gmclk_announcement_pool)
        if (note.timer == GMCLK_NOTE_LIFE)
            texts.push_back(note.text);
    return texts;
}

// Remaining plus counted-down time: changes only by what is added or charged.
int clock_balance() { return GMCLK_get_time_remaining() + GMCLK_get_total_time_elapsed(); }

// The clock's count of ticks toward its next tenth.
int clock_ticks() {
    gmclk_snapshot s;
    GMCLK_save(&s);
    return s.ticks;
}

// One tenth left, counted away on the next tick of play.
void clock_at_last_tenth() {
    gmclk_snapshot s;
    GMCLK_save(&s);
    s.time_remaining = 1;
    s.ticks = GMCLK_TICKS_PER_UNIT - 1;
    GMCLK_restore(&s);
}

int live_rings() {
    int n = 0;
    for (const mefx_shockring &r : mefx_shockring_pool)
        n += r.intensity > 0.0001f;
    return n;
}

class GameplayTest : public ScreenArtTest {
  protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        for (const char *tree : {"gfx", "snd", "bgm"})
            fs::create_directory_symlink(harness_data_dir() + "/" + tree, tree);
        fs::create_directory("lvl");
        for (int level : {1, 2, 3, 4, 10})
            write_map("lvl/" + level_name(level));

        std::memset(unlockables, 1, sizeof unlockables);
        gameplay_curr_level = 1;
        gameplay_prev_outcome = 0;
        mouse_b = 0;
        key[KEY_ESC] = 0;
        key[KEY_P] = 0;
        scrnwipe_state = SCRNWIPE_IDLE;
        scrnwipe_direction = SCRNWIPE_NONE;
        COMMON_set_bgm(98); // no such track: the next request starts afresh
        COMMON_set_bgm(COMMON_BGM_MENU);
        common_next_state = COMMON_STATE_GAMEPLAY;
        common_next_state_param = COMMON_DIFFICULTY_EASY;
        common_curr_state_done = 0;
        entered_ = false;
        // The board, the clock and the round rules start fresh, and are put
        // back as they were afterwards: no test sees another's leftovers.
        puzgrid_save(&board_);
        GMCLK_save(&clock_);
        RNDRULE_save(&rules_);
        puzgrid_reset();
        const gmclk_snapshot fresh_clock{};
        GMCLK_restore(&fresh_clock);
        RNDRULE_reset();
    }
    void TearDown() override {
        if (entered_)
            GAMEPLAY_unload();
        end_last_frame();
        puzgrid_restore(&board_);
        GMCLK_restore(&clock_);
        RNDRULE_restore(&rules_);
        mouse_b = 0;
        key[KEY_ESC] = 0;
        key[KEY_P] = 0;
        release_keys();
    }

    // Every key up, and the latch emptied.
    static void release_keys() {
        for (int k = 1; k < KEY_MAX; ++k) {
            key[k] = 0;
            INPUT_keyboard_event(k | 0x80);
        }
        INPUT_poll();
        INPUT_poll();
    }
    // One drawn frame with the key held (down) or up, the mouse where it was.
    void key_frame(int scancode, bool down) {
        key[scancode] = down ? 1 : 0;
        INPUT_keyboard_event(down ? scancode : scancode | 0x80);
        INPUT_poll();
        drawn_frame(0, mouse_x, mouse_y);
    }
    void tap(int scancode) {
        key_frame(scancode, true);
        key_frame(scancode, false);
    }

    static std::string level_name(int level) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.pcx", level);
        return name;
    }

    // The main menu hands over: load, then init.
    void enter() {
        GAMEPLAY_load();
        GAMEPLAY_init();
        entered_ = true;
    }

    // One pass of the main loop: input, tick, draw (the frame stays readable
    // until the next pass flips it). A frame not drawn is not shown either
    // (the swap would show nothing the tests read), but its music runs, at
    // the same point as a flip would run it.
    void frame(int buttons = 0, int x = kAwayX, int y = kAwayY, bool escape = false, bool draw = false) {
        end_last_frame();
        mouse_x = x;
        mouse_y = y;
        mouse_b = buttons;
        key[KEY_ESC] = escape ? 1 : 0;
        GAMEPLAY_tick();
        common_time_for_logic = 0;
        if (draw) {
            COMMON_to_ortho();
            GAMEPLAY_draw();
        }
        last_frame_ = draw ? FRAME_DRAWN : FRAME_TICKED;
    }
    void end_last_frame() {
        if (last_frame_ == FRAME_DRAWN)
            COMMON_flip_buffer();
        else if (last_frame_ == FRAME_TICKED)
            COMMON_step_music();
        last_frame_ = FRAME_ENDED;
    }

    // Frames until the condition holds; the number of frames it took.
    int until(const std::function<bool()> &done, int limit, bool draw = false) {
        for (int n = 1; n <= limit; ++n) {
            frame(0, kAwayX, kAwayY, false, draw);
            if (done())
                return n;
        }
        ADD_FAILURE() << "condition not reached in " << limit << " frames";
        return -1;
    }

    // Enters, loads the level and lays the quiet board, then waits for play.
    void play_quiet_round() {
        enter();
        frame();
        ASSERT_EQ(gameplay_phase, GAMEPLAY_PHASE_SLIDE_IN);
        deal_quiet_board();
        until([] { return RNDSTRT_done != 0; }, 600);
        ASSERT_EQ(gameplay_phase, GAMEPLAY_PHASE_PLAYING);
        drawn_frame(); // the board's drawn position places the reticle
    }

    void drawn_frame(int buttons = 0, int x = kAwayX, int y = kAwayY) { frame(buttons, x, y, false, true); }

    void click(int buttons, int x, int y) {
        drawn_frame(buttons, x, y);
        drawn_frame(0, x, y);
    }

    void win_round() {
        click(RIGHT, kWinMouseX, kWinMouseY);
        ASSERT_EQ(gameplay_phase, GAMEPLAY_PHASE_WON);
    }

    // Waits for the banner to arrive, then clicks.
    void click_on_round_end(int buttons) {
        until([] { return rndend_state == RNDEND_STATE_ARRIVED; }, 60);
        click(buttons, 400, 300);
    }

    // Wins a round that is due to change the music and clicks the banner away;
    // *playing is the track that was playing.
    void win_a_round_that_switches_track(int *playing) {
        play_quiet_round();
        win_round();
        gameplay_rounds_till_bgm_switch = 1;
        *playing = COMMON_get_bgm();
        click_on_round_end(LEFT);
        ASSERT_NE(gameplay_next_bgm, *playing);
    }

    void save_png(const std::string &name) {
        const std::string ppm = "/tmp/" + name + ".ppm";
        ASSERT_TRUE(save_frame_ppm(ppm));
        std::filesystem::copy_file(ppm, harness_data_dir() + "/" + name + ".ppm",
                                   std::filesystem::copy_options::overwrite_existing);
        std::remove(ppm.c_str());
    }

    ScratchHome dir_;
    bool entered_ = false;
    puzgrid_snapshot board_;
    gmclk_snapshot clock_;
    rndrule_snapshot rules_;
    enum LastFrame { FRAME_ENDED, FRAME_TICKED, FRAME_DRAWN } last_frame_ = FRAME_ENDED;
};

// ---- entry, slide-in and countdown ---------------------------------------------

TEST_F(GameplayTest, EntryPicksARoundTrackAndWaitsToLoadTheLevel) {
    enter();
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_NEXT_LEVEL);
    EXPECT_EQ(gameplay_puzzle_slide_val, -512);
    EXPECT_EQ(gameplay_rounds_till_bgm_switch, 3);
    EXPECT_GE(gameplay_next_bgm, 1);
    EXPECT_LE(gameplay_next_bgm, 6);
    EXPECT_EQ(COMMON_get_bgm(), gameplay_next_bgm);
    EXPECT_EQ(scrnwipe_direction, SCRNWIPE_IN);
    EXPECT_EQ(puzgrid_difficulty, 4);
}

TEST_F(GameplayTest, FirstTickLoadsTheLevelOffScreenWithThirtySeconds) {
    GMCLK_reset(0);
    enter();
    frame();
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_SLIDE_IN);
    EXPECT_EQ(gameplay_puzzle_slide_val, -512);
    EXPECT_EQ(GMCLK_get_time_remaining(), 300);
    EXPECT_EQ(puzgrid_walls[0], PUZGRID_CELL_WALL);
    EXPECT_EQ(puzgrid_walls[kStartY * PUZGRID_W + kStartX], PUZGRID_CELL_START);
    EXPECT_EQ(gem(kStartX, kStartY), PUZGRID_GEM_PRINCESS);
}

TEST_F(GameplayTest, BoardSlidesInForSeventyNineTicksAndRestsAt106) {
    enter();
    frame();
    const int ticks = until([] { return gameplay_phase == GAMEPLAY_PHASE_PLAYING; }, 200, true);
    EXPECT_EQ(ticks, 79);
    EXPECT_EQ(gameplay_puzzle_slide_val, 106);
    EXPECT_EQ(PUZGRID_BORDER_HPOS, 106);
    EXPECT_EQ(PUZGRID_BORDER_VPOS, 48);
}

TEST_F(GameplayTest, CountdownWaitsForTheOpeningWipeThenGatesClockAndInput) {
    enter();
    frame();
    deal_quiet_board();
    // The opening wipe runs for 107 ticks; the countdown stands still meanwhile.
    const int wipe = until([] { return scrnwipe_state == SCRNWIPE_IDLE; }, 200);
    EXPECT_EQ(wipe, 106); // plus the level-load tick
    EXPECT_EQ(rndstrt_tick_count, 1) << "the countdown starts on the tick the wipe ends";
    // Clicks during the countdown cost nothing and turn nothing.
    until([] { return gameplay_phase == GAMEPLAY_PHASE_PLAYING; }, 100);
    for (int i = 0; i < 20; ++i) {
        click(RIGHT, kWinMouseX, kWinMouseY);
        ASSERT_EQ(RNDSTRT_done, 0);
    }
    EXPECT_EQ(GMCLK_get_time_remaining(), 300);
    EXPECT_EQ(gem(kStartX, kStartY), PUZGRID_GEM_PRINCESS);
    EXPECT_EQ(gameplay_left_clicked + gameplay_right_clicked, 0);
    until([] { return RNDSTRT_done != 0; }, 300);
    EXPECT_EQ(rndstrt_tick_count, 241);
    EXPECT_EQ(clock_ticks(), 1) << "play, and the clock, start on the tick the countdown ends";
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(GMCLK_get_time_remaining(), 300);
    frame();
    EXPECT_EQ(GMCLK_get_time_remaining(), 299) << "the clock runs once the countdown is over";
}

TEST_F(GameplayTest, CountdownScreenshot) {
    write_map("lvl/01.pcx"); // replaced below by the game's own first level, when it exists
    const std::string real = harness_data_dir() + "/lvl/01.pcx";
    if (std::filesystem::exists(real))
        std::filesystem::copy_file(real, "lvl/01.pcx", std::filesystem::copy_options::overwrite_existing);
    enter();
    until([] { return rndstrt_tick_count == 99; }, 400);
    drawn_frame();
    save_png("gameplay_countdown");
    const Rgb board = pixel_at(106 + 256, 48 + 256);
    EXPECT_GT(board.r + board.g + board.b, 30) << "the board is drawn under the countdown";
}

// A fresh deal holds nothing to match: through the countdown and two seconds
// of play with no click, no gem moves, the clock only counts down from 30.0
// and no time is given. Several deals of the crafted level.
TEST_F(GameplayTest, FreshDealStandsStillUntilTheFirstClick) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::srand(seed);
        enter();
        frame();
        ASSERT_EQ(gameplay_phase, GAMEPLAY_PHASE_SLIDE_IN);
        const std::vector<signed char> dealt(puzgrid_gems, puzgrid_gems + PUZGRID_CELLS);
        until([] { return RNDSTRT_done != 0; }, 600);
        ASSERT_EQ(GMCLK_get_time_remaining(), 300) << "seed " << seed;
        for (int i = 0; i < 120; ++i)
            frame();
        EXPECT_EQ(std::vector<signed char>(puzgrid_gems, puzgrid_gems + PUZGRID_CELLS), dealt)
            << "seed " << seed << ": the board moved before the first click";
        EXPECT_EQ(GMCLK_get_total_time_elapsed(), 20) << "seed " << seed;
        EXPECT_EQ(GMCLK_get_time_remaining(), 280) << "seed " << seed << ": no time given";
        EXPECT_EQ(puzgrid_combo_length, 0) << "seed " << seed;
        GAMEPLAY_unload();
        entered_ = false;
    }
}

// How long from the click that starts a round to a running clock, in ticks:
// the visit's first round waits for the opening wipe and counts down from
// three; a round that follows (continue or retry) counts down "One..." only.
TEST_F(GameplayTest, RoundsThatFollowOpenWithTheShortCountdown) {
    enter();
    int first = 0;
    int lowest_count = 1000;
    while (!(gameplay_phase == GAMEPLAY_PHASE_PLAYING && RNDSTRT_done) && first < 1000) {
        frame();
        ++first;
        if (rndstrt_tick_count > 0)
            lowest_count = std::min(lowest_count, rndstrt_tick_count);
        if (gameplay_phase == GAMEPLAY_PHASE_SLIDE_IN)
            deal_quiet_board();
    }
    EXPECT_EQ(lowest_count, 1) << "the first round counts down from three";
    drawn_frame();

    // Continue after a win, then retry after a loss.
    int after[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        if (k == 0) {
            win_round();
        } else {
            clock_at_last_tenth();
            until([] { return gameplay_phase == GAMEPLAY_PHASE_LOST; }, 10);
        }
        until([] { return rndend_state == RNDEND_STATE_ARRIVED; }, 60);
        click(LEFT, 400, 300);
        ASSERT_EQ(gameplay_phase, GAMEPLAY_PHASE_SLIDE_OUT);
        after[k] = 1;
        lowest_count = 1000;
        while (!(gameplay_phase == GAMEPLAY_PHASE_PLAYING && RNDSTRT_done) && after[k] < 1000) {
            frame();
            ++after[k];
            if (rndstrt_tick_count > 0)
                lowest_count = std::min(lowest_count, rndstrt_tick_count);
            if (gameplay_phase == GAMEPLAY_PHASE_SLIDE_IN)
                deal_quiet_board();
        }
        EXPECT_EQ(lowest_count, RNDSTRT_SHORT_START) << "no \"Three...\" nor \"Two...\"";
        drawn_frame();
    }
    std::printf("lead-in in ticks (at 60 a second): first round from entry %d, continue %d, retry %d\n", first,
                after[0], after[1]);
    // After the click: the slide out (79 ticks, no change of music), the level
    // load, the slide-in's first tick (which resets the countdown) and the
    // short countdown (121 ticks) while the board slides in.
    EXPECT_EQ(after[0], 79 + 1 + 1 + 121);
    EXPECT_EQ(after[1], 79 + 1 + 1 + 121);
    EXPECT_GT(first, after[0]);
}

// ---- clicks --------------------------------------------------------------------

struct ClickCase {
    const char *name;
    int buttons, x, y;
    int cost;       // tenths charged
    int princess_x; // where she stands afterwards
    int princess_y;
};

class GameplayClickTest : public GameplayTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(GameplayClickTest, EveryClickAtRestCostsATenth) {
    const ClickCase &c = GetParam();
    play_quiet_round();
    const int before = clock_balance();
    const int rings = live_rings();
    drawn_frame(c.buttons, c.x, c.y);
    EXPECT_EQ(clock_balance() - before, -c.cost);
    EXPECT_EQ(gem(c.princess_x, c.princess_y), PUZGRID_GEM_PRINCESS);
    EXPECT_EQ(live_rings() - rings, 1) << "a shock ring where the player clicked";
    // Holding the buttons repeats nothing.
    for (int i = 0; i < 30; ++i)
        frame(c.buttons, c.x, c.y);
    EXPECT_EQ(clock_balance() - before, -c.cost);
    EXPECT_EQ(gem(c.princess_x, c.princess_y), PUZGRID_GEM_PRINCESS);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, GameplayClickTest,
    ::testing::Values(ClickCase{"OffTheBoard", LEFT, kAwayX, kAwayY, 1, kStartX, kStartY},
                      ClickCase{"BlockWithAWall", RIGHT, kWallMouseX, kWallMouseY, 1, kStartX, kStartY},
                      ClickCase{"LeftTurnsThePrincessCounterClockwise", LEFT, kWinMouseX, kWinMouseY, 4, 5, 5},
                      ClickCase{"BothButtonsTurnOnceClockwise", BOTH, kWinMouseX, kWinMouseY, 4, 6, 4}),
    CaseName());

TEST_F(GameplayTest, ClickWhileTheBoardMovesCostsNothingAndIsNotRepeated) {
    play_quiet_round();
    drawn_frame(LEFT, kWinMouseX, kWinMouseY); // turns her away from the exit
    ASSERT_LT(puzgrid_animation_clock, 0);
    frame(0, kWinMouseX, kWinMouseY);
    const int before = clock_balance();
    const int rings = live_rings();
    frame(RIGHT, kWinMouseX, kWinMouseY);
    EXPECT_EQ(live_rings() - rings, 1);
    EXPECT_EQ(clock_balance(), before);
    for (int i = 0; i < 30; ++i)
        frame(RIGHT, kWinMouseX, kWinMouseY); // still held once the board rests
    ASSERT_EQ(puzgrid_animation_clock, 0);
    EXPECT_EQ(clock_balance(), before);
    EXPECT_EQ(gem(5, 5), PUZGRID_GEM_PRINCESS);
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_PLAYING);
}

// ---- pause ---------------------------------------------------------------------

// Bright pixels in the band of the pause overlay's "Paused".
int white_in_paused_band() {
    int n = 0;
    for (int y = 262; y < 310; y += 2)
        for (int x = 310; x < 490; x += 2) {
            const Rgb p = pixel_at(x, y);
            n += p.r > 220 && p.g > 220 && p.b > 220;
        }
    return n;
}

enum PauseBy { PAUSE_KEY, PAUSE_FOCUS };
enum ResumeBy { RESUME_KEY, RESUME_LEFT, RESUME_RIGHT };
struct PauseCase {
    const char *name;
    PauseBy pause;
    ResumeBy resume;
};

class GameplayPauseTest : public GameplayTest, public ::testing::WithParamInterface<PauseCase> {
  protected:
    // The P key held for a few ticks, with the pointer on the princess's block.
    void tap_p() {
        key[KEY_P] = 1;
        for (int i = 0; i < 4; ++i)
            drawn_frame(0, kWinMouseX, kWinMouseY);
        key[KEY_P] = 0;
        drawn_frame(0, kWinMouseX, kWinMouseY);
    }
};

TEST_P(GameplayPauseTest, RoundStandsStillUntilResumedAndTheResumingClickTurnsNothing) {
    const PauseCase &c = GetParam();
    play_quiet_round();
    for (int i = 0; i < 12; ++i)
        drawn_frame(0, kWinMouseX, kWinMouseY);
    const int playing_white = white_in_paused_band();
    if (c.pause == PAUSE_KEY) {
        tap_p();
    } else {
        GAMEPLAY_focus_lost();
        drawn_frame(0, kWinMouseX, kWinMouseY);
    }
    ASSERT_EQ(gameplay_paused, -1);
    const int remaining = GMCLK_get_time_remaining(), elapsed = GMCLK_get_total_time_elapsed(), ticks = clock_ticks();
    const int balance = clock_balance();
    // Two seconds with the pointer moving; the last frame is drawn for the picture.
    for (int i = 0; i < 119; ++i)
        frame(0, kAwayX - i, kAwayY);
    drawn_frame(0, kAwayX - 119, kAwayY);
    EXPECT_EQ(gameplay_paused, -1);
    EXPECT_EQ(GMCLK_get_time_remaining(), remaining);
    EXPECT_EQ(GMCLK_get_total_time_elapsed(), elapsed);
    EXPECT_EQ(clock_ticks(), ticks) << "the clock stands still";
    EXPECT_GT(white_in_paused_band(), playing_white + 200) << "Paused over the dimmed round";
    if (c.pause == PAUSE_KEY)
        save_png("gameplay_paused");

    switch (c.resume) {
    case RESUME_KEY:
        tap_p();
        break;
    case RESUME_LEFT:
    case RESUME_RIGHT:
        click(c.resume == RESUME_LEFT ? LEFT : RIGHT, kWinMouseX, kWinMouseY);
        break;
    }
    EXPECT_EQ(gameplay_paused, 0);
    EXPECT_EQ(gem(kStartX, kStartY), PUZGRID_GEM_PRINCESS) << "the resuming click turned nothing";
    EXPECT_EQ(clock_balance(), balance) << "and cost nothing";
    for (int i = 0; i < 12; ++i)
        drawn_frame(0, kAwayX, kAwayY);
    EXPECT_GT(GMCLK_get_total_time_elapsed(), elapsed) << "the clock runs again";
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_PLAYING);
}

INSTANTIATE_TEST_SUITE_P(Pauses, GameplayPauseTest,
                         ::testing::Values(PauseCase{"PThenP", PAUSE_KEY, RESUME_KEY},
                                           PauseCase{"PThenLeftClick", PAUSE_KEY, RESUME_LEFT},
                                           PauseCase{"FocusThenRightClick", PAUSE_FOCUS, RESUME_RIGHT},
                                           PauseCase{"FocusThenP", PAUSE_FOCUS, RESUME_KEY}),
                         CaseName());

TEST_F(GameplayTest, PauseOnlyDuringPlay) {
    enter();
    key[KEY_P] = 1;
    frame();
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_SLIDE_IN);
    GAMEPLAY_focus_lost();
    frame();
    key[KEY_P] = 0;
    EXPECT_EQ(gameplay_paused, 0) << "not while the board slides in";
    deal_quiet_board();
    until([] { return RNDSTRT_done != 0; }, 600);
    EXPECT_EQ(gameplay_paused, 0) << "a focus loss before play is not kept for later";
    drawn_frame();
    win_round();
    key[KEY_P] = 1;
    frame();
    key[KEY_P] = 0;
    EXPECT_EQ(gameplay_paused, 0) << "not on the round end";
}

TEST_F(GameplayTest, EscapeWhilePausedLeavesForTheMenu) {
    play_quiet_round();
    GAMEPLAY_focus_lost();
    frame();
    ASSERT_EQ(gameplay_paused, -1);
    frame(0, kAwayX, kAwayY, true);
    EXPECT_EQ(gameplay_paused, 0);
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_LEAVING);
}

// ---- matches -------------------------------------------------------------------

TEST_F(GameplayTest, ChainGivesOnePointSixThenTwoSecondsWithTheComboPicture) {
    enter();
    frame();
    deal_quiet_board();
    set_up_chain();
    until([] { return rndstrt_tick_count == RNDSTRT_END; }, 600); // one tick before play
    EXPECT_EQ(gem(kChainBoxX + 1, 14), A) << "nothing is matched during the countdown";

    struct Event {
        int tick;
        std::vector<std::string> notes;
        int combos; // fresh combo pictures
        int count;  // their combo number
    };
    std::vector<Event> events;
    for (int tick = 1; tick <= 200 && events.size() < 2; ++tick) {
        frame();
        std::vector<std::string> notes = fresh_notes();
        int combos = 0, count = 0;
        for (const ancmt_record &r : ancmt_combo_pool) {
            if (r.timer == 75) {
                ++combos;
                count = r.value;
            }
        }
        if (!notes.empty() || combos)
            events.push_back({tick, notes, combos, count});
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_LE(events[0].tick, 2) << "the first ticks of play find the line";
    EXPECT_EQ(events[0].notes, std::vector<std::string>{"+1.6 sec"});
    EXPECT_EQ(events[0].combos, 0) << "no combo picture for the first link";
    // Three fall steps of 15 ticks, one more call that finds the board full, then the check.
    EXPECT_GT(events[1].tick - events[0].tick, 45);
    ASSERT_FALSE(events[1].notes.empty());
    EXPECT_EQ(events[1].notes.back(), "+2.0 sec");
    EXPECT_EQ(events[1].combos, 1);
    EXPECT_EQ(events[1].count, 2);
}

TEST_F(GameplayTest, BonusesComeInOrderBeforeTheRemovalGain) {
    enter();
    frame();
    deal_quiet_board();
    set_up_bonuses();
    std::memset(ancmt_special_pool, 0, sizeof ancmt_special_pool);
    until([] { return rndstrt_tick_count == RNDSTRT_END; }, 600); // one tick before play
    const int before = clock_balance();
    frame(); // the first tick of play finds the matches: no collapse is owed from before
    // Notes fill the four rows in the order the gains were given.
    std::vector<std::string> notes;
    for (int i = 0; i < GMCLK_NOTES; ++i)
        notes.push_back(gmclk_announcement_pool[i].text);
    std::vector<std::string> expected = {"+0.2 sec", "+0.2 sec", "+0.4 sec", "+1.6 sec"};
    EXPECT_EQ(fresh_notes().size(), 4u);
    bool in_order = false;
    for (int start = 0; start < GMCLK_NOTES; ++start) {
        std::vector<std::string> rotated;
        for (int i = 0; i < GMCLK_NOTES; ++i)
            rotated.push_back(notes[(start + i) % GMCLK_NOTES]);
        in_order = in_order || rotated == expected;
    }
    EXPECT_TRUE(in_order) << notes[0] << " " << notes[1] << " " << notes[2] << " " << notes[3];
    EXPECT_EQ(clock_balance() - before, 2 + 2 + 4 + 16);
    // Two colours, square, both directions: shown 15, 45 and 30 ticks later.
    std::multiset<std::pair<int, int>> specials;
    for (const ancmt_record &r : ancmt_special_pool)
        if (r.timer > 0)
            specials.insert({r.value, r.timer});
    EXPECT_EQ(specials, (std::multiset<std::pair<int, int>>{
                            {ANCMT_TWO_COLOURS, 90}, {ANCMT_TWO_DIRECTIONS, 105}, {ANCMT_SQUARE, 120}}));
    for (int i = 0; i < 34; ++i)
        frame(0, 520, 420);
    drawn_frame(0, 520, 420);
    save_png("gameplay_announcements");
    const Rgb glass = pixel_at(800 - 96, 250);
    EXPECT_GT(glass.r + glass.g + glass.b, 60) << "the hourglass with its sand";
}

// ---- the end of a round --------------------------------------------------------

TEST_F(GameplayTest, WinStopsTheClockShowsTheBannerAndAdvancesTheLevel) {
    play_quiet_round();
    win_round();
    EXPECT_EQ(gameplay_prev_outcome, 1);
    EXPECT_EQ(unlockables[0], 2) << "the win is recorded the moment it happens";
    EXPECT_EQ(read_file(dir_.path() + "/.pinecrest_unlocked"), (std::vector<unsigned char>{2, 1, 1}));
    EXPECT_EQ(rndend_type, RNDEND_WIN);
    EXPECT_EQ(GMCLK_should_count_down, 0);
    const int kept = GMCLK_get_time_remaining();
    EXPECT_EQ(kept, 296);
    until([] { return rndend_state == RNDEND_STATE_ARRIVED; }, 60);
    drawn_frame();
    save_png("gameplay_win");
    EXPECT_EQ(GMCLK_get_time_remaining(), kept);
    const Rgb banner = pixel_at(400, 300);
    EXPECT_GT(banner.r + banner.g + banner.b, 60) << "the win banner";

    click(LEFT, 400, 300);
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_SLIDE_OUT);
    EXPECT_EQ(rndend_state, RNDEND_STATE_IDLE) << "the round end display is reset";
    EXPECT_EQ(gameplay_rounds_till_bgm_switch, 2);
    const int slide = until([] { return gameplay_phase != GAMEPLAY_PHASE_SLIDE_OUT; }, 300) + 1;
    EXPECT_EQ(slide, 79);
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_NEXT_LEVEL);
    frame();
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_SLIDE_IN);
    EXPECT_EQ(gameplay_curr_level, 2);
    EXPECT_EQ(unlockables[0], 2);
    EXPECT_EQ(read_file(dir_.path() + "/.pinecrest_unlocked"), (std::vector<unsigned char>{2, 1, 1}));
    EXPECT_EQ(GMCLK_get_time_remaining(), 300);
}

TEST_F(GameplayTest, WinBeatsLossOnTheSameTick) {
    play_quiet_round();
    // The clock reaches 0 on the very tick she stands beside the exit.
    clock_at_last_tenth();
    std::swap(gem(kStartX, kStartY), gem(kStartX + 1, kStartY));
    frame();
    EXPECT_EQ(GMCLK_get_time_remaining(), 0);
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_WON);
    EXPECT_EQ(gameplay_prev_outcome, 1);
}

TEST_F(GameplayTest, ClickOnTheLastTenthDeclaresTheLossOneTickLater) {
    play_quiet_round();
    clock_at_last_tenth();
    frame(LEFT, kAwayX, kAwayY);
    EXPECT_EQ(GMCLK_get_time_remaining(), -1);
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_PLAYING);
    frame();
    EXPECT_EQ(GMCLK_get_time_remaining(), 0);
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_LOST);
}

TEST_F(GameplayTest, RoundLostByTimeIsRetriedOnTheSameLevel) {
    play_quiet_round();
    const int already = clock_ticks(); // ticks of play so far, none of them counted yet
    ASSERT_EQ(GMCLK_get_time_remaining(), 300);
    const int ticks = until([] { return gameplay_phase != GAMEPLAY_PHASE_PLAYING; }, 2000, false);
    EXPECT_EQ(already + ticks, 1800) << "30.0 s are 1800 ticks of play";
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_LOST);
    EXPECT_EQ(gameplay_prev_outcome, -1);
    EXPECT_EQ(GMCLK_get_time_remaining(), 0);
    until([] { return rndend_state == RNDEND_STATE_ARRIVED; }, 60);
    for (int i = 0; i < 29; ++i)
        frame();
    drawn_frame();
    save_png("gameplay_loss");
    const Rgb banner = pixel_at(400, 300);
    EXPECT_GT(banner.r + banner.g + banner.b, 60) << "the loss banner";

    click(LEFT, 400, 300);
    ASSERT_EQ(gameplay_phase, GAMEPLAY_PHASE_SLIDE_OUT);
    until([] { return gameplay_phase == GAMEPLAY_PHASE_SLIDE_IN; }, 200);
    EXPECT_EQ(gameplay_curr_level, 1);
    EXPECT_EQ(unlockables[0], 1);
    EXPECT_EQ(GMCLK_get_time_remaining(), 300);
    EXPECT_EQ(gem(kStartX, kStartY), PUZGRID_GEM_PRINCESS);
    int differ = 0;
    for (int y = 0; y < PUZGRID_H; ++y)
        for (int x = 0; x < PUZGRID_W; ++x)
            differ += gem(x, y) != PUZGRID_GEM_PRINCESS && gem(x, y) != (x + 2 * y) % 4;
    EXPECT_GT(differ, 0) << "a fresh deal";
    EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/.pinecrest_unlocked")) << "a loss saves nothing";
}

// A won round left without continuing: saved at once, and the menu offers the next
// level, which the next visit starts (once: it is not skipped again).
struct LeaveAfterWinCase {
    const char *name;
    int buttons;    // a click on the round end display, or 0 for Escape
    bool continued; // Escape only after continuing into the next level's slide
};

class GameplayLeaveAfterWinTest : public GameplayTest, public ::testing::WithParamInterface<LeaveAfterWinCase> {};

TEST_P(GameplayLeaveAfterWinTest, WinIsSavedAndTheNextVisitPlaysTheNextLevelOnce) {
    const LeaveAfterWinCase &c = GetParam();
    play_quiet_round();
    win_round();
    if (c.continued) {
        click_on_round_end(LEFT);
        until([] { return gameplay_phase == GAMEPLAY_PHASE_SLIDE_IN; }, 300);
        frame(0, kAwayX, kAwayY, true);
    } else if (c.buttons) {
        until([] { return rndend_state == RNDEND_STATE_ARRIVED; }, 60);
        const int rings = live_rings();
        click(c.buttons, 400, 300);
        EXPECT_LE(live_rings(), rings) << "no shock ring on the way out";
        EXPECT_EQ(RNDEND_done, -1) << "the round end display is not reset";
    } else {
        until([] { return rndend_state == RNDEND_STATE_ARRIVED; }, 60);
        frame(0, kAwayX, kAwayY, true);
    }
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_LEAVING);
    EXPECT_EQ(read_file(dir_.path() + "/.pinecrest_unlocked"), (std::vector<unsigned char>{2, 1, 1}));
    EXPECT_EQ(gameplay_curr_level, 2) << "the menu offers the level after the one won";
    until([] { return common_curr_state_done != 0; }, 300);
    EXPECT_EQ(common_next_state, COMMON_STATE_MAINMENU);

    GAMEPLAY_unload();
    entered_ = false;
    common_curr_state_done = 0;
    enter();
    frame();
    EXPECT_EQ(gameplay_curr_level, 2) << "level 2 is played, not skipped";
    EXPECT_EQ(unlockables[0], 2) << "level 3 stays locked";
    EXPECT_EQ(read_file(dir_.path() + "/.pinecrest_unlocked"), (std::vector<unsigned char>{2, 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Ways, GameplayLeaveAfterWinTest,
                         ::testing::Values(LeaveAfterWinCase{"RightClick", RIGHT, false},
                                           LeaveAfterWinCase{"Escape", 0, false},
                                           LeaveAfterWinCase{"EscapeInTheNextLevel", 0, true}),
                         CaseName());

TEST_F(GameplayTest, BothButtonsOnTheRoundEndContinue) {
    play_quiet_round();
    win_round();
    click_on_round_end(BOTH);
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_SLIDE_OUT) << "the left button is looked at first";
    EXPECT_EQ(read_file(dir_.path() + "/.pinecrest_unlocked"), (std::vector<unsigned char>{2, 1, 1}))
        << "saved when the round was won";
}

// Pixels of the finale's gold title in the band where it is drawn (with the
// board away).
int gold_title_pixels() {
    int n = 0;
    for (int y = 206; y < 234; y += 2)
        for (int x = 200; x < 600; x += 2) {
            const Rgb p = pixel_at(x, y);
            n += p.r > 200 && p.g > 150 && p.g < 240 && p.b < 140;
        }
    return n;
}

TEST_F(GameplayTest, WinningLevelTenShowsTheFinaleThenTheMenuOffersLevelTen) {
    gameplay_curr_level = 10;
    unlockables[0] = 10;
    play_quiet_round();
    win_round();
    click_on_round_end(LEFT);
    until([] { return gameplay_phase == GAMEPLAY_PHASE_FINALE; }, 300);
    EXPECT_EQ(unlockables[0], 11);
    EXPECT_EQ(read_file(dir_.path() + "/.pinecrest_unlocked"), (std::vector<unsigned char>{11, 1, 1}));
    EXPECT_NE(scrnwipe_direction, SCRNWIPE_OUT) << "no wipe before the finale is clicked away";

    click(LEFT, 400, 300);
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_FINALE) << "a click at once is not taken";
    until([] { return gameplay_finale_clock > 90; }, 200);
    drawn_frame();
    save_png("gameplay_finale");
    EXPECT_GT(gold_title_pixels(), 150) << "Congratulations! in gold";

    click(LEFT, 400, 300);
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_LEAVING);
    EXPECT_EQ(gameplay_curr_level, 10) << "the menu offers the last level, not one past it";
    EXPECT_EQ(gameplay_prev_outcome, 0) << "the win is already credited";
    until([] { return common_curr_state_done != 0; }, 300);
    EXPECT_EQ(common_next_state, COMMON_STATE_MAINMENU);
}

TEST_F(GameplayTest, UnlockEntryNeverGoesDown) {
    gameplay_curr_level = 3;
    unlockables[0] = 7;
    play_quiet_round();
    win_round();
    EXPECT_EQ(unlockables[0], 7);
    EXPECT_EQ(read_file(dir_.path() + "/.pinecrest_unlocked"), (std::vector<unsigned char>{7, 1, 1}));
}

// ---- Escape and leaving ----------------------------------------------------------

struct EscapeCase {
    const char *name;
    int phase;
    bool after_countdown;
};

class GameplayEscapeTest : public GameplayTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(GameplayEscapeTest, EscapeLeavesForTheMenuFromAnyPhase) {
    const EscapeCase &c = GetParam();
    enter();
    frame();
    deal_quiet_board();
    if (c.after_countdown)
        until([] { return RNDSTRT_done != 0; }, 600);
    if (c.phase == GAMEPLAY_PHASE_WON) {
        win_round();
    } else if (c.phase == GAMEPLAY_PHASE_SLIDE_OUT) {
        win_round();
        click_on_round_end(LEFT);
    } else {
        until([&] { return gameplay_phase == c.phase; }, 200);
    }
    ASSERT_EQ(gameplay_phase, c.phase);
    frame(0, kAwayX, kAwayY, true);
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_LEAVING);
    EXPECT_EQ(common_should_fade_bgm, -1);
    EXPECT_EQ(common_curr_state_done, 0);
    const int ticks = until([] { return common_curr_state_done != 0; }, 400);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(common_next_state, COMMON_STATE_MAINMENU);
    EXPECT_EQ(scrnwipe_state, SCRNWIPE_IDLE);
    EXPECT_EQ(scrnwipe_direction, SCRNWIPE_OUT);
    EXPECT_NE(common_bgm_fade_done, 0);
}

INSTANTIATE_TEST_SUITE_P(Phases, GameplayEscapeTest,
                         ::testing::Values(EscapeCase{"DuringTheOpeningWipe", GAMEPLAY_PHASE_SLIDE_IN, false},
                                           EscapeCase{"DuringTheCountdown", GAMEPLAY_PHASE_PLAYING, false},
                                           EscapeCase{"WhilePlaying", GAMEPLAY_PHASE_PLAYING, true},
                                           EscapeCase{"OnTheRoundEnd", GAMEPLAY_PHASE_WON, true},
                                           EscapeCase{"WhileSlidingOut", GAMEPLAY_PHASE_SLIDE_OUT, true}),
                         CaseName());

TEST_F(GameplayTest, LeavesOnlyOnceTheWipeAndTheFadeAreBothOver) {
    play_quiet_round();
    frame(0, kAwayX, kAwayY, true);
    int n = 0;
    while (!common_curr_state_done && n < 400) {
        const bool wipe_over = scrnwipe_state == SCRNWIPE_IDLE && scrnwipe_direction == SCRNWIPE_OUT;
        const bool fade_over = common_bgm_fade_done != 0;
        ASSERT_FALSE(wipe_over && fade_over) << "both over but still here after " << n;
        frame();
        ++n;
    }
    EXPECT_EQ(scrnwipe_state, SCRNWIPE_IDLE);
    EXPECT_NE(common_bgm_fade_done, 0);
    EXPECT_GE(n, 106) << "the wipe takes 107 ticks";
}

TEST_F(GameplayTest, EscapeHeldThroughTheWipeStartsAnotherWhileTheMusicFades) {
    play_quiet_round();
    int n = 0;
    bool second_wipe = false;
    while (!common_curr_state_done && n < 500) {
        const int before = scrnwipe_state;
        frame(0, kAwayX, kAwayY, true);
        second_wipe = second_wipe || (n > 0 && before == SCRNWIPE_IDLE && scrnwipe_state != SCRNWIPE_IDLE);
        ++n;
    }
    EXPECT_TRUE(second_wipe) << "the fade outlasts the first wipe";
    EXPECT_EQ(n, 2 * 107) << "left when the second wipe ends";
}

// ---- music rotation ----------------------------------------------------------------

TEST_F(GameplayTest, EveryThirdContinueMovesToAnotherTrack) {
    play_quiet_round();
    std::set<std::pair<int, int>> picks; // (playing, picked)
    const int kPicksPerTrack = 50;       // each track loads once
    for (int playing = 1; playing <= 6; ++playing) {
        COMMON_set_bgm(playing);
        for (int k = 0; k < kPicksPerTrack; ++k) {
            std::srand(unsigned((playing * kPicksPerTrack + k) * 7919));
            gameplay_phase = GAMEPLAY_PHASE_LOST;
            gameplay_rounds_till_bgm_switch = 1;
            RNDEND_start(RNDEND_LOSS);
            rndend_tick_count = 41;
            frame(0, 400, 300, false, false);
            frame(LEFT, 400, 300, false, false);
            ASSERT_EQ(gameplay_phase, GAMEPLAY_PHASE_SLIDE_OUT);
            ASSERT_EQ(gameplay_rounds_till_bgm_switch, 3);
            ASSERT_EQ(COMMON_get_bgm(), playing);
            ASSERT_NE(gameplay_next_bgm, playing) << "never the track already playing";
            ASSERT_GE(gameplay_next_bgm, 1);
            ASSERT_LE(gameplay_next_bgm, 6);
            picks.insert({playing, gameplay_next_bgm});
            RNDEND_reset();
        }
    }
    EXPECT_EQ(picks.size(), 30u) << "each track moves to each of the other five";
}

TEST_F(GameplayTest, NewTrackStartsAfterTheFadeThenTheBoardMovesOn) {
    int playing = 0;
    ASSERT_NO_FATAL_FAILURE(win_a_round_that_switches_track(&playing));
    EXPECT_EQ(common_should_fade_bgm, -1);
    const int slide = until([] { return gameplay_phase != GAMEPLAY_PHASE_SLIDE_OUT; }, 300) + 1;
    EXPECT_EQ(COMMON_get_bgm(), gameplay_next_bgm);
    EXPECT_EQ(common_bgm_fade_done, 0);
    EXPECT_GT(slide, 79) << "the board waits for the fade";
    EXPECT_LE(slide, 113);
}

TEST_F(GameplayTest, MusicFadingForTheMenuIsNotReplacedByTheNextTrack) {
    int playing = 0;
    ASSERT_NO_FATAL_FAILURE(win_a_round_that_switches_track(&playing));
    frame(0, kAwayX, kAwayY, true); // Escape while the board slides out
    until([] { return common_curr_state_done != 0; }, 400);
    EXPECT_EQ(COMMON_get_bgm(), playing) << "the faded track stays until the menu starts its own";
    EXPECT_EQ(common_next_state, COMMON_STATE_MAINMENU);
}

} // namespace

// ---- keyboard and pad --------------------------------------------------------------

TEST_F(GameplayTest, ArrowKeysMoveTheReticleOneCellAndRepeatWhenHeld) {
    play_quiet_round();
    click(0, kWinMouseX, kWinMouseY); // the mouse chooses the princess's block
    const int rx = puzgrid_reticle_x, ry = puzgrid_reticle_y;
    ASSERT_NE(puzgrid_cursor_is_inside, 0);
    tap(KEY_LEFT);
    EXPECT_EQ(puzgrid_reticle_x, rx - 1) << "one cell from where it was";
    EXPECT_EQ(puzgrid_reticle_y, ry);
    EXPECT_NE(gameplay_reticle_by_keys, 0);
    tap(KEY_S);
    EXPECT_EQ(puzgrid_reticle_y, ry + 1) << "S moves down as the arrow does";
    // Held: one step, then nothing until the delay, then one every few ticks.
    std::vector<int> steps;
    int before = puzgrid_reticle_y;
    for (int tick = 1; tick <= INPUT_REPEAT_DELAY + 2 * INPUT_REPEAT_EVERY + 1; ++tick) {
        key_frame(KEY_UP, true);
        if (puzgrid_reticle_y != before)
            steps.push_back(tick);
        before = puzgrid_reticle_y;
    }
    key_frame(KEY_UP, false);
    EXPECT_EQ(steps, (std::vector<int>{1, INPUT_REPEAT_DELAY + 1, INPUT_REPEAT_DELAY + 1 + INPUT_REPEAT_EVERY,
                                       INPUT_REPEAT_DELAY + 1 + 2 * INPUT_REPEAT_EVERY}));
    for (int i = 0; i < 20; ++i)
        tap(KEY_UP);
    EXPECT_EQ(puzgrid_reticle_y, PUZGRID_RETICLE_MIN) << "the reticle stays on the board";
    EXPECT_NE(puzgrid_cursor_is_inside, 0);
}

TEST_F(GameplayTest, MovingTheMouseGivesTheReticleBackToThePointer) {
    play_quiet_round();
    drawn_frame(0, kWinMouseX, kWinMouseY);
    const int rx = puzgrid_reticle_x, ry = puzgrid_reticle_y;
    tap(KEY_RIGHT);
    tap(KEY_RIGHT);
    ASSERT_EQ(puzgrid_reticle_x, rx + 2);
    drawn_frame(0, kWinMouseX, kWinMouseY);
    EXPECT_EQ(puzgrid_reticle_x, rx + 2) << "a mouse that stands still leaves the keys' block";
    drawn_frame(0, kWinMouseX + 1, kWinMouseY);
    EXPECT_EQ(puzgrid_reticle_x, rx) << "a mouse that moves takes the reticle back";
    EXPECT_EQ(puzgrid_reticle_y, ry);
    EXPECT_EQ(gameplay_reticle_by_keys, 0);
}

// The turn keys turn as the buttons do, at the same cost: the princess's block
// turned clockwise wins; counter-clockwise moves her away and costs 0.4 s.
TEST_F(GameplayTest, TurnKeysTurnAsTheButtonsDoAtTheSameCost) {
    const struct {
        int scancode;
        bool wins;
    } cases[] = {{KEY_X, true}, {KEY_E, true}, {KEY_Z, false}, {KEY_Q, false}};
    for (const auto &c : cases) {
        play_quiet_round();
        drawn_frame(0, kWinMouseX, kWinMouseY);
        const int before = clock_balance();
        tap(c.scancode);
        until([] { return puzgrid_animation_clock == 0; }, 30, true);
        EXPECT_EQ(gameplay_phase == GAMEPLAY_PHASE_WON, c.wins) << "scancode " << c.scancode;
        EXPECT_EQ(clock_balance(), before - 4) << "scancode " << c.scancode << ": a tenth and three for the princess";
        EXPECT_NE(gem(kStartX, kStartY), PUZGRID_GEM_PRINCESS) << "scancode " << c.scancode;
        GAMEPLAY_unload();
        entered_ = false;
    }
}

TEST_F(GameplayTest, HeldTurnKeyTurnsOnce) {
    play_quiet_round();
    tap(KEY_LEFT); // the keys choose a block away from the princess
    const int before = clock_balance();
    for (int i = 0; i < 60; ++i)
        key_frame(KEY_Z, true);
    key_frame(KEY_Z, false);
    EXPECT_EQ(clock_balance(), before - 1) << "one press, one tenth, however long it is held";
}

TEST_F(GameplayTest, EnterContinuesAndBackspaceReturnsToTheMenuAfterARound) {
    const struct {
        int scancode;
        int phase;
    } cases[] = {{KEY_ENTER, GAMEPLAY_PHASE_SLIDE_OUT},
                 {KEY_SPACE, GAMEPLAY_PHASE_SLIDE_OUT},
                 {KEY_BACKSPACE, GAMEPLAY_PHASE_LEAVING}};
    for (const auto &c : cases) {
        play_quiet_round();
        win_round();
        until([] { return rndend_state == RNDEND_STATE_ARRIVED; }, 60);
        tap(c.scancode);
        EXPECT_EQ(gameplay_phase, c.phase) << "scancode " << c.scancode;
        GAMEPLAY_unload();
        entered_ = false;
    }
}

TEST_F(GameplayTest, EscapeTappedBetweenTwoTicksLeaves) {
    play_quiet_round();
    INPUT_keyboard_event(KEY_ESC);
    INPUT_keyboard_event(KEY_ESC | 0x80); // down and up again before the next poll
    INPUT_poll();
    drawn_frame();
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_LEAVING);
}

TEST_F(GameplayTest, PadMovesTheReticleTurnsAndPauses) {
    const int saved = num_joysticks;
    JOYSTICK_INFO saved_joy;
    std::memcpy(&saved_joy, &joy[0], sizeof saved_joy);
    num_joysticks = 1;
    std::memset(&joy[0], 0, sizeof joy[0]);
    joy[0].num_sticks = 4;
    joy[0].num_buttons = 11;
    for (int s = 0; s < 4; ++s)
        joy[0].stick[s].num_axis = 2;

    play_quiet_round();
    drawn_frame(0, kWinMouseX, kWinMouseY);
    const int rx = puzgrid_reticle_x;
    joy[0].stick[3].axis[0].d1 = 1; // d-pad left
    drawn_frame(0, kWinMouseX, kWinMouseY);
    joy[0].stick[3].axis[0].d1 = 0;
    drawn_frame(0, kWinMouseX, kWinMouseY);
    EXPECT_EQ(puzgrid_reticle_x, rx - 1);
    joy[0].stick[0].axis[0].d2 = 1; // left stick right
    drawn_frame(0, kWinMouseX, kWinMouseY);
    joy[0].stick[0].axis[0].d2 = 0;
    drawn_frame(0, kWinMouseX, kWinMouseY);
    EXPECT_EQ(puzgrid_reticle_x, rx);

    joy[0].button[INPUT_PAD_START_XBOX].b = 1;
    drawn_frame(0, kWinMouseX, kWinMouseY);
    joy[0].button[INPUT_PAD_START_XBOX].b = 0;
    EXPECT_NE(gameplay_paused, 0) << "Start pauses";
    drawn_frame(0, kWinMouseX, kWinMouseY);
    joy[0].button[INPUT_PAD_START_XBOX].b = 1;
    drawn_frame(0, kWinMouseX, kWinMouseY);
    joy[0].button[INPUT_PAD_START_XBOX].b = 0;
    drawn_frame(0, kWinMouseX, kWinMouseY);
    EXPECT_EQ(gameplay_paused, 0) << "and resumes";

    joy[0].button[INPUT_PAD_SECOND_FACE].b = 1; // clockwise: the win
    drawn_frame(0, kWinMouseX, kWinMouseY);
    joy[0].button[INPUT_PAD_SECOND_FACE].b = 0;
    until([] { return puzgrid_animation_clock == 0; }, 30, true);
    EXPECT_EQ(gameplay_phase, GAMEPLAY_PHASE_WON);

    num_joysticks = saved;
    std::memcpy(&joy[0], &saved_joy, sizeof saved_joy);
}
