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
// Combo and bonus pictures that would show at once stack upwards instead of
// covering each other. An overlap of no more than the last quarter second of
// the older one (under a fifth of its brightness) is let be, and a picture
// whose place would start above kHighestTop takes its usual place.
const int kFaintTicks = 15;
const int kHighestTop = 120;
const int kStackGap = 2; // units between stacked pictures

const int kTimeLostW = 128, kTimeLostH = 64;
const int kComboW = 180, kComboH = 90;
const float kDepth = -1;
const float kTimeLostFade = 0.033333335f; // 1 / 30
const float kComboFade = 0.013333334f;    // 1 / 75
const float kPanelAlpha = 0.75f;          // the backing panel's opacity at full brightness

// Spark bursts of combo and bonus pictures.
const int kComboSparksBase = 16, kComboSparksPerLink = 8, kSpecialSparks = 12;
const int kSparkSpeeds = 32;
const float kSparkSpeedStep = 0.25f, kSparkSpeedShift = 3.5f;
const int kSparkLife = 224;

int time_lost_index = 0;
int combo_index = 0;
int special_index = 0;

// The sparks start along the picture's width at the top where it appeared.
void spawn_sparks(const ancmt_record &from, int top, int count) {
    for (int i = 0; i < count; ++i) {
        const int image = std::rand() % PARTICLE_IMAGES;
        const float yv = float(std::rand() % kSparkSpeeds) * kSparkSpeedStep - kSparkSpeedShift;
        const float xv = float(std::rand() % kSparkSpeeds) * kSparkSpeedStep - kSparkSpeedShift;
        const float x = float(from.x + std::rand() % kComboW);
        PARTICLE_spawn(x, float(top), xv, yv, PARTICLE_SPARK, kSparkLife, image);
    }
}

// When a combo or bonus picture shows, counted in ticks from now: from
// `shows` (a bonus stays hidden at first) to `ends`. Once shown it rises a
// unit a tick (a bonus picture after standing for its first two frames), so
// its top plus its age since now is a constant, its `line`; two pictures
// shown at the same time cover each other when their lines lie less than a
// picture's height apart (they share the same column).
struct Showing {
    int shows, ends, line;
};

// The unit a bonus picture's line lies below its top while it has yet to
// rise: it stands on the tick after its first frame.
int standing(const ancmt_record &r, bool bonus) { return bonus && r.timer >= kSpecialVisible ? 1 : 0; }

Showing showing(const ancmt_record &r, bool bonus) {
    const int hidden = bonus ? std::max(0, r.timer - kSpecialVisible) : 0;
    return {hidden, r.timer, r.y + hidden + standing(r, bonus)};
}

bool covers(const Showing &a, const Showing &b) {
    const int together = std::min(a.ends, b.ends) - std::max(a.shows, b.shows);
    return together > kFaintTicks && std::abs(a.line - b.line) < kComboH + kStackGap;
}

// Pictures yet to be placed by lay_out: in no one's way meanwhile.
const ancmt_record *unplaced_now = nullptr;
bool unplaced_special[ANCMT_SPECIAL_RECORDS];

// A placed, live picture that one showing as `fresh` would cover; its line, or -1.
int covered_line(const Showing &fresh) {
    for (const ancmt_record &r : ancmt_combo_pool)
        if (&r != unplaced_now && r.timer > 0 && covers(fresh, showing(r, false)))
            return showing(r, false).line;
    for (int i = 0; i < ANCMT_SPECIAL_RECORDS; ++i) {
        const ancmt_record &r = ancmt_special_pool[i];
        if (&r != unplaced_now && !unplaced_special[i] && r.timer > 0 && covers(fresh, showing(r, true)))
            return showing(r, true).line;
    }
    return -1;
}

// The top at which picture r, just started or still hidden, covers no placed
// picture: its usual place, or just above the pictures it would cover.
int clear_top(const ancmt_record &r, bool bonus) {
    const Showing usual = showing({r.x, kComboTop, r.timer, r.value}, bonus);
    const int below_top = usual.line - kComboTop; // what the line adds to the top
    Showing fresh = usual;
    for (;;) {
        const int line = covered_line(fresh);
        if (line < 0)
            return fresh.line - below_top;
        fresh.line = line - kComboH - kStackGap; // always higher than before: the search ends
        if (fresh.line - below_top < kHighestTop)
            return kComboTop;
    }
}

// Places the pictures that have not shown yet: `now`, a picture just started
// that shows at once (a combo picture), if any, and every bonus picture still
// hidden, in the order they will show, each at its usual place or above the
// ones it would cover. Hidden pictures can move unseen, so the first to show
// keeps the usual place and the later ones stack above it, whatever order
// they were started in.
void lay_out(ancmt_record *now, bool now_is_bonus) {
    unplaced_now = now;
    for (int i = 0; i < ANCMT_SPECIAL_RECORDS; ++i)
        unplaced_special[i] = ancmt_special_pool[i].timer > kSpecialVisible;
    if (now)
        now->y = clear_top(*now, now_is_bonus);
    unplaced_now = nullptr;
    for (;;) {
        int next = -1; // the unplaced bonus that shows first
        for (int i = 0; i < ANCMT_SPECIAL_RECORDS; ++i)
            if (unplaced_special[i] && (next < 0 || ancmt_special_pool[i].timer < ancmt_special_pool[next].timer))
                next = i;
        if (next < 0)
            break;
        ancmt_record &r = ancmt_special_pool[next];
        r.y = clear_top(r, true);
        unplaced_special[next] = false;
    }
}

int combo_left_edge() {
    const int shift = int(float(kComboAspectShift) * common_aspect_ratio);
    return int(common_effective_display_width - float(kComboRight) - float(shift) - float(std::rand() % kScatter));
}

// Ticks a bonus picture lives, the first ones hidden: they show one after
// another when one match check starts several.
int special_life(int kind) {
    switch (kind) {
    case ANCMT_TWO_COLOURS:
        return kTwoColoursLife;
    case ANCMT_TWO_DIRECTIONS:
        return kTwoDirectionsLife;
    case ANCMT_SQUARE:
    case ANCMT_FOUR_OR_MORE:
        return kSquareOrFourLife;
    default:
        return kComboLife;
    }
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
// Panel and picture cover the same square, so one pass draws both: the
// pictures are opaque, and the alpha given with their colour darkens what
// lies below (GL_ONE_MINUS_SRC_ALPHA) as the panel would before the colour is
// added. Every pixel comes out as from a panel drawn first.
void draw_additive(GLuint texture, const ancmt_record &r, float grey, int w, int h, GLenum factor) {
    glBlendFunc(factor, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(grey, grey, grey, kPanelAlpha * grey);
    COMMON_draw_sprite(texture, float(r.x), float(r.y), kDepth, w, h);
}

// The pictures are always drawn at one size on whole units: each keeps only
// the level it is drawn from (in the window, the combo pictures' half size and
// the time-lost pictures' full size, one texel a pixel).
GLuint load_combo_picture(const char *path) {
    return COMMON_load_sized_texture(path, kComboW, kComboW, GL_REPEAT, COMMON_ON_WHOLE_UNITS);
}

GLuint load_time_lost_picture(const char *path) {
    return COMMON_load_sized_texture(path, kTimeLostW, kTimeLostW, GL_REPEAT, COMMON_ON_WHOLE_UNITS);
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
        ancmt_combo_gfx[n - kMinCombo] = load_combo_picture(path);
    }
    ancmt_2cols_gfx = load_combo_picture("./gfx/announcement/2colours.pcx");
    ancmt_2dirs_gfx = load_combo_picture("./gfx/announcement/2directions.pcx");
    ancmt_square_gfx = load_combo_picture("./gfx/announcement/square.pcx");
    ancmt_4ormore_gfx = load_combo_picture("./gfx/announcement/fourormore.pcx");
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
    ancmt_minus_time_gfx = load_time_lost_picture(kMinusOnePath);
    if (!exists(kMinusFourPath))
        COMMON_REPORT(-1, "missing image: %s", kMinusFourPath);
    ancmt_minus_four_gfx = load_time_lost_picture(kMinusFourPath);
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
    r.timer = kComboLife;
    lay_out(&r, false);
    spawn_sparks(r, r.y, kComboSparksPerLink * r.value + kComboSparksBase);
    combo_index = (combo_index + 1) % ANCMT_COMBO_RECORDS;
}

void ANCMT_spawn_special(int kind) {
    ancmt_record &r = ancmt_special_pool[special_index];
    r.x = combo_left_edge();
    r.value = kind;
    r.y = kComboTop;
    r.timer = special_life(kind);
    lay_out(r.timer > kSpecialVisible ? nullptr : &r, true);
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
    for (const ancmt_record &r : ancmt_time_lost_pool) {
        if (r.timer <= 0)
            continue;
        const GLuint picture = r.value ? ancmt_minus_four_gfx : ancmt_minus_time_gfx;
        draw_additive(picture, r, float(r.timer) * kTimeLostFade, kTimeLostW, kTimeLostH, GL_ONE);
    }
}

void ANCMT_draw_combo() {
    glEnable(GL_BLEND);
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
            spawn_sparks(r, r.y, kSpecialSparks);
        const GLuint picture = special_picture(r.value);
        if (picture)
            draw_additive(picture, r, float(r.timer) * kComboFade, kComboW, kComboH, GL_SRC_COLOR);
    }
}
