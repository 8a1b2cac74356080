// round_hints.cpp -- how to play, told on level 1 until the player first wins it:
// three short lines around the board, in the room above and below it.
#include "round_hints.h"

#include "common.h"
#include "input.h"
#include "unlocks.h"

#include <GL/gl.h>
#include <algorithm>

// ==== module-private state ===================================================

namespace {

const char kGoal[] = "Bring the princess next to the door - not onto it";
const char kCost[] = "A turn costs time - matches give time back";
const char *const kTurn[] = {
    "Left click: counter-clockwise, right: clockwise", // RNDHINT_MOUSE
    "Z or Q: counter-clockwise, X or E: clockwise",    // RNDHINT_KEYS
    "Pad A: counter-clockwise, pad B: clockwise",      // RNDHINT_PAD
};
const int kDevices = int(sizeof kTurn / sizeof kTurn[0]);

// Above the board (its frame starts at y = 48) two lines, centred in the room
// left of the hourglass (which stands kGlassRoom from the right edge); below
// the board (its frame ends at 560) one, right of the "Level %d" caption,
// flush with the right edge.
const float kSize = 16, kSpacing = -4, kZ = 1;
const float kGoalTop = 5, kTurnTop = 26, kCostTop = 566, kCostRightMargin = 16;
const float kGlassRoom = 168;
const float kPanelPad = 3, kPanelAlpha = 0.8f;

float width_of(const char *text) { return COMMON_text_width(text, kSize, kSpacing); }

void print_at(const char *text, float left, float top) {
    COMMON_glprint(common_gamefont, left, top, kZ, kSize, kSpacing, text);
}

} // namespace

// ==== public operations ======================================================

bool RNDHINT_wanted(int level) {
    if (level != UNLOCKED_MIN_LEVEL)
        return false;
    for (unsigned char highest : unlockables)
        if (highest > UNLOCKED_MIN_LEVEL)
            return false; // level 1 has been won at this difficulty
    return true;
}

RNDHINT_device RNDHINT_device_in_use() {
    if (!input_keys_used)
        return RNDHINT_MOUSE;
    return input_pad_used ? RNDHINT_PAD : RNDHINT_KEYS;
}

const char *RNDHINT_turn_line(RNDHINT_device device) {
    return device >= 0 && device < kDevices ? kTurn[device] : kTurn[RNDHINT_MOUSE];
}

void RNDHINT_draw(RNDHINT_device device) {
    const float w = common_effective_display_width;
    const char *turn = RNDHINT_turn_line(device);

    const float centre = (w - kGlassRoom) / 2;
    const float top_half = std::max(width_of(kGoal), width_of(turn)) / 2;
    COMMON_draw_panel(centre - top_half - kPanelPad, kGoalTop - kPanelPad, centre + top_half + kPanelPad,
                      kTurnTop + kSize + kPanelPad, kPanelAlpha);
    const float cost_left = w - kCostRightMargin - width_of(kCost);
    COMMON_draw_panel(cost_left - kPanelPad, kCostTop - kPanelPad, w - kCostRightMargin + kPanelPad,
                      kCostTop + kSize + kPanelPad, kPanelAlpha);

    glColor4f(COMMON_GOLD_R, COMMON_GOLD_G, COMMON_GOLD_B, 1);
    print_at(kGoal, centre - width_of(kGoal) / 2, kGoalTop);
    glColor4f(1, 1, 1, 1);
    print_at(turn, centre - width_of(turn) / 2, kTurnTop);
    print_at(kCost, cost_left, kCostTop);
}
