// announcements.cpp -- pictures that rise and fade over the play area: time lost,
// combos and bonus matches.
#include "announcements.h"

#include "particles.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

ancmt_record ancmt_time_lost_pool[ANCMT_TIME_LOST_RECORDS];
ancmt_record ancmt_combo_pool[ANCMT_COMBO_RECORDS];
ancmt_record ancmt_special_pool[ANCMT_SPECIAL_RECORDS];
GLuint ancmt_minus_time_gfx, ancmt_minus_four_gfx;
GLuint ancmt_combo_gfx[4];
GLuint ancmt_2cols_gfx, ancmt_2dirs_gfx, ancmt_square_gfx, ancmt_4ormore_gfx;

// ==== module-private state ===================================================

namespace {

const char *const kMinusOnePath = "./gfx/announcement/minus_one.pcx";
const char *const kMinusFourPath = "./gfx/announcement/minus_four.pcx";

const int kMinCombo = 2, kMaxCombo = 5; // combo pictures exist for 2 .. 5

// Where pictures start: time-lost pictures low and to the right, combo and
// bonus pictures over the right-hand part of the board.
const int kTimeLostRight = 144, kTimeLostTop = 512, kTimeLostLife = 30;
const int kComboRight = 180, kComboTop = 480, kComboLife = 75;
const int kScatter = 40; // random spread of x
const int kComboAspectShift = 64;
// A bonus picture stays hidden while its timer is above this, and rises only
// once visible.
const int kSpecialVisible = 75;
const int kTwoColoursLife = 90, kTwoDirectionsLife = 105, kSquareOrFourLife = 120;

const int kTimeLostW = 128, kTimeLostH = 64;
const int kComboW = 180, kComboH = 90;
const float kDepth = -1;
const float kTimeLostFade = 0.033333335f; // 1 / 30
const float kComboFade = 0.013333334f;    // 1 / 75
const float kPanelAlpha = 0.75f;          // the backing panel's opacity at full brightness

// Spark bursts of combo and bonus pictures.
const int kComboSparksBase = 16, kComboSparksPerLink = 8, kSpecialSparks = 12;
const float kSparkTop = 480;
const int kSparkSpeeds = 32;
const float kSparkSpeedStep = 0.25f, kSparkSpeedShift = 3.5f;
const int kSparkLife = 224;

int time_lost_index = 0;
int combo_index = 0;
int special_index = 0;

void spawn_sparks(const ancmt_record &from, int count) {
    for (int i = 0; i < count; ++i) {
        const int image = std::rand() % PARTICLE_IMAGES;
        const float yv = float(std::rand() % kSparkSpeeds) * kSparkSpeedStep - kSparkSpeedShift;
        const float xv = float(std::rand() % kSparkSpeeds) * kSparkSpeedStep - kSparkSpeedShift;
        const float x = float(from.x + std::rand() % kComboW);
        PARTICLE_spawn(x, kSparkTop, xv, yv, PARTICLE_SPARK, kSparkLife, image);
    }
}

int combo_left_edge() {
    const int shift = int(float(kComboAspectShift) * common_aspect_ratio);
    return int(common_effective_display_width - float(kComboRight) - float(shift) - float(std::rand() % kScatter));
}

GLuint special_picture(int kind) {
    switch (kind) {
    case ANCMT_TWO_COLOURS:
        return ancmt_2cols_gfx;
    case ANCMT_TWO_DIRECTIONS:
        return ancmt_2dirs_gfx;
    case ANCMT_SQUARE:
        return ancmt_square_gfx;
    case ANCMT_FOUR_OR_MORE:
        return ancmt_4ormore_gfx;
    default:
        return 0;
    }
}

// The picture is added to what lies below it, over a see-through dark panel
// that fades with it: on bright sparkles or a dark blue board it stays readable.
// Combo and bonus pictures add their colour times itself (GL_SRC_COLOR); the
// time-lost pictures add their own colour (GL_ONE), which keeps the orange
// "-0.4 sec" from turning dark red as it fades.
void draw_additive(GLuint texture, const ancmt_record &r, float grey, int w, int h, GLenum factor) {
    const float x = float(r.x), y = float(r.y);
    COMMON_draw_panel(x, y, x + float(w), y + float(h), kPanelAlpha * grey);
    glBlendFunc(factor, GL_ONE);
    glColor3f(grey, grey, grey);
    COMMON_draw_sprite(texture, x, y, kDepth, w, h);
}

} // namespace

// ==== assets ===================================================================

void ANCMT_load() {
    ANCMT_load_combo();
    ANCMT_load_time_lost();
}

void ANCMT_unload() {
    ANCMT_unload_time_lost();
    ANCMT_unload_combo();
}

void ANCMT_load_combo() {
    for (int n = kMinCombo; n <= kMaxCombo; ++n) {
        char path[64];
        std::snprintf(path, sizeof path, "./gfx/announcement/%1dcombo.pcx", n);
        ancmt_combo_gfx[n - kMinCombo] = COMMON_load_texture(path);
    }
    ancmt_2cols_gfx = COMMON_load_texture("./gfx/announcement/2colours.pcx");
    ancmt_2dirs_gfx = COMMON_load_texture("./gfx/announcement/2directions.pcx");
    ancmt_square_gfx = COMMON_load_texture("./gfx/announcement/square.pcx");
    ancmt_4ormore_gfx = COMMON_load_texture("./gfx/announcement/fourormore.pcx");
}

void ANCMT_unload_combo() {
    for (GLuint &texture : ancmt_combo_gfx)
        glDeleteTextures(1, &texture);
    glDeleteTextures(1, &ancmt_2cols_gfx);
    glDeleteTextures(1, &ancmt_2dirs_gfx);
    glDeleteTextures(1, &ancmt_square_gfx);
    glDeleteTextures(1, &ancmt_4ormore_gfx);
}

void ANCMT_load_time_lost() {
    if (!exists(kMinusOnePath))
        COMMON_REPORT(-1, "missing image: %s", kMinusOnePath);
    ancmt_minus_time_gfx = COMMON_load_texture(kMinusOnePath);
    if (!exists(kMinusFourPath))
        COMMON_REPORT(-1, "missing image: %s", kMinusFourPath);
    ancmt_minus_four_gfx = COMMON_load_texture(kMinusFourPath);
}

void ANCMT_unload_time_lost() {
    glDeleteTextures(1, &ancmt_minus_four_gfx);
    glDeleteTextures(1, &ancmt_minus_time_gfx);
}

// ==== starting pictures =========================================================

void ANCMT_spawn(int kind, int value) {
    switch (kind) {
    case ANCMT_TIME_LOST_ONE:
        ANCMT_spawn_time_lost(0);
        break;
    case ANCMT_TIME_LOST_FOUR:
        ANCMT_spawn_time_lost(-1);
        break;
    case ANCMT_COMBO:
        ANCMT_spawn_combo(value);
        break;
    case ANCMT_TWO_COLOURS:
    case ANCMT_TWO_DIRECTIONS:
    case ANCMT_SQUARE:
    case ANCMT_FOUR_OR_MORE:
        ANCMT_spawn_special(kind);
        break;
    default:
        break;
    }
}

void ANCMT_spawn_time_lost(int variant) {
    ancmt_record &r = ancmt_time_lost_pool[time_lost_index];
    r.x = int(common_effective_display_width - float(kTimeLostRight) - float(std::rand() % kScatter));
    r.y = kTimeLostTop;
    r.timer = kTimeLostLife;
    r.value = variant;
    time_lost_index = (time_lost_index + 1) % ANCMT_TIME_LOST_RECORDS;
}

void ANCMT_spawn_combo(int count) {
    if (count < kMinCombo)
        return;
    ancmt_record &r = ancmt_combo_pool[combo_index];
    r.x = combo_left_edge();
    r.value = std::min(count, kMaxCombo);
    r.y = kComboTop;
    r.timer = kComboLife;
    spawn_sparks(r, kComboSparksPerLink * r.value + kComboSparksBase);
    combo_index = (combo_index + 1) % ANCMT_COMBO_RECORDS;
}

void ANCMT_spawn_special(int kind) {
    ancmt_record &r = ancmt_special_pool[special_index];
    r.x = combo_left_edge();
    r.y = kComboTop;
    r.value = kind;
    switch (kind) {
    case ANCMT_TWO_COLOURS:
        r.timer = kTwoColoursLife;
        break;
    case ANCMT_TWO_DIRECTIONS:
        r.timer = kTwoDirectionsLife;
        break;
    case ANCMT_SQUARE:
    case ANCMT_FOUR_OR_MORE:
        r.timer = kSquareOrFourLife;
        break;
    default:
        r.timer = kComboLife;
        break;
    }
    special_index = (special_index + 1) % ANCMT_SPECIAL_RECORDS;
}

// ==== ageing ======================================================================

void ANCMT_tick() {
    for (ancmt_record &r : ancmt_time_lost_pool) {
        if (r.timer > 0) {
            --r.y;
            --r.timer;
        }
    }
    ANCMT_tick_combo();
}

void ANCMT_tick_combo() {
    for (ancmt_record &r : ancmt_combo_pool) {
        if (r.timer > 0) {
            --r.y;
            --r.timer;
        }
    }
    for (ancmt_record &r : ancmt_special_pool) {
        if (r.timer > 0) {
            if (r.timer < kSpecialVisible)
                --r.y;
            --r.timer;
        }
    }
}

// ==== drawing ======================================================================

void ANCMT_draw() {
    ANCMT_draw_time_lost();
    ANCMT_draw_combo();
}

void ANCMT_draw_time_lost() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    for (const ancmt_record &r : ancmt_time_lost_pool) {
        if (r.timer <= 0)
            continue;
        const GLuint picture = r.value ? ancmt_minus_four_gfx : ancmt_minus_time_gfx;
        draw_additive(picture, r, float(r.timer) * kTimeLostFade, kTimeLostW, kTimeLostH, GL_ONE);
    }
}

void ANCMT_draw_combo() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    for (const ancmt_record &r : ancmt_combo_pool) {
        if (r.timer <= 0)
            continue;
        draw_additive(ancmt_combo_gfx[r.value - kMinCombo], r, float(r.timer) * kComboFade, kComboW, kComboH,
                      GL_SRC_COLOR);
    }
    for (const ancmt_record &r : ancmt_special_pool) {
        if (r.timer <= 0 || r.timer > kSpecialVisible)
            continue;
        // The burst belongs to the picture's first visible frame.
        if (r.timer == kSpecialVisible)
            spawn_sparks(r, kSpecialSparks);
        const GLuint picture = special_picture(r.value);
        if (picture)
            draw_additive(picture, r, float(r.timer) * kComboFade, kComboW, kComboH, GL_SRC_COLOR);
    }
}
