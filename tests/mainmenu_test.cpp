// mainmenu_test.cpp -- the main menu driven tick by tick with mouse and key
// input on the real platform: items and their hit bands, difficulty and level
// choice with the lock, leaving behind the wipe and the music fade, drawing.
#include "harness.h"
#include "textures.h"
#include "pixels.h"

#include "backgrounds.h"
#include "gameplay.h"
#include "input.h"
#include "mainmenu.h"
#include "mouse_effects.h"
#include "particles.h"
#include "screenwipe.h"
#include "unlocks.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The width of a 16:9 screen 600 high, about 1066.67. It is used where the layout must follow the
// effective width and not a fixed 800.
const float kWide = 600.0f * 16.0f / 9.0f;
const int kLeft = COMMON_MOUSE_LEFT, kRight = COMMON_MOUSE_RIGHT, kBoth = kLeft | kRight; // mouse_b
const int kCentreX = 400;
// A y inside each item's band, and a resting place for the mouse.
const int kPlayY = 270, kDifficultyY = 310, kLevelY = 346, kExitY = 380;
// Left of the items' hit area, which starts at x 144 on an 800 screen, and below the last band,
// which ends at y 399. A click here counts as a click but touches no item.
const int kAwayX = 20, kAwayY = 580;
const int kPatience = 600; // ticks: far longer than any wipe or fade

// The temporary home directory, made once for the suite. write_unlocks writes there and the menu
// reads from there.
std::string g_home;

// Sets the mouse globals and runs one tick. Neither music nor drawing moves on, so a test that
// waits for the fade has to use pass instead.
void tick_with(int x, int y, int buttons) {
    mouse_x = x;
    mouse_y = y;
    mouse_b = buttons;
    MAINMENU_tick();
}

// One pass of the main loop: tick and the frame's music (its fade). The
// drawing, and so the flip, is left out here; the drawing tests draw for
// themselves.
void pass(int x, int y, int buttons) {
    // The music comes after the tick, so a fade that ends in this pass is first seen by the tick
    // of the next one.
    tick_with(x, y, buttons);
    COMMON_step_music();
}

// The second tick lets the button go. Without it the next click would be the same held button,
// which counts only once.
void click(int x, int y, int buttons = kLeft) {
    tick_with(x, y, buttons);
    tick_with(x, y, 0);
}

// One byte for each difficulty, holding the highest open level: 1 opens level 1 alone, and 11
// stands for all ten won. The menu reads the file on entry, so write it before entering.
void write_unlocks(unsigned char easy, unsigned char medium, unsigned char hard) {
    write_file(g_home + "/" UNLOCKED_FILE_NAME, std::vector<unsigned char>{easy, medium, hard});
}

// Enters the menu as main does after gameplay, with the music not yet faded.
void start_visit() {
    key[KEY_ESC] = 0;
    COMMON_set_bgm(0);
    // The menu leaves only when the fade is done, so flags left from an earlier visit would let it
    // leave at once. They are cleared before the init.
    common_should_fade_bgm = 0;
    common_bgm_fade_done = 0;
    common_curr_state_done = 0;
    common_next_state = COMMON_STATE_MAINMENU;
    common_next_state_param = 0;
    MAINMENU_init();
}

// Enters the menu and waits for the opening wipe to end.
void enter_menu() {
    start_visit();
    // The bound turns a wipe that never ends into a failed check and not a hang.
    for (int i = 0; i < kPatience && scrnwipe_state != SCRNWIPE_IDLE; ++i)
        pass(kAwayX, kAwayY, 0);
    ASSERT_EQ(scrnwipe_state, SCRNWIPE_IDLE);
}

// One pass with the key pressed (down) or let go, the mouse resting away.
void key_pass(int scancode, bool down) {
    key[scancode] = down ? 1 : 0;
    INPUT_keyboard_event(down ? scancode : scancode | 0x80);
    INPUT_poll();
    pass(kAwayX, kAwayY, 0);
}

void tap(int scancode) {
    key_pass(scancode, true);
    key_pass(scancode, false);
}

// Sends a release for each scancode as well as clearing the table, so no key stays down in the
// input module for the next test.
void release_keys() {
    for (int k = 1; k < KEY_MAX; ++k) {
        key[k] = 0;
        INPUT_keyboard_event(k | 0x80);
    }
    INPUT_poll();
    INPUT_poll();
}

void enter_item_list() {
    enter_menu();
    // A click away from the items leaves the title without choosing anything.
    click(kAwayX, kAwayY);
    ASSERT_EQ(mmenu_internal_state, MMENU_ITEMS);
}

// Runs passes until the menu raises its done flag; returns how many it took,
// and checks on every pass that it did not leave before the wipe and the fade.
int run_until_done() {
    for (int i = 1; i <= kPatience; ++i) {
        // Read before the tick, because that is the value the tick works with.
        const bool faded = common_bgm_fade_done; // the fade advances after the tick
        tick_with(kAwayX, kAwayY, 0);
        // Returns without another music step, so the globals stay just as the menu left them for
        // the caller's checks.
        if (common_curr_state_done) {
            EXPECT_TRUE(faded) << "left before the music had faded";
            EXPECT_EQ(scrnwipe_state, SCRNWIPE_IDLE) << "left before the closing wipe was over";
            EXPECT_EQ(scrnwipe_direction, SCRNWIPE_OUT);
            return i;
        }
        COMMON_step_music();
    }
    // Reports the failure itself, so callers may ignore the returned -1.
    ADD_FAILURE() << "the menu never finished leaving";
    return -1;
}

// Counts the pixels of one text row that are pure red and those that are
// pure white (the glyphs are opaque inside; the galaxy never is that pure).
struct TextColours {
    int red = 0, white = 0;
};
// The row is given from the top of the screen, but OpenGL counts from the bottom. At a height of
// 600, row 328 with its 32 lines is read from y = 600 - 328 - 32 = 240 upwards.
TextColours text_colours(int row_top, int left, int right) {
    const int height = 32, width = right - left;
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    // The frame has been drawn but not flipped, so it is still in the back buffer.
    glReadBuffer(GL_BACK);
    // The vector has no room for padding. The default alignment of 4 would pad rows whose byte
    // length is not a multiple of 4 and write past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, COMMON_DISPLAY_H - row_top - height, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    TextColours t;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        // Each comparison adds 0 or 1. The margins allow for small rounding in the blending, while
        // half-transparent glyph edges are left out.
        t.red += r >= 250 && g <= 10 && b <= 10;
        t.white += r >= 250 && g >= 250 && b >= 250;
    }
    return t;
}

void stars_off_screen() {
    for (bkgrnd_star &s : bkgrnd_stars)
        s.y = -100.0f;
}

} // namespace

// The fixture loads the menu once for the suite and puts back before each test the globals that
// outlive a visit: the screen width, the saved unlocks, the difficulty and the level. Tests
// therefore start at Easy, level 1, with only level 1 open.
class MainMenuTest : public ScreenArtTest {
  protected:
    static void SetUpTestSuite() {
        ScreenArtTest::SetUpTestSuite();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/pinecrest-home-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        g_home = name;
        // Points the game at the temporary home, so the unlock file the menu reads is the one the
        // tests write and not the player's own.
        std::snprintf(common_user_home_path, sizeof common_user_home_path, "%s", name);
        MAINMENU_load();
    }
    static void TearDownTestSuite() {
        // The reverse of the set-up: the menu's pictures and sounds go before the platform they
        // were loaded on.
        MAINMENU_unload();
        ScreenArtTest::TearDownTestSuite();
        // With an error code remove_all does not throw, so a failed clean-up cannot break the run.
        std::error_code ec;
        std::filesystem::remove_all(g_home, ec);
    }
    void SetUp() override {
        common_effective_display_width = 800.0f;
        write_unlocks(1, 1, 1);
        mmenu_difficulty = COMMON_DIFFICULTY_EASY;
        gameplay_curr_level = 1;
    }
    // Runs after a failed test too, so a wide screen, a held button or a pressed key does not
    // reach the next one.
    void TearDown() override {
        common_effective_display_width = 800.0f;
        key[KEY_ESC] = 0;
        mouse_b = 0;
        release_keys();
        input_keys_used = 0;
    }
};

TEST_F(MainMenuTest, ItemBandsAndTheGapsBetweenThemAt800) {
    // The hit area is 512 wide around x 400, from 144 to 656. Each band is 35 rows high with one
    // dead row after it: Play 257 to 291, gap 292, Difficulty 293 to 327, and so on to 399. The
    // cases take both edges of each band.
    const struct {
        int x, y, item;
    } cases[] = {
        {400, 256, -1}, {400, 257, 0},  {400, 291, 0},  {400, 292, -1}, {400, 293, 1},  {400, 327, 1},  {400, 328, -1},
        {400, 329, 2},  {400, 363, 2},  {400, 364, -1}, {400, 365, 3},  {400, 399, 3},  {400, 400, -1}, {400, 500, -1},
        {400, 0, -1},   {143, 270, -1}, {144, 270, 0},  {656, 399, 3},  {657, 270, -1}, {0, 310, -1},
    };
    for (const auto &c : cases) {
        mouse_x = c.x;
        mouse_y = c.y;
        MAINMENU_check_highlighted();
        EXPECT_EQ(mmenu_which_item_has_cursor, c.item) << "at " << c.x << ", " << c.y;
    }
}

TEST_F(MainMenuTest, HitAreaStaysCentredOnAWideScreen) {
    common_effective_display_width = kWide; // 277.33 .. 789.33
    // Half of 1066.67 is 533.33, and 256 to either side gives 277.33 to 789.33, so 277 is outside
    // and 278 inside. At x 144, the left edge on an 800 screen, nothing is hit any more.
    const struct { int x, item; } cases[] = {{277, -1}, {278, 0}, {533, 0}, {789, 0}, {790, -1}, {144, -1}};
    for (const auto &c : cases) {
        mouse_x = c.x;
        mouse_y = kPlayY;
        MAINMENU_check_highlighted();
        EXPECT_EQ(mmenu_which_item_has_cursor, c.item) << "at x " << c.x;
    }
}

TEST_F(MainMenuTest, TitleIgnoresTheMouseDuringTheOpeningWipeThenAClickShowsTheItems) {
    start_visit();
    ASSERT_EQ(scrnwipe_state, SCRNWIPE_RUNNING);
    const int ring = mefx_curr_shockring;
    // The button goes up and down in turn, so these are true presses on Play and not one long
    // hold. All of them must be ignored.
    for (int i = 0; i < 5; ++i)
        pass(kCentreX, kPlayY, i % 2 ? kLeft : 0);
    EXPECT_EQ(mmenu_internal_state, MMENU_TITLE);
    EXPECT_EQ(mmenu_anim_clock, 0) << "the clock stands still while the wipe runs";
    EXPECT_EQ(mefx_curr_shockring, ring);
    while (scrnwipe_state != SCRNWIPE_IDLE)
        pass(kAwayX, kAwayY, 0);
    EXPECT_EQ(mmenu_anim_clock, 1) << "counting from the tick on which the wipe ends";
    pass(kAwayX, kAwayY, kRight);
    EXPECT_EQ(mmenu_internal_state, MMENU_ITEMS) << "either button leaves the title";
    // The rings are used in turn from a fixed set, so the index wraps and has to be compared
    // modulo its size.
    EXPECT_EQ(mefx_curr_shockring, (ring + 1) % MEFX_SHOCKRINGS) << "a ring where the player clicked";
    EXPECT_EQ(mefx_cursor_size, MEFX_CURSOR_SQUEEZED);
    EXPECT_EQ(mmenu_difficulty, COMMON_DIFFICULTY_EASY) << "the click that leaves the title chooses nothing";
}

TEST_F(MainMenuTest, DifficultyCyclesEasyMediumHardWithEitherButton) {
    enter_item_list();
    const struct {
        int button, difficulty;
    } steps[] = {{kLeft, 5}, {kLeft, 6}, {kLeft, 4}, {kRight, 5}, {kRight, 6}, {kRight, 4}};
    for (const auto &s : steps) {
        click(kCentreX, kDifficultyY, s.button);
        EXPECT_EQ(mmenu_difficulty, s.difficulty);
    }
}

TEST_F(MainMenuTest, LevelStepsUpAndDownWithinTheTenLevels) {
    // Left goes up, right goes down, and both pressed together leave the level alone. The walks
    // begin near each end to show that the level stops at 1 and at 10 and does not wrap.
    const struct {
        int start;
        struct {
            int button, level;
        } steps[7];
    } walks[] = {
        {1, {{kRight, 1}, {kLeft, 2}, {kLeft, 3}, {kBoth, 3}, {kRight, 2}, {kRight, 1}, {kRight, 1}}},
        {9, {{kLeft, 10}, {kLeft, 10}, {kBoth, 10}, {kRight, 9}, {kLeft, 10}, {kLeft, 10}, {kRight, 9}}},
    };
    for (const auto &w : walks) {
        gameplay_curr_level = w.start;
        enter_item_list();
        for (const auto &s : w.steps) {
            click(kCentreX, kLevelY, s.button);
            EXPECT_EQ(gameplay_curr_level, s.level) << "from " << w.start << ", button " << s.button;
        }
    }
}

TEST_F(MainMenuTest, LevelTextAndLockFollowTheUnlockTableOfTheDifficulty) {
    // A level is locked when it is above the byte saved for its difficulty. The text names the
    // level just before it, not the highest open one: Hard with 1 saved and level 3 chosen says
    // "Play 2 First". Locked is -1, open is 0.
    const struct {
        unsigned char easy, medium, hard;
        int difficulty, level;
        const char *text;
        int locked;
    } cases[] = {
        {1, 1, 1, COMMON_DIFFICULTY_EASY, 1, "Play Level 1", 0},
        {1, 1, 1, COMMON_DIFFICULTY_EASY, 2, "Level 2 Locked - Play 1 First", -1},
        {3, 1, 1, COMMON_DIFFICULTY_EASY, 3, "Play Level 3", 0},
        {3, 1, 1, COMMON_DIFFICULTY_HARD, 3, "Level 3 Locked - Play 2 First", -1},
        {5, 1, 3, COMMON_DIFFICULTY_MEDIUM, 2, "Level 2 Locked - Play 1 First", -1},
        {5, 1, 3, COMMON_DIFFICULTY_HARD, 3, "Play Level 3", 0},
        {11, 11, 11, COMMON_DIFFICULTY_MEDIUM, 10, "Play Level 10", 0},
        // One past the last level (left by an older run) is shown as the last.
        {11, 11, 11, COMMON_DIFFICULTY_EASY, 11, "Play Level 10", 0},
        {2, 2, 2, COMMON_DIFFICULTY_HARD, 12, "Level 10 Locked - Play 9 First", -1},
    };
    for (const auto &c : cases) {
        write_unlocks(c.easy, c.medium, c.hard);
        gameplay_curr_level = c.level;
        // The difficulty kept from an earlier visit (a click on the difficulty
        // would bring a locked level down: see the test below).
        mmenu_difficulty = c.difficulty;
        enter_item_list();
        ASSERT_EQ(mmenu_difficulty, c.difficulty);
        EXPECT_STREQ(mmenu_lvl_skip_buf, c.text);
        EXPECT_EQ(mmenu_is_level_locked, c.locked) << c.text;
        // A click on the level item above the open ones shows the lock too.
        const unsigned char saved[] = {c.easy, c.medium, c.hard};
        // Works out the highest open level from the saved byte, as the menu is expected to: Easy
        // is index 0, and 11 is brought down to 10.
        const int open = std::clamp(int(saved[c.difficulty - COMMON_DIFFICULTY_EASY]), int(UNLOCKED_MIN_LEVEL),
                                    int(GAMEPLAY_LAST_LEVEL));
        // With all ten levels open there is no locked level above to click to.
        if (open < GAMEPLAY_LAST_LEVEL) {
            // Setting the global alone does not refresh the text or the lock, so the level is
            // placed one short and the click does the last step.
            gameplay_curr_level = open;
            click(kCentreX, kLevelY);
            EXPECT_EQ(gameplay_curr_level, open + 1);
            EXPECT_EQ(mmenu_is_level_locked, -1) << "one past level " << open;
        }
    }
}

TEST_F(MainMenuTest, DifficultyChangeBringsALockedLevelDownToTheHighestOpenOne) {
    // After the click the level should be the lower of the old level and the highest one open at
    // the new difficulty. In the first row Medium 4 becomes Hard, where 1 is saved, so min(4, 1)
    // is 1. In the fifth min(3, 4) leaves 3.
    const struct {
        unsigned char easy, medium, hard;
        int from_difficulty, from_level;
        int difficulty, level; // after one click on the difficulty item
        const char *text;
    } cases[] = {
        // Medium 4 with 5,4,1 saved: at Hard only level 1 is open.
        {5, 4, 1, COMMON_DIFFICULTY_MEDIUM, 4, COMMON_DIFFICULTY_HARD, 1, "Play Level 1"},
        {5, 4, 1, COMMON_DIFFICULTY_EASY, 5, COMMON_DIFFICULTY_MEDIUM, 4, "Play Level 4"},
        {3, 1, 2, COMMON_DIFFICULTY_EASY, 3, COMMON_DIFFICULTY_MEDIUM, 1, "Play Level 1"},
        {1, 7, 3, COMMON_DIFFICULTY_HARD, 3, COMMON_DIFFICULTY_EASY, 1, "Play Level 1"},
        // An open level stays where it is; the change never raises it.
        {5, 4, 1, COMMON_DIFFICULTY_EASY, 3, COMMON_DIFFICULTY_MEDIUM, 3, "Play Level 3"},
        {2, 9, 9, COMMON_DIFFICULTY_MEDIUM, 2, COMMON_DIFFICULTY_HARD, 2, "Play Level 2"},
        // Every level won (11 saved): the last level is the highest there is.
        {11, 11, 2, COMMON_DIFFICULTY_HARD, 2, COMMON_DIFFICULTY_EASY, 2, "Play Level 2"},
        {3, 11, 11, COMMON_DIFFICULTY_MEDIUM, 10, COMMON_DIFFICULTY_HARD, 10, "Play Level 10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        write_unlocks(c.easy, c.medium, c.hard);
        mmenu_difficulty = c.from_difficulty;
        // Each case starts from level 1, since the case before leaves its own level in the global.
        gameplay_curr_level = 1;
        enter_item_list();
        // Up to the level by clicks, as the player does; it may be locked here.
        while (gameplay_curr_level < c.from_level)
            click(kCentreX, kLevelY);
        ASSERT_EQ(gameplay_curr_level, c.from_level);
        click(kCentreX, kDifficultyY);
        ASSERT_EQ(mmenu_difficulty, c.difficulty);
        EXPECT_EQ(gameplay_curr_level, c.level);
        EXPECT_STREQ(mmenu_lvl_skip_buf, c.text);
        EXPECT_EQ(mmenu_is_level_locked, 0);
        // Play now starts that level.
        click(kCentreX, kPlayY);
        // Play is refused on a locked level, so this also proves that the new level is really open
        // and not just shown so.
        EXPECT_EQ(common_next_state, COMMON_STATE_GAMEPLAY);
        EXPECT_EQ(common_next_state_param, c.difficulty);
        run_until_done(); // the menu has left: the next visit opens afresh
        EXPECT_EQ(gameplay_curr_level, c.level);
    }
}

TEST_F(MainMenuTest, LockedLevelIsDrawnInRedAndAnOpenLevelInWhite) {
    enter_item_list();
    // A plain night sky behind the text: a star of the galaxy pictures can be
    // as pure a white as the glyphs, wherever the scroll has brought it.
    StandInTextures sky;
    sky.put(bkgrnd_gfx[bkgrnd_curr_image], solid_texture_loaded({12, 8, 40}));
    if (bkgrnd_prev_image != bkgrnd_curr_image)
        sky.put(bkgrnd_gfx[bkgrnd_prev_image], solid_texture_loaded({12, 8, 40}));
    const struct {
        int level;
        bool locked;
    } cases[] = {{1, false}, {2, true}};
    for (const auto &c : cases) {
        // One above the wanted level, so that the right click comes down to it and the menu renews
        // the text and the lock itself.
        gameplay_curr_level = c.level + 1;
        click(kCentreX, kLevelY, kRight);
        ASSERT_EQ(gameplay_curr_level, c.level);
        tick_with(kAwayX, kAwayY, 0); // the highlight bar off the item
        stars_off_screen();
        MEFX_reset(kAwayX, kAwayY); // no shock ring over the text
        begin_frame();
        MAINMENU_draw();
        // Glyphs are 24 wide and the line is centred. "Play Level 1" has 12, so it spans 288
        // pixels from 256 to 544; the locked text has 29 and runs from 52 to 748.
        const int width = 24 * int(std::strlen(mmenu_lvl_skip_buf));
        const TextColours level = text_colours(328, (800 - width) / 2, (800 + width) / 2);
        // Four glyphs, 96 pixels around x 400. Exit is read in the same frame to show that the red
        // of a locked level does not run on into the next item.
        const TextColours exit = text_colours(364, 352, 448);
        if (c.locked) {
            EXPECT_GT(level.red, 40) << mmenu_lvl_skip_buf;
            EXPECT_EQ(level.white, 0) << mmenu_lvl_skip_buf;
        } else {
            EXPECT_GT(level.white, 10) << mmenu_lvl_skip_buf;
            EXPECT_EQ(level.red, 0) << mmenu_lvl_skip_buf;
        }
        EXPECT_GT(exit.white, 5) << "Exit stays white";
        EXPECT_EQ(exit.red, 0);
    }
}

TEST_F(MainMenuTest, HighlightBarLightsTheItemUnderTheCursor) {
    enter_item_list();
    stars_off_screen();
    // Adds up the light of 1000 sampled pixels. The rows end just above the text at 256, so the
    // glyphs themselves do not count.
    auto bar_light = [] {
        long sum = 0;
        for (int y = 246; y < 256; ++y) // above the "Play" text, inside its bar
            for (int x = 200; x < 600; x += 4) {
                const Rgb c = pixel_at(x, y);
                sum += c.r + c.g + c.b;
            }
        return sum;
    };
    tick_with(kAwayX, kAwayY, 0);
    begin_frame();
    MAINMENU_draw();
    const long without = bar_light();
    tick_with(kCentreX, kPlayY, 0);
    ASSERT_EQ(mmenu_which_item_has_cursor, MMENU_ITEM_PLAY);
    begin_frame();
    MAINMENU_draw();
    // A margin of 1000 over 1000 samples is one step of brightness for each, enough to rule out
    // noise in a scene that moved on by one tick.
    EXPECT_GT(bar_light(), without + 1000);
}

TEST_F(MainMenuTest, HeldButtonGivesOneClick) {
    enter_item_list();
    // If each tick counted, 30 steps round three difficulties would end on Easy again, so Medium
    // can be told apart from that.
    for (int i = 0; i < 30; ++i)
        tick_with(kCentreX, kDifficultyY, kLeft);
    EXPECT_EQ(mmenu_difficulty, COMMON_DIFFICULTY_MEDIUM);
    tick_with(kCentreX, kDifficultyY, 0);
    tick_with(kCentreX, kDifficultyY, kLeft);
    EXPECT_EQ(mmenu_difficulty, COMMON_DIFFICULTY_HARD) << "a new press is a new click";
}

TEST_F(MainMenuTest, ClickBetweenItemsChangesNothing) {
    enter_item_list();
    const int ring = mefx_curr_shockring;
    // Rows 292 and 328 are the single dead rows on either side of the Difficulty band.
    click(kCentreX, 292);
    click(kCentreX, 328, kRight);
    EXPECT_EQ(mmenu_difficulty, COMMON_DIFFICULTY_EASY);
    EXPECT_EQ(gameplay_curr_level, 1);
    EXPECT_EQ(scrnwipe_state, SCRNWIPE_IDLE);
    EXPECT_EQ(common_next_state, COMMON_STATE_MAINMENU);
    // The two new rings prove that the clicks arrived and that they simply hit no item.
    EXPECT_EQ(mefx_curr_shockring, (ring + 2) % MEFX_SHOCKRINGS) << "the clicks were counted";
}

TEST_F(MainMenuTest, PlayOnALockedLevelOnlyClicks) {
    enter_item_list();
    // Goes up to level 2, which is locked because only level 1 is saved as open.
    click(kCentreX, kLevelY);
    ASSERT_EQ(mmenu_is_level_locked, -1);
    click(kCentreX, kPlayY);
    for (int i = 0; i < 20; ++i)
        pass(kCentreX, kPlayY, 0);
    EXPECT_EQ(common_next_state, COMMON_STATE_MAINMENU);
    EXPECT_EQ(scrnwipe_state, SCRNWIPE_IDLE);
    // Still the direction of the opening wipe: no closing wipe was started.
    EXPECT_EQ(scrnwipe_direction, SCRNWIPE_IN);
    EXPECT_EQ(common_should_fade_bgm, 0);
    EXPECT_EQ(common_curr_state_done, 0);
}

TEST_F(MainMenuTest, PlayHandsTheDifficultyAndLevelToGameplayAfterTheWipeAndFade) {
    // Level 3 is open at Hard alone, so the hand-over works only if both the difficulty and the
    // level were taken from the clicks.
    write_unlocks(1, 1, 4);
    enter_item_list();
    click(kCentreX, kDifficultyY);
    click(kCentreX, kDifficultyY); // hard
    click(kCentreX, kLevelY);
    click(kCentreX, kLevelY);
    ASSERT_STREQ(mmenu_lvl_skip_buf, "Play Level 3");
    click(kCentreX, kPlayY);
    EXPECT_EQ(common_next_state, COMMON_STATE_GAMEPLAY);
    EXPECT_EQ(common_next_state_param, COMMON_DIFFICULTY_HARD);
    EXPECT_EQ(scrnwipe_direction, SCRNWIPE_OUT);
    EXPECT_NE(common_should_fade_bgm, 0);
    // The choice, the wipe and the fade all start on the click, but the done flag waits for both
    // to end. The main loop must not change state before then.
    EXPECT_EQ(common_curr_state_done, 0);
    EXPECT_GT(run_until_done(), 100) << "the wipe alone takes 107 ticks";
    EXPECT_EQ(common_next_state, COMMON_STATE_GAMEPLAY);
    EXPECT_EQ(gameplay_curr_level, 3);
}

TEST_F(MainMenuTest, ExitLeavesForTheQuitValueAfterTheWipeAndFade) {
    enter_item_list();
    click(kCentreX, kExitY);
    EXPECT_EQ(common_next_state, COMMON_STATE_QUIT);
    run_until_done();
    EXPECT_EQ(common_next_state, COMMON_STATE_QUIT);
}

TEST_F(MainMenuTest, EscapeOnTheTitleQuitsAfterTheFade) {
    enter_menu();
    ASSERT_EQ(mmenu_internal_state, MMENU_TITLE);
    // The key is down for a single pass. The quit must go on by itself after the key is let go.
    key[KEY_ESC] = 1;
    pass(kAwayX, kAwayY, 0);
    key[KEY_ESC] = 0;
    EXPECT_EQ(common_next_state, COMMON_STATE_QUIT);
    EXPECT_EQ(mmenu_internal_state, MMENU_ITEMS);
    EXPECT_EQ(scrnwipe_direction, SCRNWIPE_OUT);
    run_until_done();
    EXPECT_EQ(common_next_state, COMMON_STATE_QUIT);
}

TEST_F(MainMenuTest, EscapeTappedDuringTheOpeningWipeStillQuits) {
    start_visit();
    pass(kAwayX, kAwayY, 0);
    ASSERT_EQ(scrnwipe_state, SCRNWIPE_RUNNING);
    key[KEY_ESC] = 1;
    pass(kAwayX, kAwayY, 0);
    key[KEY_ESC] = 0;
    // The press is kept until the opening wipe has ended, and only then does the closing one
    // begin, so the direction has not changed yet.
    EXPECT_EQ(scrnwipe_direction, SCRNWIPE_IN) << "the opening wipe runs on";
    run_until_done();
    EXPECT_EQ(common_next_state, COMMON_STATE_QUIT);
}

// Once Play is taken, Escape (during the closing wipe or after it, while the
// music fades) does not turn the choice into Quit.
TEST_F(MainMenuTest, EscapeAfterPlayKeepsTheChoice) {
    enter_item_list();
    click(kCentreX, kPlayY);
    ASSERT_EQ(common_next_state, COMMON_STATE_GAMEPLAY);
    for (int i = 0; i < kPatience && !common_curr_state_done; ++i) {
        // Down on every other pass, which makes fresh presses all through the wipe and the fade,
        // not just one hold.
        key[KEY_ESC] = i % 2;
        pass(kAwayX, kAwayY, 0);
    }
    key[KEY_ESC] = 0;
    EXPECT_NE(common_curr_state_done, 0);
    EXPECT_EQ(common_next_state, COMMON_STATE_GAMEPLAY);
}

TEST_F(MainMenuTest, ClicksOnTheBlackScreenDoNotChangeTheChoice) {
    enter_item_list();
    click(kCentreX, kExitY);
    // Wait for the end of the wipe; the music is still fading.
    for (int i = 0; i < kPatience && scrnwipe_state != SCRNWIPE_IDLE; ++i)
        pass(kAwayX, kAwayY, 0);
    // The clicks below mean something only while the menu is still waiting. Had the fade ended as
    // well, the menu would already have left.
    ASSERT_EQ(common_bgm_fade_done, 0) << "the fade outlasts the wipe at width 800";
    // A press on Play, a release, then a press on Difficulty: two separate clicks, neither of
    // which may replace Exit or change the difficulty.
    pass(kCentreX, kPlayY, kLeft);
    pass(kCentreX, kDifficultyY, 0);
    pass(kCentreX, kDifficultyY, kLeft);
    EXPECT_EQ(common_next_state, COMMON_STATE_QUIT);
    EXPECT_EQ(mmenu_difficulty, COMMON_DIFFICULTY_EASY);
    run_until_done();
    EXPECT_EQ(common_next_state, COMMON_STATE_QUIT);
}

TEST_F(MainMenuTest, UnlockFileIsReadOnEveryEntry) {
    write_unlocks(5, 1, 3);
    enter_menu();
    EXPECT_EQ(unlockables[0], 5);
    EXPECT_EQ(unlockables[1], 1);
    EXPECT_EQ(unlockables[2], 3);
    // All three bytes change, so a table kept from the first visit would fail whichever entry is
    // looked at.
    write_unlocks(2, 7, 4);
    enter_menu();
    EXPECT_EQ(unlockables[0], 2);
    EXPECT_EQ(unlockables[1], 7);
    EXPECT_EQ(unlockables[2], 4);
}

TEST_F(MainMenuTest, EntryShowsTheLockOfTheTableJustRead) {
    write_unlocks(1, 1, 1);
    // Set before entry, so the text and the lock must come from the init itself with no click to
    // refresh them.
    gameplay_curr_level = 3;
    enter_menu();
    EXPECT_STREQ(mmenu_lvl_skip_buf, "Level 3 Locked - Play 2 First");
    EXPECT_EQ(mmenu_is_level_locked, -1);
    write_unlocks(4, 1, 1);
    enter_menu();
    EXPECT_STREQ(mmenu_lvl_skip_buf, "Play Level 3");
    EXPECT_EQ(mmenu_is_level_locked, 0);
}

TEST_F(MainMenuTest, MissingSamplesAreReportedAndReplacedBySilence) {
    // Lets go of the real pictures and sounds first, as the load below replaces them.
    MAINMENU_unload();
    const std::string err = capture_stderr_without_data([] { MAINMENU_load(); });
    EXPECT_NE(mmenu_click, nullptr);
    EXPECT_NE(mmenu_start, nullptr);
    EXPECT_NE(err.find("missing sound: ./snd/rotate.wav"), std::string::npos) << err;
    EXPECT_NE(err.find("missing sound: ./snd/start.wav"), std::string::npos) << err;
    EXPECT_NE(err.find("src/mainmenu.cpp, MAINMENU_load(), line "), std::string::npos) << err;
    EXPECT_NE(err.find("missing image: ./gfx/mainmenu/logo.tga"), std::string::npos) << err;
    enter_item_list();
    click(kCentreX, kDifficultyY); // playing the placeholders is harmless
    EXPECT_EQ(mmenu_difficulty, COMMON_DIFFICULTY_MEDIUM);
    // The suite loads the menu only once, so the real data must be brought back here for the tests
    // that follow.
    MAINMENU_unload();
    MAINMENU_load();
}

TEST_F(MainMenuTest, TitlePromptPulsesAndTheItemsAreDrawn) {
    // With PINECREST_SHOT_DIR set, the frames are also saved for a look.
    const char *shots = std::getenv("PINECREST_SHOT_DIR");
    // The saved picture keeps its stars. The frame that is measured is drawn again without them,
    // so the counts are the same whether or not pictures are saved.
    auto draw_frame = [shots](const char *shot_name) {
        if (shots) {
            begin_frame();
            MAINMENU_draw();
            save_frame_ppm(std::string(shots) + "/" + shot_name + ".ppm");
        }
        stars_off_screen(); // the stars would blur the colour counts
        begin_frame();
        MAINMENU_draw();
    };
    enter_menu();
    // The y is 446, below the last band, so no item is lit.
    for (int i = 0; i < 200; ++i)
        tick_with(kCentreX, kLevelY + 100, 0); // a trail and the cursor for the picture
    // The prompt's alpha follows (sin(t * 0.016) + 1) / 2: near its peak at
    // t = 98, near nothing at t = 293.
    mmenu_anim_clock = 98;
    draw_frame("menu_title");
    // The span of 504 pixels is 21 glyphs of 24, centred on x 400.
    const TextColours bright = text_colours(256, 148, 652);
    // 293 * 0.016 is 4.688, close to three quarters of a full turn, where the sine is about -1 and
    // the alpha about 0. At 98 the angle is 1.568, where the sine is about 1.
    mmenu_anim_clock = 293;
    draw_frame("menu_title_faint");
    const TextColours faint = text_colours(256, 148, 652);
    EXPECT_GT(bright.white, 200);
    EXPECT_LT(faint.white, 5);

    click(kAwayX, kAwayY);
    click(kCentreX, kLevelY);
    ASSERT_EQ(mmenu_is_level_locked, -1);
    // Moves the mouse from x 400 to 517 inside the Difficulty band, which leaves a trail and a lit
    // item in the picture.
    for (int i = 0; i < 40; ++i)
        tick_with(kCentreX + 3 * i, kDifficultyY, 0);
    draw_frame("menu_items");
    EXPECT_GT(text_colours(256, 352, 448).white, 50) << "Play";
    EXPECT_GT(text_colours(364, 352, 448).white, 50) << "Exit";
    // Level 2 with only level 1 open gives the 29-glyph locked text, hence 52 to 748.
    EXPECT_GT(text_colours(328, 52, 748).red, 200) << "the locked level";
}

// ---- keys ------------------------------------------------------------------------

// Escape held long in a round leaves it, and the menu comes up with the key
// still down: that is not a press in the menu, which would quit the game.
TEST_F(MainMenuTest, EscapeHeldFromTheRoundDoesNotQuit) {
    // The key goes down and its event is polled before the menu starts, as it would be during a
    // round. start_visit cannot be used here because it clears Escape, so its steps are repeated
    // without that one.
    key[KEY_ESC] = 1;
    INPUT_keyboard_event(KEY_ESC);
    INPUT_poll();
    COMMON_set_bgm(0);
    common_should_fade_bgm = 0;
    common_bgm_fade_done = 0;
    common_curr_state_done = 0;
    common_next_state = COMMON_STATE_MAINMENU;
    MAINMENU_init();
    // 300 passes take the menu past its opening wipe, so the held key is ignored both during the
    // wipe and after it.
    for (int i = 0; i < kPatience / 2; ++i) {
        INPUT_poll();
        pass(kAwayX, kAwayY, 0);
    }
    EXPECT_NE(common_next_state, COMMON_STATE_QUIT) << "the held key is not taken";
    EXPECT_EQ(mmenu_internal_state, MMENU_TITLE);
    // Only a release followed by a new press makes a press that belongs to the menu.
    key_pass(KEY_ESC, false);
    key_pass(KEY_ESC, true);
    EXPECT_EQ(common_next_state, COMMON_STATE_QUIT) << "pressed again, it quits";
}

TEST_F(MainMenuTest, EscapeTappedBetweenTwoTicksQuits) {
    enter_item_list();
    // Both events come before a single poll and the key table never shows the key down, so the
    // press can be known only from the events.
    INPUT_keyboard_event(KEY_ESC);
    INPUT_keyboard_event(KEY_ESC | 0x80);
    INPUT_poll();
    pass(kAwayX, kAwayY, 0);
    EXPECT_EQ(common_next_state, COMMON_STATE_QUIT);
}

TEST_F(MainMenuTest, TitleTakesEnterOrAnyKey) {
    const int keys[] = {KEY_ENTER, KEY_SPACE, KEY_F, KEY_DOWN};
    for (int k : keys) {
        // The title is left after one key, so each key needs a new visit.
        enter_menu();
        ASSERT_EQ(mmenu_internal_state, MMENU_TITLE);
        tap(k);
        EXPECT_EQ(mmenu_internal_state, MMENU_ITEMS) << "scancode " << k;
    }
    enter_menu();
    tap(KEY_M); // mutes, and leaves the title alone
    EXPECT_EQ(mmenu_internal_state, MMENU_TITLE);
}

TEST_F(MainMenuTest, KeysChooseChangeAndTakeTheItems) {
    // Level 2 is open at Easy and level 3 is not, so the walk below passes through both cases.
    write_unlocks(2, 1, 1);
    enter_item_list();
    ASSERT_EQ(mmenu_which_item_has_cursor, MMENU_ITEM_NONE);
    tap(KEY_DOWN);
    EXPECT_EQ(mmenu_which_item_has_cursor, MMENU_ITEM_PLAY) << "the first key chooses Play";
    // More presses than there are items, to show that the choice stops at the top and does not
    // wrap to Exit.
    for (int i = 0; i < 5; ++i)
        tap(KEY_UP);
    EXPECT_EQ(mmenu_which_item_has_cursor, MMENU_ITEM_PLAY) << "Play is the top";
    tap(KEY_DOWN);
    EXPECT_EQ(mmenu_which_item_has_cursor, MMENU_ITEM_DIFFICULTY);
    const struct {
        int scancode;
        int difficulty;
    } steps[] = {{KEY_RIGHT, COMMON_DIFFICULTY_MEDIUM},
                 {KEY_LEFT, COMMON_DIFFICULTY_EASY},
                 {KEY_LEFT, COMMON_DIFFICULTY_HARD},
                 {KEY_D, COMMON_DIFFICULTY_EASY}};
    for (const auto &step : steps) {
        tap(step.scancode);
        EXPECT_EQ(mmenu_difficulty, step.difficulty) << "scancode " << step.scancode;
    }
    tap(KEY_S);
    EXPECT_EQ(mmenu_which_item_has_cursor, MMENU_ITEM_LEVEL);
    tap(KEY_RIGHT);
    EXPECT_EQ(gameplay_curr_level, 2);
    EXPECT_EQ(mmenu_is_level_locked, 0);
    // The keys may go on to a locked level, just as clicks may. Only Play is refused there.
    tap(KEY_RIGHT);
    EXPECT_EQ(gameplay_curr_level, 3);
    EXPECT_NE(mmenu_is_level_locked, 0);
    tap(KEY_LEFT);
    EXPECT_EQ(gameplay_curr_level, 2);
    tap(KEY_UP);
    tap(KEY_UP);
    EXPECT_EQ(mmenu_which_item_has_cursor, MMENU_ITEM_PLAY);
    tap(KEY_UP);
    EXPECT_EQ(mmenu_which_item_has_cursor, MMENU_ITEM_PLAY) << "Play is the top";
    EXPECT_EQ(common_next_state, COMMON_STATE_MAINMENU);
    tap(KEY_ENTER);
    EXPECT_EQ(common_next_state, COMMON_STATE_GAMEPLAY) << "Enter takes Play";
    EXPECT_EQ(common_next_state_param, COMMON_DIFFICULTY_EASY);
    EXPECT_EQ(gameplay_curr_level, 2);
}

TEST_F(MainMenuTest, FirstKeyStartsFromTheItemUnderTheMouse) {
    enter_item_list();
    // tap would move the mouse away from the items, and a mouse move takes the choice back from
    // the keys. This does the same with the mouse held still over the level item.
    auto tap_down_over_level = [] { // the mouse rests over the level item
        for (bool down : {true, false}) {
            key[KEY_DOWN] = down ? 1 : 0;
            INPUT_keyboard_event(down ? KEY_DOWN : KEY_DOWN | 0x80);
            INPUT_poll();
            pass(kCentreX, kLevelY, 0);
        }
    };
    pass(kCentreX, kLevelY, 0);
    tap_down_over_level();
    // The first press only takes over the item under the mouse. The presses after it move the
    // choice.
    EXPECT_EQ(mmenu_which_item_has_cursor, MMENU_ITEM_LEVEL);
    for (int i = 0; i < 5; ++i)
        tap_down_over_level();
    EXPECT_EQ(mmenu_which_item_has_cursor, MMENU_ITEM_EXIT) << "Exit is the bottom";
}

TEST_F(MainMenuTest, MouseMoveTakesTheChoiceBackFromTheKeys) {
    enter_item_list();
    // The first press chooses Play and the second moves to Difficulty.
    tap(KEY_DOWN);
    tap(KEY_DOWN);
    ASSERT_EQ(mmenu_which_item_has_cursor, MMENU_ITEM_DIFFICULTY);
    pass(kCentreX, kExitY, 0);
    EXPECT_EQ(mmenu_which_item_has_cursor, MMENU_ITEM_EXIT);
    // A second pass with the mouse at rest: the choice must stay and not fall back to the item the
    // keys had.
    pass(kCentreX, kExitY, 0);
    EXPECT_EQ(mmenu_which_item_has_cursor, MMENU_ITEM_EXIT);
}

TEST_F(MainMenuTest, LineOfKeysShowsOnceAKeyIsUsed) {
    enter_item_list();
    // Cleared by hand, because the line of keys is drawn only when this is set and a key used
    // earlier would have set it.
    input_keys_used = 0;
    stars_off_screen();
    MEFX_reset(kAwayX, kAwayY);
    // Counts light pixels in the strip near the bottom where the line appears. The difference
    // between two frames is used, so whatever else is light there does not matter.
    auto hint_ink = [] {
        int n = 0;
        for (int y = 552; y < 570; ++y)
            for (int x = 100; x < 700; x += 2) {
                const Rgb c = pixel_at(x, y);
                n += c.r > 150 && c.g > 150 && c.b > 150;
            }
        return n;
    };
    begin_frame();
    MAINMENU_draw();
    const int without = hint_ink();
    tap(KEY_DOWN);
    EXPECT_NE(input_keys_used, 0);
    // The tap ran two more menu ticks, so the stars are moved out of the way again before the
    // second count.
    stars_off_screen();
    begin_frame();
    MAINMENU_draw();
    EXPECT_GT(hint_ink(), without + 200);
}
