// mainmenu.cpp -- game state 1: the title, then Play, difficulty, level and Exit.
#include "mainmenu.h"

#include "backgrounds.h"
#include "besttimes.h"
#include "gameplay.h"
#include "input.h"
#include "mouse_effects.h"
#include "particles.h"
#include "screenwipe.h"
#include "unlocks.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

int mmenu_internal_state = MMENU_TITLE;
int mmenu_anim_clock = 0;
int mmenu_which_item_has_cursor = MMENU_ITEM_NONE;
int mmenu_difficulty = COMMON_DIFFICULTY_EASY;
char mmenu_lvl_skip_buf[256];
int mmenu_is_level_locked = 0;
int mmenu_key_item = MMENU_ITEM_NONE;
GLuint mmenu_logotype = 0, mmenu_item_highlight = 0;
SAMPLE *mmenu_click = nullptr, *mmenu_start = nullptr;

// ==== module-private state ===================================================

namespace {

const char kLogoPath[] = "./gfx/mainmenu/logo.tga";
const char kHighlightPath[] = "./gfx/mainmenu/highlight.pcx";
const char kClickPath[] = "./snd/rotate.wav";
const char kStartPath[] = "./snd/start.wav";

const char kTitlePrompt[] = "*  Click To Start!  *";
const char kPlayText[] = "Play";
const char kExitText[] = "Exit";
const char kUnlockedFormat[] = "Play Level %d";
const char kLockedFormat[] = "Level %d Locked - Play %d First";
// The line of keys, shown once the player has used a key.
const char kKeysHint[] = "Up Down Choose - Left Right Change - Enter Takes";
const float kHintTop = 552, kHintSize = 18, kHintSpacing = -4, kHintAlpha = 0.8f;

// Layout, in logical units.
const int kItemWidth = 512; // the hit area and the highlight bar
const int kItemTop = 257;   // first row of the "Play" band
const int kItemPitch = 36;  // from one band to the next
const int kItemBand = 35;   // rows in a band; the row after it is a gap
const int kHighlightTop = 244;
const int kHighlightHeight = 48;
const int kHighlightBreath = 48; // the bar's width swings by up to this much
const int kLogoWidth = 360, kLogoHeight = 180, kLogoTop = 40;
const int kTextRow[] = {256, 292, 328, 364}; // one per item
const float kTextSize = 32, kTextSpacing = -8;
// The menu's lines stand half a glyph's overlap (-kTextSpacing / 2) right of
// the centre of their glyphs, as they always have.
const float kLineNudge = -kTextSpacing / 2;
const float kTextDepth = 3, kSpriteDepth = 4;
// The level's best time, in smaller type right of the level item.
const float kBestSize = 20, kBestSpacing = -6, kBestGap = 12, kBestDrop = 8, kBestMargin = 4;

// Difficulty item text.
struct DifficultyText {
    int code;
    const char *text;
};
const DifficultyText kDifficultyTexts[] = {
    {COMMON_DIFFICULTY_EASY, "Difficulty: Easy"},
    {COMMON_DIFFICULTY_MEDIUM, "Difficulty: Medium"},
    {COMMON_DIFFICULTY_HARD, "Difficulty: Hard"},
};

int left_clicked = 0, right_clicked = 0;  // ticks held; 1 on the tick of a press
int key_held[INPUT_ACTIONS];              // the same for the keys' actions
int last_mouse_x = -1, last_mouse_y = -1; // a move hands the choice back to the mouse
// Set once Play, Exit or Escape has been chosen on this visit: the menu is on
// its way out and takes no further choices.
bool leaving = false;

void leave_for(int next_state) {
    SCRNWIPE_leave_screen(next_state, SCRNWIPE_FADE_MUSIC);
    leaving = true;
}

// The highest level the unlock table lets the player start at the chosen
// difficulty (level 1 is always open).
int highest_open_level() {
    const int index = mmenu_difficulty - COMMON_DIFFICULTY_EASY;
    const int unlocked = index >= 0 && index < COMMON_DIFFICULTIES ? int(unlockables[index]) : int(UNLOCKED_MIN_LEVEL);
    return std::max(unlocked, int(UNLOCKED_MIN_LEVEL));
}

void update_level_text() {
    const int level = gameplay_curr_level;
    if (level > highest_open_level()) {
        std::snprintf(mmenu_lvl_skip_buf, sizeof mmenu_lvl_skip_buf, kLockedFormat, level, level - 1);
        mmenu_is_level_locked = -1;
    } else {
        std::snprintf(mmenu_lvl_skip_buf, sizeof mmenu_lvl_skip_buf, kUnlockedFormat, level);
        mmenu_is_level_locked = 0;
    }
}

// One step round the cycle Easy, Medium, Hard (step 1 or -1). A level still
// locked at the new difficulty comes down to the highest one open there, so a
// change of difficulty never leaves the menu on a level that Play refuses.
void step_difficulty(int step) {
    mmenu_difficulty += step;
    if (mmenu_difficulty > COMMON_DIFFICULTY_HARD)
        mmenu_difficulty = COMMON_DIFFICULTY_EASY;
    if (mmenu_difficulty < COMMON_DIFFICULTY_EASY)
        mmenu_difficulty = COMMON_DIFFICULTY_HARD;
    const int open = std::min(highest_open_level(), int(GAMEPLAY_LAST_LEVEL));
    gameplay_curr_level = std::min(gameplay_curr_level, open);
    update_level_text();
}

void act_on_item(int left, int right) {
    switch (mmenu_which_item_has_cursor) {
    case MMENU_ITEM_PLAY:
        if (!mmenu_is_level_locked) {
            common_next_state_param = mmenu_difficulty;
            leave_for(COMMON_STATE_GAMEPLAY);
        }
        break;
    case MMENU_ITEM_DIFFICULTY:
        step_difficulty(1); // either button goes on round the cycle
        break;
    case MMENU_ITEM_LEVEL:
        if (left)
            ++gameplay_curr_level;
        if (right)
            --gameplay_curr_level;
        gameplay_curr_level = std::clamp(gameplay_curr_level, 1, int(GAMEPLAY_LAST_LEVEL));
        update_level_text();
        break;
    case MMENU_ITEM_EXIT:
        leave_for(COMMON_STATE_QUIT);
        break;
    default:
        break; // between or beside the items: only the click sound
    }
}

bool key_pressed(INPUT_action action) { return COMMON_clicked(key_held[action]); }

// Up and Down choose an item (repeating while held, stopping at Play and
// Exit), from the one under the mouse or Play when none is chosen; Left and Right change the difficulty or the level;
// Enter or Space takes the item as a left click does.
void tick_item_keys() {
    const int moves = int(INPUT_repeats(key_held[INPUT_DOWN])) - int(INPUT_repeats(key_held[INPUT_UP]));
    if (moves) {
        if (mmenu_key_item == MMENU_ITEM_NONE)
            mmenu_key_item =
                mmenu_which_item_has_cursor != MMENU_ITEM_NONE ? mmenu_which_item_has_cursor : MMENU_ITEM_PLAY;
        else
            mmenu_key_item = std::clamp(mmenu_key_item + moves, int(MMENU_ITEM_PLAY), int(MMENU_ITEM_EXIT));
        mmenu_which_item_has_cursor = mmenu_key_item;
        COMMON_play_sample(mmenu_click);
        return;
    }
    const int change = int(INPUT_repeats(key_held[INPUT_RIGHT])) - int(INPUT_repeats(key_held[INPUT_LEFT]));
    if (change && mmenu_key_item == MMENU_ITEM_NONE && mmenu_which_item_has_cursor != MMENU_ITEM_NONE)
        mmenu_key_item = mmenu_which_item_has_cursor;
    if (change && mmenu_key_item == MMENU_ITEM_DIFFICULTY) {
        COMMON_play_sample(mmenu_click);
        step_difficulty(change);
    } else if (change && mmenu_key_item == MMENU_ITEM_LEVEL) {
        COMMON_play_sample(mmenu_click);
        act_on_item(change > 0, change < 0);
    }
    if (key_pressed(INPUT_TAKE)) {
        if (mmenu_key_item == MMENU_ITEM_NONE)
            mmenu_key_item =
                mmenu_which_item_has_cursor != MMENU_ITEM_NONE ? mmenu_which_item_has_cursor : MMENU_ITEM_PLAY;
        mmenu_which_item_has_cursor = mmenu_key_item;
        COMMON_play_sample(mmenu_click);
        act_on_item(1, 0);
    }
}

void tick_item_list(int left, int right) {
    if (leaving) {
        SCRNWIPE_tick_leaving();
        return;
    }
    if (!left && !right) {
        tick_item_keys();
        return;
    }
    COMMON_play_sample(mmenu_click);
    act_on_item(left, right);
}

// The left edge of a menu line.
float line_left(const char *text) { return COMMON_centred_text_left(text, kTextSize, kTextSpacing) + kLineNudge; }

// The item chosen by the keys shows as the hover does, until the mouse moves
// or clicks.
void follow_last_device(int left, int right) {
    if (mouse_x != last_mouse_x || mouse_y != last_mouse_y || left || right)
        mmenu_key_item = MMENU_ITEM_NONE;
    last_mouse_x = mouse_x;
    last_mouse_y = mouse_y;
    if (mmenu_key_item != MMENU_ITEM_NONE)
        mmenu_which_item_has_cursor = mmenu_key_item;
}

void draw_keys_hint() {
    glColor4f(1, 1, 1, kHintAlpha);
    const float width = COMMON_text_width(kKeysHint, kHintSize, kHintSpacing);
    COMMON_glprint(common_gamefont, (common_effective_display_width - width) / 2, kHintTop, kTextDepth, kHintSize,
                   kHintSpacing, kKeysHint);
    glColor4f(1, 1, 1, 1);
}

void draw_text(const char *text, int row) {
    COMMON_glprint(common_gamefont, line_left(text), float(row), kTextDepth, kTextSize, kTextSpacing, text);
}

void draw_highlight(float t) {
    const float w = common_effective_display_width;
    const float r = 0.7f + 0.25f * std::sin((t - 30) * 0.020790022f);
    const float g = 0.7f + 0.25f * std::sin((t + 30) * 0.017391304f);
    const float b = 0.7f + 0.25f * std::sin((t - 72) * 0.019083969f);
    glColor3f(r, g, b);
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    const float breath = float(kHighlightBreath) * std::sin(t * 0.02724795640326975f);
    const int top = kHighlightTop + kItemPitch * mmenu_which_item_has_cursor;
    COMMON_draw_sprite(mmenu_item_highlight, (w - float(kItemWidth) - breath) / 2, float(top), kSpriteDepth,
                       int(float(kItemWidth) + breath), kHighlightHeight);
}

// Right of the level item, when the level has a best time at this difficulty
// and the line fits on the screen.
void draw_best_time() {
    const int best = mmenu_is_level_locked
                         ? BESTTIME_NONE
                         : BESTTIME_get(mmenu_difficulty - COMMON_DIFFICULTY_EASY, gameplay_curr_level);
    if (best == BESTTIME_NONE)
        return;
    char text[32];
    BESTTIME_label(best, text, sizeof text);
    const float w = common_effective_display_width;
    // kBestGap after the place where one more glyph of the level line would start.
    const char *line = mmenu_lvl_skip_buf;
    const float x = line_left(line) + COMMON_text_width(line, kTextSize, kTextSpacing) + kTextSpacing + kBestGap;
    const float width = COMMON_text_width(text, kBestSize, kBestSpacing);
    if (x + width > w - kBestMargin)
        return;
    glColor4f(COMMON_GOLD_R, COMMON_GOLD_G, COMMON_GOLD_B, 1);
    COMMON_glprint(common_gamefont, x, float(kTextRow[MMENU_ITEM_LEVEL]) + kBestDrop, kTextDepth, kBestSize,
                   kBestSpacing, text);
    glColor4f(1, 1, 1, 1);
}

void draw_items(float t) {
    if (mmenu_which_item_has_cursor != MMENU_ITEM_NONE)
        draw_highlight(t);
    glColor4f(1, 1, 1, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_text(kPlayText, kTextRow[MMENU_ITEM_PLAY]);
    for (const DifficultyText &d : kDifficultyTexts)
        if (d.code == mmenu_difficulty)
            draw_text(d.text, kTextRow[MMENU_ITEM_DIFFICULTY]);
    if (mmenu_is_level_locked)
        glColor4f(1, 0, 0, 1);
    draw_text(mmenu_lvl_skip_buf, kTextRow[MMENU_ITEM_LEVEL]);
    glColor4f(1, 1, 1, 1);
    draw_best_time();
    draw_text(kExitText, kTextRow[MMENU_ITEM_EXIT]);
    if (input_keys_used)
        draw_keys_hint();
}

} // namespace

// ==== public operations ======================================================

void MAINMENU_load() {
    // The logo is always drawn kLogoWidth wide, centred: it keeps the one
    // level it is drawn from, or is drawn at its size once where it stands
    // on whole units.
    const float logo_left = (common_effective_display_width - float(kLogoWidth)) / 2;
    const COMMON_placement logo_placement = logo_left == std::floor(logo_left) ? COMMON_ON_WHOLE_UNITS : COMMON_ANYWHERE;
    mmenu_logotype = COMMON_load_sized_texture(kLogoPath, kLogoWidth, kLogoWidth, GL_REPEAT, logo_placement);
    mmenu_item_highlight = COMMON_load_texture(kHighlightPath);
    mmenu_click = COMMON_LOAD_SAMPLE(kClickPath);
    mmenu_start = COMMON_LOAD_SAMPLE(kStartPath);
}

void MAINMENU_unload() {
    glDeleteTextures(1, &mmenu_logotype);
    glDeleteTextures(1, &mmenu_item_highlight);
    mmenu_logotype = mmenu_item_highlight = 0;
    if (mmenu_click)
        destroy_sample(mmenu_click);
    if (mmenu_start)
        destroy_sample(mmenu_start);
    mmenu_click = mmenu_start = nullptr;
    BKGRND_drop_copies(); // the galaxy's copies of the menu's screen, before the next screen loads
}

void MAINMENU_init() {
    UNLOCKED_load();
    BESTTIME_load();
    // The selector offers only the levels there are.
    gameplay_curr_level = std::clamp(gameplay_curr_level, 1, int(GAMEPLAY_LAST_LEVEL));
    // The text and the lock follow the table just read, so what the menu
    // shows is what Play allows.
    update_level_text();
    BKGRND_set_next(1);
    mmenu_internal_state = MMENU_TITLE;
    leaving = false;
    // A key still held from the last screen (Escape that left a round, a key
    // that skipped the splash) is not a press here.
    INPUT_forget_held();
    for (int &held : key_held)
        held = 0;
    mmenu_key_item = MMENU_ITEM_NONE;
    last_mouse_x = last_mouse_y = -1;
    COMMON_set_bgm(COMMON_BGM_MENU);
    mmenu_anim_clock = 0;
    SCRNWIPE_start_wipe_in();
}

void MAINMENU_check_highlighted() {
    const float w = common_effective_display_width;
    mmenu_which_item_has_cursor = MMENU_ITEM_NONE;
    if (float(mouse_x) < (w - kItemWidth) / 2 || float(mouse_x) > (w + kItemWidth) / 2)
        return;
    const int offset = mouse_y - kItemTop;
    if (offset < 0 || offset % kItemPitch >= kItemBand)
        return;
    const int item = offset / kItemPitch;
    if (item <= MMENU_ITEM_EXIT)
        mmenu_which_item_has_cursor = item;
}

void MAINMENU_tick() {
    // Escape quits, unless a choice (Play or Exit) is already on its way out.
    if (INPUT_key_down(KEY_ESC) && !leaving) {
        leave_for(COMMON_STATE_QUIT);
        mmenu_internal_state = MMENU_ITEMS;
    }
    MEFX_tick(float(mouse_x), float(mouse_y));
    PARTICLE_tick();
    SCRNWIPE_tick();
    BKGRND_tick();
    MAINMENU_check_highlighted();

    if (scrnwipe_state != SCRNWIPE_IDLE)
        return;
    mmenu_anim_clock = COMMON_advance_clock(mmenu_anim_clock);
    COMMON_count_buttons_held(&left_clicked, &right_clicked);
    for (int a = 0; a < INPUT_ACTIONS; ++a)
        key_held[a] = INPUT_count_held(key_held[a], INPUT_action(a));
    const int left = COMMON_clicked(left_clicked), right = COMMON_clicked(right_clicked);
    if (left || right)
        MEFX_spawn_shockring(float(mouse_x), float(mouse_y));
    follow_last_device(left, right);

    if (mmenu_internal_state == MMENU_TITLE) {
        // A click, Enter or Space, or any other key or pad button.
        if (left || right || key_pressed(INPUT_TAKE) || INPUT_any_pressed()) {
            mmenu_internal_state = MMENU_ITEMS;
            COMMON_play_sample(mmenu_start);
        }
        return;
    }
    tick_item_list(left, right);
}

void MAINMENU_draw() {
    const float w = common_effective_display_width;
    const float t = float(mmenu_anim_clock);
    BKGRND_draw();

    glDisable(GL_BLEND);
    glColor3ub(255, 255, 255);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    COMMON_draw_sprite(mmenu_logotype, (w - kLogoWidth) / 2, kLogoTop, kSpriteDepth, kLogoWidth, kLogoHeight);

    if (mmenu_internal_state == MMENU_TITLE) {
        glColor4f(1, 1, 1, (std::sin(t * 0.016051365f) + 1) / 2);
        draw_text(kTitlePrompt, kTextRow[MMENU_ITEM_PLAY]);
    } else {
        draw_items(t);
    }

    glDisable(GL_BLEND);
    MEFX_draw();
    PARTICLE_draw();
    SCRNWIPE_draw();
}
