// screenwipe.cpp -- the horizontal wipe that covers or uncovers the screen
// between screens: a mask image sliding from the right edge to the left,
// with a black cover behind it.
#include "screenwipe.h"

// ==== public state ==========================================================

int scrnwipe_state = SCRNWIPE_IDLE;
int scrnwipe_direction = SCRNWIPE_NONE;
int scrnwipe_hpos = 0;
GLuint scrnwipe_in_gfx = 0, scrnwipe_out_gfx = 0;

// ==== module-private state ====================================================

namespace {

const char *const kWipeInPath = "./gfx/transition/wipe_in.pcx";
const char *const kWipeOutPath = "./gfx/transition/wipe_out.pcx";
const float kWipeDepth = -1.0f;

void start_wipe(int direction) {
    if (scrnwipe_state != SCRNWIPE_IDLE)
        return;
    scrnwipe_state = SCRNWIPE_RUNNING;
    scrnwipe_direction = direction;
    scrnwipe_hpos = int(common_effective_display_width);
}

// An opaque black rectangle over everything drawn so far.
void draw_black_cover(float x, float width) {
    const float h = float(COMMON_DISPLAY_H);
    const GLfloat vertices[] = {x, 0, kWipeDepth, x + width, 0, kWipeDepth, x + width, h, kWipeDepth, x, h, kWipeDepth};
    const GLfloat unused_uv[8] = {};
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    glColor3f(0, 0, 0);
    COMMON_draw_quad(vertices, unused_uv);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

} // namespace

// ==== public operations =========================================================

void SCRNWIPE_load() {
    const struct {
        const char *path;
        GLuint *texture;
    } masks[] = {{kWipeInPath, &scrnwipe_in_gfx}, {kWipeOutPath, &scrnwipe_out_gfx}};
    for (const auto &mask : masks) {
        if (!exists(mask.path))
            COMMON_REPORT(-1, "missing asset: %s", mask.path);
        // Stretched over the whole screen, a mask is only ever magnified:
        // its smaller levels would never be sampled.
        *mask.texture = COMMON_load_clamped_texture(mask.path, GL_CLAMP_TO_EDGE, COMMON_FULL_SIZE_ONLY);
    }
}

void SCRNWIPE_unload() {
    glDeleteTextures(1, &scrnwipe_in_gfx);
    glDeleteTextures(1, &scrnwipe_out_gfx);
    scrnwipe_in_gfx = scrnwipe_out_gfx = 0;
}

void SCRNWIPE_start_wipe_in() { start_wipe(SCRNWIPE_IN); }

void SCRNWIPE_start_wipe_out() { start_wipe(SCRNWIPE_OUT); }

void SCRNWIPE_tick() {
    if (scrnwipe_state == SCRNWIPE_IDLE)
        return;
    scrnwipe_hpos -= SCRNWIPE_SPEED;
    if (float(scrnwipe_hpos) <= -common_effective_display_width)
        scrnwipe_state = SCRNWIPE_IDLE;
}

void SCRNWIPE_draw() {
    const float W = common_effective_display_width;
    const float pos = float(scrnwipe_hpos);
    // Masks multiply the screen by one minus their colour: white covers.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    if (scrnwipe_direction == SCRNWIPE_IN) {
        glColor3f(1, 1, 1);
        COMMON_draw_sprite(scrnwipe_in_gfx, pos, 0, kWipeDepth, int(W), COMMON_DISPLAY_H);
        if (scrnwipe_hpos > 0)
            draw_black_cover(0, pos);
    } else if (scrnwipe_direction == SCRNWIPE_OUT) {
        glColor3f(1, 1, 1);
        COMMON_draw_sprite(scrnwipe_out_gfx, pos, 0, kWipeDepth, int(W), COMMON_DISPLAY_H);
        if (scrnwipe_hpos < 0)
            draw_black_cover(W - 1 + pos, float(int(W + SCRNWIPE_SPEED)));
    }
}

void SCRNWIPE_leave_screen(int next_state, int music) {
    common_next_state = next_state;
    if (music == SCRNWIPE_FADE_MUSIC)
        COMMON_fade_bgm();
    SCRNWIPE_start_wipe_out();
}

void SCRNWIPE_tick_leaving() {
    if (scrnwipe_state != SCRNWIPE_IDLE)
        return;
    if (scrnwipe_direction != SCRNWIPE_OUT)
        SCRNWIPE_start_wipe_out();
    else if (!common_should_fade_bgm || common_bgm_fade_done)
        common_curr_state_done = -1;
}
