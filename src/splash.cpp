// splash.cpp -- game state 0: the splash picture revealed by the opening wipe,
// held, covered by the closing wipe; and the build lines on standard error.
#include "splash.h"

#include "screenwipe.h"

// ==== public state ==========================================================

GLuint splash_gfx = 0;

// ==== module-private state ====================================================

namespace {

const char *const kSplashPath = "./gfx/splash/splash.tga";
const float kSplashDepth = 1.0f;

// Steps of the sequence; from SPLASH_STEP_CLOSING on the counter climbs by one
// a tick. It is never reset: the splash shows once a program run.
enum { SPLASH_STEP_START = 0, SPLASH_STEP_OPENING = 1, SPLASH_STEP_CLOSING = 3 };
int num_ticks = SPLASH_STEP_START;

} // namespace

// ==== public operations =========================================================

void SPLASH_load() { splash_gfx = COMMON_load_texture(kSplashPath); }

void SPLASH_unload() {
    glDeleteTextures(1, &splash_gfx);
    splash_gfx = 0;
}

void SPLASH_init() {
    COMMON_REPORT(0, "Public Demo #2");
    COMMON_REPORT(0, "Build number #%04d at %s %s", SPLASH_BUILD_NUMBER, __DATE__, __TIME__);
    COMMON_REPORT(0, "Will write savegames to %s\n", common_user_home_path);
}

void SPLASH_tick() {
    SCRNWIPE_tick();
    if (num_ticks == SPLASH_STEP_START) {
        SCRNWIPE_start_wipe_in();
        num_ticks = SPLASH_STEP_OPENING;
    }
    if (num_ticks == SPLASH_STEP_OPENING) {
        if (scrnwipe_state != SCRNWIPE_IDLE)
            return;
        // The opening wipe has just ended: the whole program stands still on
        // the picture (the ticks of the pause are lost, not caught up).
        rest(SPLASH_HOLD_MS);
        SCRNWIPE_start_wipe_out();
        num_ticks = SPLASH_STEP_CLOSING;
        return;
    }
    if (num_ticks >= SPLASH_STEP_CLOSING) {
        if (scrnwipe_state == SCRNWIPE_IDLE && scrnwipe_direction == SCRNWIPE_OUT) {
            common_curr_state_done = -1;
            common_next_state = COMMON_STATE_MAINMENU;
        }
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
