// round_end_anim.cpp -- the win and loss banners that close a round, the clear
// time, the prompts, and the click that ends the display.
#include "round_end_anim.h"

#include "besttimes.h"
#include "gameclock.h"
#include "input.h"
#include "particles.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

int rndend_state;
int rndend_type;
int rndend_tick_count;
int RNDEND_done;
int fade_anim_timer;
int RNDEND_new_best;
int RNDEND_standing_best = BESTTIME_NONE;
GLuint rndend_win_gfx, rndend_loss_gfx;
SAMPLE *rndend_win_chime, *rndend_loss_chime;

// ==== module-private state ===================================================

namespace {

const int kArrival = 40; // ticks of the slide-in
const int kAtRest = 41;

const int kWinWidth = 512, kLossWidth = 256;
const float kSlideStep = 0.025f; // 1/40 of the travel a tick
const float kBannerTop = 236, kBannerBottom = 364;

const float kBurstY = 300;
const int kSparkLife = 223, kSparkLifeSpread = 32;
const int kHeartLife = 191, kHeartLifeSpread = 64;
const int kBrightSpark = 5; // the white spark image
const int kWinArrivalRounds = 200, kLossArrivalSparks = 100, kClickSparks = 80;
const int kWinSpread = 512, kLossSpread = 256;
// Units a tick per speed step (PARTICLE_random_speed_step) of each burst.
const double kWinHeartSpeed = 0.4;                // x and y
const double kWinSparkSpeed = 0.5714285714285714; // x and y: 4/7
const double kLossSparkSpeedX = 0.5128205128205129, kLossSparkSpeedY = 0.4444444444444444;
const double kClickSparkSpeedX = 0.4, kClickSparkSpeedY = 0.36363636363636365;
// The banner starts just off the left edge: its centre is this share of its
// width plus the screen's left of the middle, and travels that in kArrival ticks.
const float kTravelShare = 0.5f;
const int kAnyImage = -1, kDimSpark = 0; // burst_particle's image: a random one, the dim spark

const float kTextZ = 3, kTextSize = 28, kTextSpacing = -8;
// The round's end lines stand half a glyph's overlap (-kTextSpacing / 2) right
// of the centre of their glyphs, as they always have.
const float kLineNudge = -kTextSpacing / 2;
const float kClearTimeTop = 392, kLeftPromptTop = 427, kRightPromptTop = 455;
const float kPulse = 0.024271844f; // 1 / 41.2
const float kTenth = 0.1f;

const char *const kContinue = "Left Click To Continue";
const char *const kRetry = "Left Click To Retry";
const char *const kToMenu = "Right Click To Return To The Menu";
const char *const kNewBest = "New best!";
// The hourglass and its time stand right of this distance from the right edge:
// a banner that would cover them stops short of it.
const float kClockClearance = 184;
// The backing panel that keeps the lines under the banner readable over any
// board, sparkles and announcements.
const float kPanelPad = 6, kPanelAlpha = 0.7f;

// Whether each banner's picture (win, loss) is drawn one texel a pixel.
enum Banner { BANNER_WIN, BANNER_LOSS, BANNERS };
bool banner_one_to_one[BANNERS];

bool one_texel_a_pixel(GLuint picture, int drawn_width) {
    GLint width = 0, height = 0;
    COMMON_bind_full_level(picture, &width, &height);
    return COMMON_drawn_one_to_one() && width == drawn_width;
}

// A banner drawn one texel a pixel is filtered nearest where its left edge
// stands on a whole pixel (at rest, and at some steps of the slide): the
// pixels linear filtering shows, for less work; linear between pixels.
void filter_banner(GLuint picture, bool one_to_one, float left) {
    if (!one_to_one)
        return;
    const GLint wanted = left == std::floor(left) ? GL_NEAREST : GL_LINEAR;
    COMMON_bind_texture(picture);
    GLint now = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &now);
    if (now != wanted)
        COMMON_set_nearest_filter(picture, wanted == GL_NEAREST);
}

// After a win the row under the clear time tells the best: "New best!", or
// the standing best the round did not beat; the prompts move down a row for it.
const float kBestTop = 424, kBestRowDrop = 30;
// The prompts pulse between this opacity and opaque: never too faint to read.
const float kPromptLeast = 0.55f;

float random_speed(double factor) { return float(double(PARTICLE_random_speed_step()) * factor); }

// One particle with the draws in the order x, x velocity, y velocity, life, image.
void burst_particle(int kind, int spread, double xv_factor, double yv_factor, int life, int life_spread, int image) {
    const float x = common_effective_display_width / 2 - float(spread / 2) + float(std::rand() % spread);
    const float xv = random_speed(xv_factor);
    const float yv = random_speed(yv_factor);
    const int l = life + std::rand() % life_spread;
    const int img = image != kAnyImage ? image : std::rand() % PARTICLE_IMAGES;
    PARTICLE_spawn(x, kBurstY, xv, yv, kind, l, img);
}

void arrival_burst() {
    if (rndend_type == RNDEND_WIN) {
        for (int i = 0; i < kWinArrivalRounds; ++i) {
            burst_particle(PARTICLE_HEART, kWinSpread, kWinHeartSpeed, kWinHeartSpeed, kHeartLife, kHeartLifeSpread,
                           kAnyImage);
            burst_particle(PARTICLE_SPARK, kWinSpread, kWinSparkSpeed, kWinSparkSpeed, kSparkLife, kSparkLifeSpread,
                           kBrightSpark);
        }
    } else {
        for (int i = 0; i < kLossArrivalSparks; ++i)
            burst_particle(PARTICLE_SPARK, kLossSpread, kLossSparkSpeedX, kLossSparkSpeedY, kSparkLife,
                           kSparkLifeSpread, kDimSpark);
    }
}

void click_burst() {
    const int spread = rndend_type == RNDEND_WIN ? kWinSpread : kLossSpread;
    for (int i = 0; i < kClickSparks; ++i)
        burst_particle(PARTICLE_SPARK, spread, kClickSparkSpeedX, kClickSparkSpeedY, kSparkLife, kSparkLifeSpread,
                       kBrightSpark);
}

float centred_left(const char *text) { return COMMON_centred_text_left(text, kTextSize, kTextSpacing) + kLineNudge; }

void print_centred(const char *text, float y) {
    COMMON_glprint(common_gamefont, centred_left(text), y, kTextZ, kTextSize, kTextSpacing, text);
}

// One line under the banner: its text, its top and its colour.
struct EndLine {
    const char *text;
    float top;
    float r, g, b, a;
};
const int kMostEndLines = 4; // clear time, best, two prompts

// One dark panel behind all the lines (centred, as wide as the widest), so
// they read as one block and no two panels overlap.
void panel_behind_lines(const EndLine *lines, int n) {
    float widest = 0;
    for (int i = 0; i < n; ++i)
        widest = std::max(widest, COMMON_text_width(lines[i].text, kTextSize, kTextSpacing));
    const float left = (common_effective_display_width - widest) / 2 + kLineNudge;
    COMMON_draw_panel(left - kPanelPad, lines[0].top - kPanelPad, left + widest + kPanelPad,
                      lines[n - 1].top + kTextSize + kPanelPad, kPanelAlpha);
}

// The best row's text after a win, or null when there is nothing to tell.
const char *best_row_text(char *buffer, size_t size) {
    if (RNDEND_new_best)
        return kNewBest;
    if (RNDEND_standing_best == BESTTIME_NONE)
        return nullptr;
    BESTTIME_label(RNDEND_standing_best, buffer, size);
    return buffer;
}

// The lines under the arrived banner: after a win the clear time and the best
// row, then the two prompts, pulsing, on one dark panel.
void paint_end_lines(bool win) {
    EndLine lines[kMostEndLines];
    int n = 0;
    char clear[64], best[32];
    float drop = 0;
    if (win) {
        std::snprintf(clear, sizeof clear, "Clear Time: %03.1f sec.",
                      double(float(GMCLK_get_total_time_elapsed()) * kTenth));
        lines[n++] = {clear, kClearTimeTop, 1, 1, 1, 1};
        if (const char *row = best_row_text(best, sizeof best)) {
            lines[n++] = {row, kBestTop, COMMON_GOLD_R, COMMON_GOLD_G, COMMON_GOLD_B, 1};
            drop = kBestRowDrop;
        }
    }
    const float pulse = (std::sin(float(fade_anim_timer) * kPulse) + 1) / 2;
    const float alpha = kPromptLeast + (1 - kPromptLeast) * pulse;
    lines[n++] = {win ? kContinue : kRetry, kLeftPromptTop + drop, 1, 1, 1, alpha};
    lines[n++] = {kToMenu, kRightPromptTop + drop, 1, 1, 1, alpha};

    panel_behind_lines(lines, n);
    for (int i = 0; i < n; ++i) {
        glColor4f(lines[i].r, lines[i].g, lines[i].b, lines[i].a);
        print_centred(lines[i].text, lines[i].top);
    }
    fade_anim_timer = COMMON_advance_clock(fade_anim_timer);
}

} // namespace

// ==== assets and state ===========================================================

void RNDEND_load_assets() {
    // The banners slide by fractions of a unit.
    rndend_win_gfx = COMMON_load_sized_texture("./gfx/round/win.tga", kWinWidth, kWinWidth, GL_REPEAT, COMMON_ANYWHERE);
    rndend_loss_gfx =
        COMMON_load_sized_texture("./gfx/round/loss.tga", kLossWidth, kLossWidth, GL_REPEAT, COMMON_ANYWHERE);
    banner_one_to_one[BANNER_WIN] = one_texel_a_pixel(rndend_win_gfx, kWinWidth);
    banner_one_to_one[BANNER_LOSS] = one_texel_a_pixel(rndend_loss_gfx, kLossWidth);
    rndend_win_chime = COMMON_LOAD_SAMPLE("./snd/win.wav");
    rndend_loss_chime = COMMON_LOAD_SAMPLE("./snd/loss.wav");
    RNDEND_reset();
}

void RNDEND_unload_assets() {
    glDeleteTextures(1, &rndend_win_gfx);
    glDeleteTextures(1, &rndend_loss_gfx);
    destroy_sample(rndend_win_chime);
    destroy_sample(rndend_loss_chime);
    rndend_win_chime = rndend_loss_chime = nullptr;
}

void RNDEND_start(int type) {
    rndend_state = RNDEND_STATE_SLIDING;
    rndend_type = type;
}

void RNDEND_reset() {
    rndend_tick_count = 0;
    rndend_state = RNDEND_STATE_IDLE;
    RNDEND_done = 0;
    fade_anim_timer = 0;
    RNDEND_new_best = 0;
    RNDEND_standing_best = BESTTIME_NONE;
}

// ==== the display ================================================================

void RNDEND_tick() {
    static int left_clicked = 0, right_clicked = 0; // held-tick counters
    static int take_held = 0, back_held = 0;        // the same for Enter or Space, and Backspace
    if (rndend_state == RNDEND_STATE_IDLE)
        return;
    COMMON_count_buttons_held(&left_clicked, &right_clicked);
    take_held = INPUT_count_held(take_held, INPUT_TAKE);
    back_held = INPUT_count_held(back_held, INPUT_BACK);

    if (rndend_tick_count < kArrival) {
        ++rndend_tick_count;
        return;
    }
    if (rndend_tick_count == kArrival) {
        rndend_state = RNDEND_STATE_ARRIVED;
        arrival_burst();
        COMMON_play_sample(rndend_type == RNDEND_WIN ? rndend_win_chime : rndend_loss_chime);
        rndend_tick_count = kAtRest;
        return;
    }
    // Only a new press counts: a button held through the arrival must be let go first.
    if (COMMON_clicked(left_clicked) || COMMON_clicked(right_clicked) || COMMON_clicked(take_held) ||
        COMMON_clicked(back_held)) {
        RNDEND_done = -1;
        click_burst();
    }
}

void RNDEND_paint() {
    if (rndend_state == RNDEND_STATE_IDLE || RNDEND_done)
        return;
    const float w = common_effective_display_width;
    const int t = rndend_tick_count;
    const bool win = rndend_type == RNDEND_WIN;
    const float s = float(win ? kWinWidth : kLossWidth);

    const float slid = w / 2 - float(kArrival - t) * kSlideStep * kTravelShare * (s + w);
    const float centre = std::min(slid, w - kClockClearance - s / 2);
    const GLuint picture = win ? rndend_win_gfx : rndend_loss_gfx;
    filter_banner(picture, banner_one_to_one[win ? BANNER_WIN : BANNER_LOSS], centre - s / 2);
    COMMON_draw_blended_picture(picture, centre - s / 2, kBannerTop, centre + s / 2, kBannerBottom, 1);

    if (t < kArrival)
        return;
    paint_end_lines(win);
}
