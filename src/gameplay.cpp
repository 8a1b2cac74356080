// gameplay.cpp -- game state 2: rounds one after another, from the level load and
// slide-in through play to the round end, the next level or the way back.
#include "gameplay.h"

#include "announcements.h"
#include "backgrounds.h"
#include "besttimes.h"
#include "common.h"
#include "gameclock.h"
#include "input.h"
#include "mouse_effects.h"
#include "particles.h"
#include "puzgrid.h"
#include "round_end_anim.h"
#include "round_hints.h"
#include "round_rules.h"
#include "round_start_anim.h"
#include "screenwipe.h"
#include "unlocks.h"

#include <GL/gl.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>

int gameplay_phase = GAMEPLAY_PHASE_IDLE;
int gameplay_puzzle_slide_val = 0;
int gameplay_curr_level = 1;
int gameplay_prev_outcome = 0;
int gameplay_next_bgm = 0;
int gameplay_rounds_till_bgm_switch = 0;
int gameplay_left_clicked = 0, gameplay_right_clicked = 0;
int gameplay_finale_clock = 0;
int gameplay_paused = 0;
int gameplay_key_held[INPUT_ACTIONS];
int gameplay_reticle_by_keys = 0;

// ==== module-private state ===================================================

namespace {

const int kRoundTracks = 6;     // round music is tracks 1 .. 6
const int kRoundsPerTrack = 3;  // round-end left clicks between track changes
const int kSlideStep = 8;       // units a tick
const int kSlideOutEnd = -511;  // the board is off screen below this
const float kRestingSlide = 80; // x of the resting frame, times the aspect ratio
const int kReticleStart = 128;  // where the reticle is put before a round
const int kReticleReach = 16;   // the reticle takes the grid corner nearest the mouse

const float kCaptionX = 32, kCaptionY = 564, kCaptionZ = 1, kCaptionSize = 18, kCaptionSpacing = -4;

// The finale after the last level: a title, two lines and a pulsing prompt,
// over a backing panel, with bursts of hearts and sparks.
const char kFinaleTitle[] = "Congratulations!";
const char kFinaleLine[] = "All Ten Levels Cleared";
const char *const kFinaleDifficulty[] = {"On Easy", "On Medium", "On Hard"};
const char kFinalePrompt[] = "Click To Return To The Menu";
const float kFinaleTitleTop = 200, kFinaleTitleSize = 48, kFinaleTitleSpacing = -12;
const float kFinaleLineTop = 280, kFinaleLineRow = 40, kFinaleTextSize = 32, kFinaleTextSpacing = -8;
const float kFinalePromptTop = 400, kFinalePromptSize = 28, kFinalePromptSpacing = -8;
const float kFinalePanelTop = 176, kFinalePanelBottom = 448, kFinalePanelWidth = 640;
const float kFinaleZ = 3, kFinalePanelAlpha = 0.6f, kFinalePulse = 0.05f, kFinalePromptLeast = 0.35f;
const int kFinaleClickDelay = 60; // ticks before a click is taken: a held button is not one
const int kFinaleBurstEvery = 40; // ticks between bursts
const int kFinaleBurstParticles = 40, kFinaleParticleLife = 160, kFinaleBurstY = 120;
const int kFinaleSpeeds = 21, kFinaleSpeedShift = 10;

// The pause overlay: the frozen round dimmed, "Paused" and how to go on.
const char kPausedText[] = "Paused";
const char kResumeText[] = "Press P Or Click To Resume";
const float kPausedTop = 252, kPausedSize = 64, kPausedSpacing = -16;
const float kResumeTop = 330, kResumeSize = 28, kResumeSpacing = -8;
const float kPauseDim = 0.55f, kPauseZ = 4;
// Over the board a paused round shows no gems at all: an opaque band of night
// sky, the frame's width and the screen's height (the princess and the exit
// sign reach above the frame), so the clock's stop gives no time to study it.
const float kPauseCoverRed = 0.04f, kPauseCoverGreen = 0.03f, kPauseCoverBlue = 0.1f;

bool pause_key_was_down = false;
// Where the mouse was on the last tick of play: a move hands the reticle back to it.
int last_mouse_x = -1, last_mouse_y = -1;
std::atomic<int> focus_lost{0}; // set by Allegro's thread, taken by the tick
// A round was won and the level has not moved on yet: it does with the next
// level load, or as the player leaves, so the menu then offers the next level.
bool level_advance_owed = false;
// The visit's first round opens with the whole countdown; a round that follows
// (continue or retry) with its short form.
bool first_round_of_visit = true;

// A round track picked at random. A pick equal to the track already playing
// would leave the music silent after its fade (asking for the current track
// does nothing), so such a pick is replaced by one of the other five.
int gameplay_pick_next_bgm() {
    const int r = std::rand();
    const int t = COMMON_get_bgm();
    int next = (t + r % kRoundTracks + 1) % kRoundTracks + 1; // r + t could overflow
    if (next == t)
        next = (t + std::rand() % (kRoundTracks - 1)) % kRoundTracks + 1;
    return next;
}

void gameplay_get_mouse_state_debounced() {
    COMMON_count_buttons_held(&gameplay_left_clicked, &gameplay_right_clicked);
    for (int a = 0; a < INPUT_ACTIONS; ++a)
        gameplay_key_held[a] = INPUT_count_held(gameplay_key_held[a], INPUT_action(a));
}

bool gameplay_key_pressed(INPUT_action action) { return COMMON_clicked(gameplay_key_held[action]); }

// After a round, and on the finale: a left click, Enter or Space (the pad's
// first button) goes on; a right click or Backspace (its second) goes back.
bool gameplay_goes_on() { return COMMON_clicked(gameplay_left_clicked) || gameplay_key_pressed(INPUT_TAKE); }
bool gameplay_goes_back() { return COMMON_clicked(gameplay_right_clicked) || gameplay_key_pressed(INPUT_BACK); }

// The reticle follows the device last used: a mouse that moves or clicks puts
// it under the pointer; an arrow key (or the pad) moves it one cell from where
// it is, repeating while held.
void gameplay_move_reticle() {
    const bool mouse_used = mouse_x != last_mouse_x || mouse_y != last_mouse_y ||
                            COMMON_clicked(gameplay_left_clicked) || COMMON_clicked(gameplay_right_clicked);
    last_mouse_x = mouse_x;
    last_mouse_y = mouse_y;
    if (mouse_used)
        gameplay_reticle_by_keys = 0;
    const int dx =
        int(INPUT_repeats(gameplay_key_held[INPUT_RIGHT])) - int(INPUT_repeats(gameplay_key_held[INPUT_LEFT]));
    const int dy = int(INPUT_repeats(gameplay_key_held[INPUT_DOWN])) - int(INPUT_repeats(gameplay_key_held[INPUT_UP]));
    if (dx || dy) {
        // The first key after the mouse starts from the block the mouse chose.
        gameplay_reticle_by_keys = -1;
        puzgrid_reticle_x = std::clamp(puzgrid_reticle_x + dx, int(PUZGRID_RETICLE_MIN), int(PUZGRID_RETICLE_MAX));
        puzgrid_reticle_y = std::clamp(puzgrid_reticle_y + dy, int(PUZGRID_RETICLE_MIN), int(PUZGRID_RETICLE_MAX));
    }
    if (gameplay_reticle_by_keys) {
        puzgrid_cursor_is_inside = -1; // a block the keys chose always lies on the board
        puzgrid_reticle_x = std::clamp(puzgrid_reticle_x, int(PUZGRID_RETICLE_MIN), int(PUZGRID_RETICLE_MAX));
        puzgrid_reticle_y = std::clamp(puzgrid_reticle_y, int(PUZGRID_RETICLE_MIN), int(PUZGRID_RETICLE_MAX));
    } else {
        puzgrid_move_reticle(mouse_x + kReticleReach, mouse_y + kReticleReach);
    }
}

void gameplay_take_owed_advance() {
    if (level_advance_owed) {
        ++gameplay_curr_level;
        level_advance_owed = false;
    }
}

void gameplay_leave() {
    gameplay_take_owed_advance();
    SCRNWIPE_leave_screen(COMMON_STATE_MAINMENU, SCRNWIPE_FADE_MUSIC);
    gameplay_phase = GAMEPLAY_PHASE_LEAVING;
}

// The countdown's picture keeps clear of the princess (her picture reaches
// above her cell), so the player sees where she starts while it shows.
void gameplay_place_countdown() {
    const int i = puzgrid_princess_cell();
    if (i < 0)
        return;
    const int top = GAMEPLAY_BOARD_TOP + PUZGRID_FRAME_INSET + PUZGRID_CELL_SIZE * (i / PUZGRID_W);
    RNDSTRT_keep_clear_of(float(top - PUZGRID_PRINCESS_RISE), float(top + PUZGRID_CELL_SIZE));
}

void gameplay_handle_slide_in() {
    const int rest = GAMEPLAY_board_rest_x();
    if (gameplay_puzzle_slide_val >= rest) {
        gameplay_puzzle_slide_val = rest;
        gameplay_phase = GAMEPLAY_PHASE_PLAYING;
        return;
    }
    if (gameplay_puzzle_slide_val == GAMEPLAY_BOARD_OFFSCREEN) {
        if (scrnwipe_direction == SCRNWIPE_OUT) {
            glClear(GL_COLOR_BUFFER_BIT);
            SCRNWIPE_start_wipe_in();
        }
        if (first_round_of_visit)
            RNDSTRT_reset();
        else
            RNDSTRT_reset_short();
        first_round_of_visit = false;
        gameplay_place_countdown();
        puzgrid_move_reticle(kReticleStart, kReticleStart);
    }
    gameplay_puzzle_slide_val += kSlideStep;
}

// A win is saved the moment it happens: the difficulty's entry goes up to the
// next level (never down, and never past "all ten levels won").
void gameplay_record_win() {
    const int index = puzgrid_get_difficulty_level();
    const int next = gameplay_curr_level + 1;
    const int unlocked = next < UNLOCKED_MAX_LEVEL ? next : UNLOCKED_MAX_LEVEL;
    if (index >= 0 && index < COMMON_DIFFICULTIES && unlocked > unlockables[index])
        unlockables[index] = (unsigned char)unlocked;
    UNLOCKED_save();
    level_advance_owed = true;
}

void gameplay_check_round_over(int outcome) {
    if (outcome == RNDRULE_WON) {
        gameplay_prev_outcome = 1;
        gameplay_record_win();
        gameplay_phase = GAMEPLAY_PHASE_WON;
        RNDEND_start(RNDEND_WIN);
        GMCLK_should_count_down = 0; // the clock keeps the time left
        const int difficulty = puzgrid_get_difficulty_level();
        const int standing = BESTTIME_get(difficulty, gameplay_curr_level);
        const bool best = BESTTIME_record(difficulty, gameplay_curr_level, GMCLK_get_total_time_elapsed());
        RNDEND_new_best = best ? -1 : 0;
        RNDEND_standing_best = best ? BESTTIME_NONE : standing; // shown when the round did not beat it
    } else if (outcome == RNDRULE_LOST) {
        gameplay_prev_outcome = -1;
        gameplay_phase = GAMEPLAY_PHASE_LOST;
        RNDEND_start(RNDEND_LOSS);
    }
}

void gameplay_handle_playing() {
    if (!RNDSTRT_done)
        return; // the countdown holds the clock and the input
    gameplay_get_mouse_state_debounced();
    if (COMMON_clicked(gameplay_left_clicked) || COMMON_clicked(gameplay_right_clicked))
        MEFX_spawn_shockring(float(mouse_x), float(mouse_y));
    gameplay_move_reticle();

    // Both buttons down on one tick: one turn, clockwise, charged once. The
    // turn keys (and the pad's face buttons) turn as the buttons do. The play
    // tick ignores a turn while the board moves.
    int turn = RNDRULE_TURN_NONE;
    if (COMMON_clicked(gameplay_left_clicked))
        turn = gameplay_right_clicked ? RNDRULE_TURN_CLOCKWISE : RNDRULE_TURN_COUNTER_CLOCKWISE;
    else if (COMMON_clicked(gameplay_right_clicked))
        turn = RNDRULE_TURN_CLOCKWISE;
    else if (gameplay_key_pressed(INPUT_TURN_CW))
        turn = RNDRULE_TURN_CLOCKWISE;
    else if (gameplay_key_pressed(INPUT_TURN_CCW))
        turn = RNDRULE_TURN_COUNTER_CLOCKWISE;
    gameplay_check_round_over(RNDRULE_play_tick(turn));
}

void gameplay_handle_won() {
    RNDEND_tick();
    GMCLK_tick();
    gameplay_get_mouse_state_debounced();
    if (gameplay_goes_on() && RNDEND_done) {
        if (COMMON_clicked(gameplay_left_clicked))
            MEFX_spawn_shockring(float(mouse_x), float(mouse_y));
        gameplay_phase = GAMEPLAY_PHASE_SLIDE_OUT;
        RNDEND_reset();
        if (--gameplay_rounds_till_bgm_switch == 0) {
            gameplay_rounds_till_bgm_switch = kRoundsPerTrack;
            gameplay_next_bgm = gameplay_pick_next_bgm();
            COMMON_fade_bgm();
        }
    } else if (gameplay_goes_back() && RNDEND_done) {
        gameplay_leave(); // the win, if any, was saved when it happened
    }
}

void gameplay_handle_slide_out() {
    if (gameplay_puzzle_slide_val >= kSlideOutEnd) {
        gameplay_puzzle_slide_val -= kSlideStep;
        return;
    }
    if (common_bgm_fade_done || COMMON_get_bgm() == gameplay_next_bgm) {
        gameplay_phase = GAMEPLAY_PHASE_NEXT_LEVEL;
        gameplay_puzzle_slide_val = GAMEPLAY_BOARD_OFFSCREEN;
    }
}

void gameplay_finale_burst() {
    const float w = common_effective_display_width;
    const float x = w / 4 + float(std::rand() % int(w / 2));
    for (int i = 0; i < kFinaleBurstParticles; ++i) {
        const float xv = float(std::rand() % kFinaleSpeeds - kFinaleSpeedShift) * 0.3f;
        const float yv = float(std::rand() % kFinaleSpeeds - kFinaleSpeedShift) * 0.3f;
        const int kind = i % 2 ? PARTICLE_HEART : PARTICLE_SPARK;
        PARTICLE_spawn(x, float(kFinaleBurstY), xv, yv, kind, kFinaleParticleLife, std::rand() % PARTICLE_IMAGES);
    }
}

void gameplay_start_finale() {
    gameplay_phase = GAMEPLAY_PHASE_FINALE;
    gameplay_finale_clock = 0;
    COMMON_play_sample(rndend_win_chime);
}

// The finale waits for a click, then leaves for the menu. The win has been
// credited: the menu offers the last level again, not one past it.
void gameplay_handle_finale() {
    gameplay_get_mouse_state_debounced();
    if (gameplay_finale_clock % kFinaleBurstEvery == 0)
        gameplay_finale_burst();
    ++gameplay_finale_clock;
    if (gameplay_finale_clock > kFinaleClickDelay && (gameplay_goes_on() || gameplay_goes_back())) {
        if (COMMON_clicked(gameplay_left_clicked) || COMMON_clicked(gameplay_right_clicked))
            MEFX_spawn_shockring(float(mouse_x), float(mouse_y));
        gameplay_curr_level = GAMEPLAY_LAST_LEVEL;
        gameplay_prev_outcome = 0;
        gameplay_leave();
    }
}

void gameplay_print_centred(const char *text, float y, float size, float spacing, float z = kFinaleZ) {
    const float width = (size + spacing) * float(std::strlen(text) - 1) + size;
    COMMON_glprint(common_gamefont, (common_effective_display_width - width) / 2, y, z, size, spacing, text);
}

void gameplay_draw_finale() {
    const float w = common_effective_display_width;
    const float left = (w - kFinalePanelWidth) / 2, right = left + kFinalePanelWidth;
    COMMON_draw_panel(left, kFinalePanelTop, right, kFinalePanelBottom, kFinalePanelAlpha);

    glColor4f(COMMON_GOLD_R, COMMON_GOLD_G, COMMON_GOLD_B, 1);
    gameplay_print_centred(kFinaleTitle, kFinaleTitleTop, kFinaleTitleSize, kFinaleTitleSpacing);
    glColor4f(1, 1, 1, 1);
    gameplay_print_centred(kFinaleLine, kFinaleLineTop, kFinaleTextSize, kFinaleTextSpacing);
    const int index = puzgrid_get_difficulty_level();
    if (index >= 0 && index < COMMON_DIFFICULTIES)
        gameplay_print_centred(kFinaleDifficulty[index], kFinaleLineTop + kFinaleLineRow, kFinaleTextSize,
                               kFinaleTextSpacing);
    if (gameplay_finale_clock > kFinaleClickDelay) {
        glColor4f(1, 1, 1,
                  kFinalePromptLeast +
                      (1 - kFinalePromptLeast) * (std::sin(float(gameplay_finale_clock) * kFinalePulse) + 1) / 2);
        gameplay_print_centred(kFinalePrompt, kFinalePromptTop, kFinalePromptSize, kFinalePromptSpacing);
    }
}

void gameplay_handle_next_level() {
    gameplay_take_owed_advance();
    if (gameplay_curr_level <= GAMEPLAY_LAST_LEVEL) {
        char path[32];
        std::snprintf(path, sizeof path, "./lvl/%02d.pcx", gameplay_curr_level);
        puzgrid_load_map(path);
        puzgrid_randomize_puzzle();
        RNDRULE_reset(); // nothing owed from the round before: the new board stands still
        GMCLK_reset(GMCLK_ROUND_START);
        gameplay_phase = GAMEPLAY_PHASE_SLIDE_IN;
    } else {
        gameplay_start_finale(); // the last level has been won
    }
}

// Pauses and resumes a round in play. Returns true while the round stands
// still: the pausing tick, the paused ticks and the resuming tick change
// nothing else. The click that resumes is counted here, so it does not turn
// the board on the next tick as well.
bool gameplay_handle_pause() {
    // P or the pad's Start; a tap between two ticks counts too.
    const bool pause_down = INPUT_action_down(INPUT_PAUSE) != 0;
    const bool pause_key = pause_down && !pause_key_was_down;
    pause_key_was_down = pause_down;
    const bool unfocused = focus_lost.exchange(0) != 0;
    if (!gameplay_paused) {
        if (gameplay_phase != GAMEPLAY_PHASE_PLAYING || !(pause_key || unfocused))
            return false;
        gameplay_paused = -1;
        gameplay_get_mouse_state_debounced();
        return true;
    }
    gameplay_get_mouse_state_debounced();
    if (pause_key || COMMON_clicked(gameplay_left_clicked) || COMMON_clicked(gameplay_right_clicked))
        gameplay_paused = 0; // (the pad's turn buttons do not resume: Start does)
    return true;
}

void gameplay_draw_pause() {
    const float w = common_effective_display_width;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, kPauseDim);
    glRectf(0, 0, w, float(COMMON_DISPLAY_H));
    const float board_left = float(gameplay_puzzle_slide_val);
    glColor4f(kPauseCoverRed, kPauseCoverGreen, kPauseCoverBlue, 1);
    glRectf(board_left, 0, board_left + float(PUZGRID_FRAME_SIZE), float(COMMON_DISPLAY_H));
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    gameplay_print_centred(kPausedText, kPausedTop, kPausedSize, kPausedSpacing, kPauseZ);
    gameplay_print_centred(kResumeText, kResumeTop, kResumeSize, kResumeSpacing, kPauseZ);
}

} // namespace

int GAMEPLAY_board_rest_x() { return int(kRestingSlide * common_aspect_ratio); }

void GAMEPLAY_focus_lost() { focus_lost = 1; }
END_OF_FUNCTION(GAMEPLAY_focus_lost)

// ==== state operations ==========================================================

void GAMEPLAY_load() {
    // Losing the input focus pauses a round. Where the display cannot tell
    // (no window system switch support), P still pauses.
    LOCK_FUNCTION(GAMEPLAY_focus_lost);
    set_display_switch_callback(SWITCH_OUT, GAMEPLAY_focus_lost);
    GMCLK_load();
    RNDSTRT_load_assets();
    RNDEND_load_assets();
    puzgrid_load_assets();
    ANCMT_load();
}

void GAMEPLAY_unload() {
    remove_display_switch_callback(GAMEPLAY_focus_lost);
    puzgrid_unload_assets();
    GMCLK_unload();
    RNDSTRT_unload_assets();
    RNDEND_unload_assets();
    ANCMT_unload();
    BKGRND_drop_copies(); // the galaxy's copies of the strips beside the board
}

void GAMEPLAY_init() {
    gameplay_next_bgm = gameplay_pick_next_bgm();
    COMMON_set_bgm(gameplay_next_bgm);

    gameplay_rounds_till_bgm_switch = kRoundsPerTrack;
    level_advance_owed = false; // a win left unplayed moved the level on as the player left
    first_round_of_visit = true;
    gameplay_phase = GAMEPLAY_PHASE_NEXT_LEVEL;
    gameplay_puzzle_slide_val = GAMEPLAY_BOARD_OFFSCREEN;

    glClear(GL_COLOR_BUFFER_BIT);
    SCRNWIPE_start_wipe_in();
    RNDSTRT_reset();
    puzgrid_move_reticle(kReticleStart, kReticleStart);

    puzgrid_set_difficulty_level(common_next_state_param);
    RNDRULE_wire_board();
    BESTTIME_load();
    gameplay_paused = 0;
    focus_lost = 0;
    // Keys still held from the menu (Enter on Play) are not presses here.
    INPUT_forget_held();
    for (int &held : gameplay_key_held)
        held = 0;
    gameplay_reticle_by_keys = 0;
    last_mouse_x = last_mouse_y = -1;
}

void GAMEPLAY_tick() {
    if (INPUT_key_down(KEY_ESC)) { // held, or tapped since the last tick
        gameplay_paused = 0;
        gameplay_leave();
    }
    if (gameplay_handle_pause())
        return;

    MEFX_tick(float(mouse_x), float(mouse_y));
    puzgrid_animate();
    PARTICLE_tick();
    SCRNWIPE_tick();
    ANCMT_tick();
    BKGRND_tick();

    // A new track starts once the fade a round end asked for is over; not while
    // leaving, where the fading music is on its way out for the menu.
    if (common_bgm_fade_done && gameplay_phase != GAMEPLAY_PHASE_LEAVING)
        COMMON_set_bgm(gameplay_next_bgm);

    if (scrnwipe_state == SCRNWIPE_IDLE)
        RNDSTRT_tick();

    switch (gameplay_phase) {
    case GAMEPLAY_PHASE_SLIDE_IN:
        gameplay_handle_slide_in();
        break;
    case GAMEPLAY_PHASE_PLAYING:
        gameplay_handle_playing();
        break;
    case GAMEPLAY_PHASE_LOST:
    case GAMEPLAY_PHASE_WON:
        gameplay_handle_won();
        break;
    case GAMEPLAY_PHASE_SLIDE_OUT:
        gameplay_handle_slide_out();
        break;
    case GAMEPLAY_PHASE_NEXT_LEVEL:
        gameplay_handle_next_level();
        break;
    case GAMEPLAY_PHASE_LEAVING:
        SCRNWIPE_tick_leaving();
        break;
    case GAMEPLAY_PHASE_FINALE:
        gameplay_handle_finale();
        break;
    default:
        break;
    }
}

void GAMEPLAY_draw() {
    puzgrid_hold_idle = gameplay_paused; // a paused round stands still, the princess too
    mefx_hold_trail = gameplay_paused;
    BKGRND_draw_around(puzgrid_hidden_box(gameplay_puzzle_slide_val, GAMEPLAY_BOARD_TOP));
    puzgrid_draw(gameplay_puzzle_slide_val, GAMEPLAY_BOARD_TOP);
    puzgrid_draw_reticle();
    if (gameplay_phase == GAMEPLAY_PHASE_PLAYING) {
        char caption[32];
        std::snprintf(caption, sizeof caption, "Level %d", gameplay_curr_level);
        glColor4f(1, 1, 1, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        COMMON_glprint(common_gamefont, kCaptionX, kCaptionY, kCaptionZ, kCaptionSize, kCaptionSpacing, caption);
        if (RNDHINT_wanted(gameplay_curr_level)) // how to play, until level 1 is first won
            RNDHINT_draw(RNDHINT_device_in_use());
    }
    if (gameplay_phase == GAMEPLAY_PHASE_FINALE)
        gameplay_draw_finale();
    PARTICLE_draw();
    ANCMT_draw();
    if (gameplay_phase != GAMEPLAY_PHASE_FINALE)
        GMCLK_draw();
    MEFX_draw();
    RNDSTRT_paint();
    RNDEND_paint();
    if (gameplay_paused)
        gameplay_draw_pause();
    SCRNWIPE_draw();
}
