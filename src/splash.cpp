// splash.cpp -- game state 0: the splash picture revealed by the opening wipe,
// held (a key or a click after the first second cuts the hold short), covered
// by the closing wipe; and the build lines on standard error.
#include "splash.h"

#include "screenwipe.h"

#include <algorithm>
#include <chrono>

// ==== public state ==========================================================

GLuint splash_gfx = 0;

// ==== module-private state ====================================================

// The build's date and time in __DATE__ __TIME__ layout, set by the build
// from SOURCE_DATE_EPOCH (cmake/buildtime.cmake) so that builds repeat.
#ifndef PINECREST_BUILD_TIME
#define PINECREST_BUILD_TIME "Jan  1 1970 00:00:00"
#endif

namespace {

const char *const kSplashPath = "./gfx/splash/splash.tga";
const float kSplashDepth = 1.0f;

// Steps of the sequence; from SPLASH_STEP_CLOSING on the counter climbs by one
// a tick. It is never reset: the splash shows once a program run.
enum { SPLASH_STEP_START = 0, SPLASH_STEP_OPENING = 1, SPLASH_STEP_CLOSING = 3 };
int num_ticks = SPLASH_STEP_START;

const int kHoldStepMs = 10; // the hold looks at the input this often
const int kMsPerTick = 1000 / COMMON_LOGIC_HZ;
int opening_ticks = 0;    // ticks of the opening wipe so far
bool skip_wanted = false; // a key or a click came after the first second

bool input_down() {
    poll_mouse(); // the keyboard is read by Allegro's input thread (INPUT_poll)
    if (mouse_b)
        return true;
    for (int k = 1; k < KEY_MAX; ++k)
        if (key[k])
            return true;
    return false;
}

// Notes a key or a click once the splash has shown for a second; keys typed
// before then are dropped.
void look_for_skip(int shown_ms) {
    if (shown_ms < SPLASH_SKIP_AFTER_MS)
        clear_keybuf();
    else if (keypressed() || input_down())
        skip_wanted = true;
}

// The whole program stands still on the picture (the ticks of the pause are
// lost, not caught up) until the hold is over or the player skips it.
void hold_picture() {
    using Clock = std::chrono::steady_clock;
    const int shown_before = opening_ticks * kMsPerTick;
    const Clock::time_point start = Clock::now();
    for (;;) {
        const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (held >= SPLASH_HOLD_MS)
            return;
        look_for_skip(shown_before + int(held));
        if (skip_wanted)
            return;
        rest(std::min(kHoldStepMs, SPLASH_HOLD_MS - int(held)));
    }
}

} // namespace

// ==== public operations =========================================================

// Drawn one texel a pixel in a window, the picture needs no smaller levels
// (their making held up the first frame); a wide full screen shrinks it.
void SPLASH_load() {
    splash_gfx = COMMON_load_texture(kSplashPath, COMMON_drawn_one_to_one() ? COMMON_FULL_SIZE_ONLY : COMMON_MIPMAPPED);
}

void SPLASH_unload() {
    glDeleteTextures(1, &splash_gfx);
    splash_gfx = 0;
}

void SPLASH_init() {
    COMMON_REPORT(0, "Public Demo #2");
    COMMON_REPORT(0, "Build number #%04d at %s", SPLASH_BUILD_NUMBER, PINECREST_BUILD_TIME);
    COMMON_REPORT(0, "Will write savegames to %s\n", common_user_home_path);
}

void SPLASH_tick() {
    SCRNWIPE_tick();
    if (num_ticks == SPLASH_STEP_START) {
        SCRNWIPE_start_wipe_in();
        num_ticks = SPLASH_STEP_OPENING;
    }
    if (num_ticks == SPLASH_STEP_OPENING) {
        look_for_skip(++opening_ticks * kMsPerTick);
        if (scrnwipe_state != SCRNWIPE_IDLE)
            return;
        hold_picture(); // the opening wipe has just ended

        SCRNWIPE_leave_screen(COMMON_STATE_MAINMENU, SCRNWIPE_NO_MUSIC);
        num_ticks = SPLASH_STEP_CLOSING;
        return;
    }
    if (num_ticks >= SPLASH_STEP_CLOSING) {
        SCRNWIPE_tick_leaving();
        ++num_ticks;
    }
}

void SPLASH_draw() {
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glDisable(GL_BLEND);
    const float x = (common_effective_display_width - SPLASH_SIZE) / 2;
    COMMON_draw_sprite(splash_gfx, x, SPLASH_TOP, kSplashDepth, SPLASH_SIZE, SPLASH_SIZE);
    SCRNWIPE_draw();
}
