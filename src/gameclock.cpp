// gameclock.cpp -- the round clock: time left in tenths of a second, gains and
// charges, and the hourglass with its gain notes.
#include "gameclock.h"

#include "gameplay.h"
#include "puzgrid.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <cstring>

int gmclk_time_remaining;
int gmclk_time_elapsed;
int gmclk_ticks;
int GMCLK_should_count_down;
gmclk_note gmclk_announcement_pool[GMCLK_NOTES];
GLuint gmclk_hourglass_gfx, gmclk_sandtop_gfx, gmclk_sandbot_gfx;

// ==== module-private state ===================================================

namespace {

const float kTenth = 0.1f;
// The clear time stops counting here (tenths of a second: over three years).
const int kMaxTimeElapsed = 999999999;
const float kPerMaxTime = 0.0020833334f; // 1 / 480
const float kSandAtEmpty = 0.11328125f;  // 29/256: the strip left in the top bulb
const float kSandSpan = 0.88671875f;
const int kSandTextureHeight = 256;

// The hourglass box, measured from the right edge of the screen.
const float kGlassLeft = 160, kGlassRight = 32;
const float kGlassTop = 32, kGlassMiddle = 160, kGlassBottom = 288;
const int kGlassWidth = 128, kGlassHeight = 256;

const float kTimeTextLeft = 184, kTimeTextTop = 290, kTimeTextSize = 24, kTimeTextSpacing = -6;
const int kTimeAlpha = 192;
const int kTimeRed = 50, kTimePaleRed = 100; // tenths: red at 5.0 s and less, pale red to 10.0 s

const float kNoteTop = 344, kNoteRow = 28, kNoteSize = 28, kNoteSpacing = -8;
const int kNoteSpeed = 7, kNoteStop = 200; // units a tick; distance from the right edge at rest
const int kNoteFrameClearance = 12;        // units between the board's gold frame and a note at rest
const int kNoteFadeFrom = 64, kNoteFadeStep = 4;
const size_t kNoteTextMax = 9; // 8 characters and the NUL

int last_used = 0; // record the next note takes

// Quad of the sand strips: vertex x, y, z and texture u, v.
GLfloat sand_vertices[4 * 3];
GLfloat sand_uv[4 * 2];
// The part of a sand picture that shows anything (COMMON_texture_ink), and
// the texture it was measured on (0: none).
struct SandInk {
    GLuint texture;
    COMMON_uv_box part;
};
SandInk sandtop_ink, sandbot_ink;
const COMMON_uv_box kWholePicture = {0, 0, 1, 1};

void measure_ink(GLuint texture, SandInk *ink) {
    ink->texture = COMMON_texture_ink(texture, 1, 1, &ink->part) ? texture : 0;
}

// A strip shows its picture from top_v down, from top_y to the bottom of the
// glass, cut to the part of the picture that shows anything.
void draw_sand_strip(GLuint texture, const SandInk &measured, float right_edge, float top_y, float top_v) {
    const COMMON_uv_box &ink = texture != 0 && texture == measured.texture ? measured.part : kWholePicture;
    const float v0 = std::max(top_v, ink.v0), v1 = ink.v1;
    if (ink.u0 == ink.u1 || v1 <= v0)
        return;
    const float glass_left = right_edge - kGlassLeft, glass_width = kGlassLeft - kGlassRight;
    const float per_v = (kGlassBottom - top_y) / (1 - top_v); // units down for a unit of v
    const float left = glass_left + ink.u0 * glass_width, right = glass_left + ink.u1 * glass_width;
    const float top = top_y + (v0 - top_v) * per_v, bottom = top_y + (v1 - top_v) * per_v;
    const GLfloat v[] = {left, top, 0, right, top, 0, left, bottom, 0, right, bottom, 0};
    const GLfloat uv[] = {ink.u0, v0, ink.u1, v0, ink.u0, v1, ink.u1, v1};
    std::memcpy(sand_vertices, v, sizeof sand_vertices);
    std::memcpy(sand_uv, uv, sizeof sand_uv);
    COMMON_bind_texture(texture);
    glVertexPointer(3, GL_FLOAT, 0, sand_vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, sand_uv);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace

// ==== assets ===================================================================

void GMCLK_load() {
    // Drawn their own size; the sand's edges move by fractions of a unit.
    const float glass = float(kGlassWidth);
    gmclk_hourglass_gfx =
        COMMON_load_sized_texture("./gfx/timer/hourglass.tga", glass, glass, GL_REPEAT, COMMON_ON_WHOLE_UNITS);
    gmclk_sandtop_gfx = COMMON_load_sized_texture("./gfx/timer/sand-top.tga", glass, glass, GL_REPEAT, COMMON_ANYWHERE);
    gmclk_sandbot_gfx =
        COMMON_load_sized_texture("./gfx/timer/sand-bottom.tga", glass, glass, GL_REPEAT, COMMON_ANYWHERE);
    // Most of each sand picture is clear (the other bulb, the glass's sides).
    measure_ink(gmclk_sandtop_gfx, &sandtop_ink);
    measure_ink(gmclk_sandbot_gfx, &sandbot_ink);
}

void GMCLK_unload() {
    glDeleteTextures(1, &gmclk_hourglass_gfx);
    glDeleteTextures(1, &gmclk_sandtop_gfx);
    glDeleteTextures(1, &gmclk_sandbot_gfx);
}

// ==== counting ==================================================================

void GMCLK_reset(int time) {
    gmclk_time_elapsed = 0;
    gmclk_ticks = 0;
    GMCLK_should_count_down = -1;
    gmclk_time_remaining = time;
    for (gmclk_note &note : gmclk_announcement_pool)
        note.timer = 0;
}

void GMCLK_tick() {
    if (gmclk_ticks < GMCLK_TICKS_PER_UNIT) // held there while the clock stands
        ++gmclk_ticks;
    if (gmclk_ticks >= GMCLK_TICKS_PER_UNIT && GMCLK_should_count_down) {
        if (gmclk_time_elapsed < kMaxTimeElapsed)
            ++gmclk_time_elapsed;
        gmclk_ticks = 0;
        --gmclk_time_remaining;
    }
    if (gmclk_time_remaining < 0)
        gmclk_time_remaining = 0;
    for (gmclk_note &note : gmclk_announcement_pool)
        if (note.timer > 0)
            --note.timer;
}

void GMCLK_add(int amount) {
    // No lower bound here: a charge below zero is corrected by the next tick.
    gmclk_time_remaining = std::min(gmclk_time_remaining + amount, int(GMCLK_MAX_TIME));
    if (amount > 0) {
        char text[kNoteTextMax];
        std::snprintf(text, sizeof text, "+%1.1f sec", double(float(amount) * kTenth));
        GMCLK_spawn_announcement(text);
    }
}

void GMCLK_spawn_announcement(const char *text) {
    gmclk_note &note = gmclk_announcement_pool[last_used];
    std::snprintf(note.text, kNoteTextMax, "%s", text);
    note.timer = GMCLK_NOTE_LIFE;
    last_used = (last_used + 1) % GMCLK_NOTES;
}

int GMCLK_get_time_remaining() { return gmclk_time_remaining; }

int GMCLK_get_total_time_elapsed() { return gmclk_time_elapsed; }

void GMCLK_save(gmclk_snapshot *s) {
    s->time_remaining = gmclk_time_remaining;
    s->time_elapsed = gmclk_time_elapsed;
    s->ticks = gmclk_ticks;
    s->should_count_down = GMCLK_should_count_down;
    std::memcpy(s->notes, gmclk_announcement_pool, sizeof s->notes);
    s->next_note = last_used;
}

void GMCLK_restore(const gmclk_snapshot *s) {
    gmclk_time_remaining = s->time_remaining;
    gmclk_time_elapsed = s->time_elapsed;
    gmclk_ticks = s->ticks;
    GMCLK_should_count_down = s->should_count_down;
    std::memcpy(gmclk_announcement_pool, s->notes, sizeof gmclk_announcement_pool);
    last_used = s->next_note;
}

// ==== drawing ===================================================================

void GMCLK_draw() {
    const float w = common_effective_display_width;

    glColor3ub(255, 255, 255);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);

    // The sand surfaces sit 128 x s above and below the middle of the glass.
    const float c = std::clamp(float(gmclk_time_remaining) * kPerMaxTime, 0.0f, 1.0f);
    const float s = kSandAtEmpty + kSandSpan * c;
    const float h = float(kSandTextureHeight) * s;
    draw_sand_strip(gmclk_sandtop_gfx, sandtop_ink, w, kGlassMiddle - h / 2, 0.5f - s / 2);
    draw_sand_strip(gmclk_sandbot_gfx, sandbot_ink, w, kGlassMiddle + h / 2, 0.5f + s / 2);

    COMMON_draw_sprite(gmclk_hourglass_gfx, w - kGlassLeft, kGlassTop, 0, kGlassWidth, kGlassHeight);

    char text[14];
    std::snprintf(text, sizeof text, "%02.1f sec.", double(float(gmclk_time_remaining) * kTenth));
    if (gmclk_time_remaining <= kTimeRed)
        glColor4ub(255, 64, 64, kTimeAlpha);
    else if (gmclk_time_remaining <= kTimePaleRed)
        glColor4ub(255, 160, 160, kTimeAlpha);
    else
        glColor4ub(255, 255, 255, kTimeAlpha);
    COMMON_glprint(common_gamefont, w - kTimeTextLeft, kTimeTextTop, -1, kTimeTextSize, kTimeTextSpacing, text);

    // At rest the notes stand 200 units from the right edge, but never over the
    // gold frame of the board in play: where the screen is narrow (800 wide)
    // they stop just right of it.
    const float rest = float(GAMEPLAY_board_rest_x() + int(PUZGRID_FRAME_SIZE) + kNoteFrameClearance);
    for (int i = 0; i < GMCLK_NOTES; ++i) {
        const gmclk_note &note = gmclk_announcement_pool[i];
        if (note.timer <= 0)
            continue;
        const int t = note.timer;
        glColor4ub(255, 255, 255, GLubyte(t >= kNoteFadeFrom ? 255 : kNoteFadeStep * t));
        // The note slides in from the right edge, but never past it: it starts
        // where its whole text is on the screen.
        const float slid = w - float(std::min(kNoteSpeed * (GMCLK_NOTE_LIFE - t), kNoteStop));
        const float x = std::max(std::min(slid, w - COMMON_text_width(note.text, kNoteSize, kNoteSpacing)), rest);
        COMMON_glprint(common_gamefont, x, kNoteTop + kNoteRow * float(i), -1, kNoteSize, kNoteSpacing, note.text);
    }
}
