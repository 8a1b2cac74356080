// round_start_anim.cpp -- the countdown that opens every round: three ready
// stages, go, their chimes and the heart burst.
#include "round_start_anim.h"

#include "particles.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdlib>

int rndstrt_tick_count;
int rndstrt_curr_anim_pos;
int RNDSTRT_done;
GLuint rndstrt_ready, rndstrt_go;
SAMPLE *rndstrt_ready_chime, *rndstrt_go_chime;
float rndstrt_banner_shift = 0;
int rndstrt_banner_rises = 0;

// ==== module-private state ===================================================

namespace {

const int kBurstPosition = 30; // half a second into go

const int kHearts = 32;
const int kBurstSpread = 384, kBurstY = 300;
const float kBurstSpeedStep = 0.4f;
const int kHeartLife = 191, kHeartLifeSpread = 64;

// The picture is 384 x 192, centred, and falls from above with an offset of
// 300 / position until the position reaches 36.
const float kHalfW = 192, kTop = 204, kBottom = 396;
const float kFall = 300;
const int kFallEnd = 36;
const int kFadeFrom = 47;
const float kFadeTicks = 22;

const float kCaptionTop = 364, kCaptionSize = 36, kCaptionSpacing = -8;

// The picture at rest, and the room it keeps from the band it is kept clear of.
const float kRestTop = kTop - kFall / float(kFallEnd), kRestBottom = kBottom - kFall / float(kFallEnd);
const float kClearance = 6;

struct Caption {
    const char *text;
    float left_of_centre;
};
const Caption kCaptions[] = {{"Three...", 96}, {"Two...", 72}, {"One...", 72}};

} // namespace

// ==== assets and reset =========================================================

void RNDSTRT_load_assets() {
    // Both are drawn kHalfW * 2 wide, sliding by fractions of a unit.
    rndstrt_ready =
        COMMON_load_sized_texture("./gfx/round/ready.tga", 2 * kHalfW, 2 * kHalfW, GL_REPEAT, COMMON_ANYWHERE);
    rndstrt_go = COMMON_load_sized_texture("./gfx/round/go.tga", 2 * kHalfW, 2 * kHalfW, GL_REPEAT, COMMON_ANYWHERE);
    rndstrt_ready_chime = COMMON_LOAD_SAMPLE("./snd/ready.wav");
    rndstrt_go_chime = COMMON_LOAD_SAMPLE("./snd/go.wav");
    RNDSTRT_reset();
}

void RNDSTRT_unload_assets() {
    glDeleteTextures(1, &rndstrt_ready);
    glDeleteTextures(1, &rndstrt_go);
    destroy_sample(rndstrt_ready_chime);
    destroy_sample(rndstrt_go_chime);
    rndstrt_ready_chime = rndstrt_go_chime = nullptr;
}

void RNDSTRT_reset() {
    rndstrt_tick_count = 0;
    rndstrt_curr_anim_pos = 0;
    RNDSTRT_done = 0;
    rndstrt_banner_shift = 0;
    rndstrt_banner_rises = 0;
}

void RNDSTRT_reset_short() {
    RNDSTRT_reset();
    rndstrt_tick_count = RNDSTRT_SHORT_START;
}

void RNDSTRT_keep_clear_of(float top, float bottom) {
    rndstrt_banner_shift = 0;
    rndstrt_banner_rises = 0;
    const float lower_by = bottom + kClearance - kRestTop;   // to just below the band
    const float raise_by = kRestBottom - (top - kClearance); // to just above it
    if (lower_by <= 0) {
        rndstrt_banner_rises = -1; // the band lies above: come up from below
        return;
    }
    if (raise_by <= 0)
        return; // the band lies below: fall from above, as always
    const bool room_below = kRestBottom + lower_by <= float(COMMON_DISPLAY_H);
    const bool room_above = kRestTop - raise_by >= 0;
    if (room_above && (!room_below || raise_by <= lower_by)) {
        rndstrt_banner_shift = -raise_by;
    } else if (room_below) {
        rndstrt_banner_shift = lower_by;
        rndstrt_banner_rises = -1;
    }
}

// ==== the countdown =============================================================

int RNDSTRT_tick() {
    if (RNDSTRT_done)
        return 0;
    if (rndstrt_tick_count < RNDSTRT_GO_START && rndstrt_tick_count % RNDSTRT_STAGE_TICKS == 0)
        COMMON_play_sample(rndstrt_ready_chime);
    else if (rndstrt_tick_count == RNDSTRT_GO_START)
        COMMON_play_sample(rndstrt_go_chime);

    ++rndstrt_tick_count;
    ++rndstrt_curr_anim_pos;
    if (rndstrt_tick_count > RNDSTRT_END) {
        RNDSTRT_done = -1;
        return 0;
    }
    if (rndstrt_tick_count > RNDSTRT_GO_START && rndstrt_curr_anim_pos == kBurstPosition) {
        const float w = common_effective_display_width;
        for (int i = 0; i < kHearts; ++i) {
            const float x = w / 2 - kHalfW + float(std::rand() % kBurstSpread);
            const float xv = float(PARTICLE_random_speed_step()) * kBurstSpeedStep;
            const float yv = float(PARTICLE_random_speed_step()) * kBurstSpeedStep;
            const int life = kHeartLife + std::rand() % kHeartLifeSpread;
            const int image = std::rand() % PARTICLE_IMAGES;
            PARTICLE_spawn(x, float(kBurstY) + rndstrt_banner_shift, xv, yv, PARTICLE_HEART, life, image);
        }
    }
    if (rndstrt_tick_count % RNDSTRT_STAGE_TICKS == 0)
        rndstrt_curr_anim_pos = 0;
    return 0;
}

void RNDSTRT_paint() {
    if (RNDSTRT_done || rndstrt_curr_anim_pos == 0)
        return;
    const float w = common_effective_display_width;
    const int p = rndstrt_curr_anim_pos;
    const GLuint picture = rndstrt_tick_count < RNDSTRT_GO_START ? rndstrt_ready : rndstrt_go;
    // It falls into place from above, or rises into place from below when
    // the princess stands above it, so it never passes over her.
    const float fall = kFall / float(std::min(p, kFallEnd));
    const float off =
        rndstrt_banner_rises ? 2 * kFall / float(kFallEnd) - fall - rndstrt_banner_shift : fall - rndstrt_banner_shift;

    const float alpha = p < kFadeFrom ? 1.0f : 1.0f - float(p - kFadeFrom) / kFadeTicks;
    COMMON_draw_blended_picture(picture, w / 2 - kHalfW, kTop - off, w / 2 + kHalfW, kBottom - off, alpha);

    if (rndstrt_tick_count < RNDSTRT_GO_START) {
        const Caption &caption = kCaptions[rndstrt_tick_count / RNDSTRT_STAGE_TICKS];
        COMMON_glprint(common_gamefont, w / 2 - caption.left_of_centre, kCaptionTop - off, 0, kCaptionSize,
                       kCaptionSpacing, caption.text);
    }
}
