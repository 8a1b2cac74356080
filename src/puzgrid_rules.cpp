// puzgrid_rules.cpp -- the board's rules in play, with no drawing, sound or
// platform: the board's state, the reticle and turns, matching, removal, falls
// and refills, the board's clock and its snapshot; what they cause elsewhere
// leaves as events. Level maps and the deal are in puzgrid_deal.cpp.
#include "puzgrid_rules.h"

#include "puzgrid_cells.h"

#include <cstdlib>
#include <cstring>

// ==== board state ============================================================

unsigned char puzgrid_walls[PUZGRID_CELLS];
// A cell holds a colour from 0 up to one less than puzgrid_difficulty, or one of the codes
// PUZGRID_GEM_PRINCESS and PUZGRID_GEM_EMPTY.
signed char puzgrid_gems[PUZGRID_CELLS];
// 1 marks a gem for removal: the match check sets the marks and the removal clears them. A gem
// shared by two lines is marked twice but removed once.
unsigned char puzgrid_remove[PUZGRID_CELLS];
unsigned char puzgrid_animations[PUZGRID_CELLS];
int puzgrid_difficulty = PUZGRID_FEWEST_COLOURS;
// Below zero while gems slide, counting up to 0 at rest. Turns, swaps, matching, removal and falls
// refuse to work while it is negative.
int puzgrid_animation_clock = 0;
// The reticle sits on a corner between cells: its block of four has its top-left cell at (x - 1, y
// - 1).
int puzgrid_reticle_x = 0, puzgrid_reticle_y = 0;
int puzgrid_cursor_is_inside = 0;
int puzgrid_max_monsters = 0, puzgrid_turns_between_monsters = 0;
// Set to 0 by a turn and raised by one for a match check that finds something, so chain reactions
// after one turn add up.
int puzgrid_combo_length = 0;
// This and the three values below describe the latest completed match check; a check refused
// during a slide leaves them as they were.
int puzgrid_num_colours_matched = 0;
int puzgrid_multi_directions_matched = 0;
int puzgrid_square_matched = 0;
int puzgrid_four_or_more_matched = 0;
int puzgrid_shine_anim_clock = PUZGRID_SHINE_FIRST_WAIT, puzgrid_shine_anim_colour = 1;

// ==== module-private state ===================================================

namespace {

using namespace puzgrid_cells;

const int kShineRandomWait = 100; // the shine returns after 100 + rand % 100 steps

int hold_timer = 0;      // shine countdown moves on odd counts
int more_randomness = 0; // spreads the top-row refill away from its left neighbour
puzgrid_event_handler event_handler = nullptr;

// The wrap keeps a counter between 0 and PUZGRID_COUNTER_WRAP - 1, so it cannot overflow however
// long the game runs.
inline int advance_counter(int counter) { return (counter + 1) % PUZGRID_COUNTER_WRAP; }

// With no handler set, events are dropped and the rules run on unchanged. The event is a local of
// the caller, so a handler must copy what it wants to keep after it returns.
void emit(const puzgrid_event &event) {
    if (event_handler)
        event_handler(&event);
}

void emit_gem(int kind, int x, int y, int colour) {
    puzgrid_event event{};
    event.kind = kind;
    event.x = x;
    event.y = y;
    event.colour = colour;
    emit(event);
}

} // namespace

// There is one handler at a time: a new one replaces the last, and null turns events off.
void puzgrid_set_event_handler(puzgrid_event_handler handler) { event_handler = handler; }

// ==== fresh counters and a fresh round ========================================

void puzgrid_reset_counters() {
    hold_timer = 0;
    more_randomness = 0;
    puzgrid_shine_anim_clock = PUZGRID_SHINE_FIRST_WAIT;
    puzgrid_shine_anim_colour = 1;
}

// Walls and gems stay, so this can follow the deal. The results of the last match check and the
// shine's counters stay too.
void puzgrid_reset_play() {
    std::memset(puzgrid_remove, 0, sizeof puzgrid_remove);
    std::memset(puzgrid_animations, PUZGRID_ANIM_REST, sizeof puzgrid_animations);
    puzgrid_animation_clock = 0;
    puzgrid_combo_length = 0;
    puzgrid_reset_reticle();
}

// ==== reticle and rotation ===================================================

void puzgrid_reset_reticle() {
    puzgrid_reticle_x = PUZGRID_RETICLE_HOME;
    puzgrid_reticle_y = PUZGRID_RETICLE_HOME;
}

// A point within the limits on both axes moves the reticle there. Otherwise an axis that is out of
// range goes to its nearer limit, while an axis that is in range keeps its former value and does
// not follow the point.
void puzgrid_aim_reticle(int cx, int cy) {
    puzgrid_cursor_is_inside = -1;
    const bool x_in = cx >= PUZGRID_RETICLE_MIN && cx <= PUZGRID_RETICLE_MAX;
    const bool y_in = cy >= PUZGRID_RETICLE_MIN && cy <= PUZGRID_RETICLE_MAX;
    if (x_in && y_in) {
        puzgrid_reticle_x = cx;
        puzgrid_reticle_y = cy;
        return;
    }
    puzgrid_cursor_is_inside = 0;
    if (cx < PUZGRID_RETICLE_MIN)
        puzgrid_reticle_x = PUZGRID_RETICLE_MIN;
    else if (cx > PUZGRID_RETICLE_MAX)
        puzgrid_reticle_x = PUZGRID_RETICLE_MAX;
    if (cy < PUZGRID_RETICLE_MIN)
        puzgrid_reticle_y = PUZGRID_RETICLE_MIN;
    else if (cy > PUZGRID_RETICLE_MAX)
        puzgrid_reticle_y = PUZGRID_RETICLE_MAX;
}

int puzgrid_reticle_is_live() {
    const int rx = puzgrid_reticle_x, ry = puzgrid_reticle_y;
    if (!puzgrid_cursor_is_inside || rx < PUZGRID_RETICLE_MIN || rx > PUZGRID_RETICLE_MAX || ry < PUZGRID_RETICLE_MIN ||
        ry > PUZGRID_RETICLE_MAX)
        return 0;
    // From the reticle's corner to the top-left cell of its block: a reticle at (3, 5) asks about
    // cells (2, 4) to (3, 5).
    return puzgrid_block_turns(rx - 1, ry - 1);
}

// The coordinates are not checked, so they must lie on the board.
int puzgrid_cell_blocks(int x, int y) { return cell_blocks(x, y) ? -1 : 0; }

// (x, y) is the block's top-left cell. The bounds are tested first because cell_blocks indexes the
// walls unchecked; the limit is W - 2 as the block also needs column x + 1. The start cell does
// not hinder a turn.
int puzgrid_block_turns(int x, int y) {
    if (x < 0 || y < 0 || x > PUZGRID_W - 2 || y > PUZGRID_H - 2)
        return 0;
    if (cell_blocks(x, y) || cell_blocks(x + 1, y) || cell_blocks(x, y + 1) || cell_blocks(x + 1, y + 1))
        return 0;
    return -1;
}

// Tells whether one turn can carry a gem between two adjoining cells, which needs a turnable block
// holding both. The cells are taken to be neighbours; this is not checked.
int puzgrid_turn_links(int x, int y, int nx, int ny) {
    if (nx < 0 || ny < 0 || nx >= PUZGRID_W || ny >= PUZGRID_H)
        return 0;
    // The smaller coordinates make the order of the two cells irrelevant. For (4, 4) and (3, 4),
    // mx is 3, and the blocks tried start at (3, 3) and (3, 4). A block off the board counts as
    // one that cannot turn.
    const int mx = x < nx ? x : nx, my = y < ny ? y : ny;
    if (ny == y) // side by side: the block above them or the block below
        return puzgrid_block_turns(mx, y - 1) || puzgrid_block_turns(mx, y) ? -1 : 0;
    // One above the other: the block to the left of them or the block to the right.
    return puzgrid_block_turns(x - 1, my) || puzgrid_block_turns(x, my) ? -1 : 0;
}

namespace {

// The block's corners in turning order: top-left, top-right, bottom-right,
// bottom-left. A turn moves each corner's gem to the next corner one way or
// the other; the gem then slides in from the side it came from.
struct TurnStep {
    int from;            // the corner whose gem this corner takes
    unsigned char slide; // PUZGRID_ANIM_FROM_*
};
const int kBlockCorners = 4;
// The first index is 0 for counter-clockwise and 1 for clockwise, the second is the corner.
// Clockwise, corner 0 (top-left) takes the gem of corner 3 (bottom-left), which comes from below.
const TurnStep kTurnSteps[2][kBlockCorners] = {
    // counter-clockwise: each corner takes the gem of the next corner
    {{1, PUZGRID_ANIM_FROM_RIGHT},
     {2, PUZGRID_ANIM_FROM_BELOW},
     {3, PUZGRID_ANIM_FROM_LEFT},
     {0, PUZGRID_ANIM_FROM_ABOVE}},
    // clockwise: each corner takes the gem of the corner before it
    {{3, PUZGRID_ANIM_FROM_BELOW},
     {0, PUZGRID_ANIM_FROM_LEFT},
     {1, PUZGRID_ANIM_FROM_ABOVE},
     {2, PUZGRID_ANIM_FROM_RIGHT}},
};

} // namespace

// Does nothing, and sends no event, while gems slide or when the block under the reticle cannot
// turn.
void puzgrid_rotate_reticled_gems(int clockwise) {
    if (puzgrid_animation_clock < 0 || !puzgrid_reticle_is_live())
        return;
    const int left = puzgrid_reticle_x - 1, top = puzgrid_reticle_y - 1;
    const int corners[kBlockCorners] = {cell(left, top), cell(left + 1, top), cell(left + 1, top + 1),
                                        cell(left, top + 1)};

    puzgrid_combo_length = 0;
    // The negative clock locks the board until puzgrid_animate has counted it back to 0.
    puzgrid_animation_clock = -PUZGRID_SLIDE_TICKS;

    // The four gems are copied out first: written in place, the first corner would overwrite a gem
    // that a later corner still has to take.
    signed char gems[kBlockCorners];
    bool princess = false;
    for (int i = 0; i < kBlockCorners; ++i) {
        gems[i] = puzgrid_gems[corners[i]];
        princess = princess || gems[i] == PUZGRID_GEM_PRINCESS;
    }

    for (int i = 0; i < kBlockCorners; ++i) {
        const TurnStep &step = kTurnSteps[clockwise ? 1 : 0][i];
        puzgrid_gems[corners[i]] = gems[step.from];
        puzgrid_animations[corners[i]] = step.slide;
    }
    puzgrid_event turned{};
    turned.kind = PUZGRID_EVENT_TURN;
    turned.x = left;
    turned.y = top;
    turned.princess = princess ? -1 : 0;
    // Sent last, so that a handler reading the board finds the gems already turned.
    emit(turned);
}

namespace {

// A swap's step to the neighbour and the side each gem then slides in from,
// for directions up, left, right and down in that order.
struct SwapStep {
    int dx, dy;
    unsigned char own_code, other_code;
};
// The rows are indexed by direction - PUZGRID_DIR_UP, so their order must follow the direction
// codes.
const SwapStep kSwapSteps[] = {
    {0, -1, PUZGRID_ANIM_FROM_BELOW, PUZGRID_ANIM_FROM_ABOVE},
    {-1, 0, PUZGRID_ANIM_FROM_RIGHT, PUZGRID_ANIM_FROM_LEFT},
    {1, 0, PUZGRID_ANIM_FROM_LEFT, PUZGRID_ANIM_FROM_RIGHT},
    {0, 1, PUZGRID_ANIM_FROM_ABOVE, PUZGRID_ANIM_FROM_BELOW},
};

bool on_board(int x, int y) { return x >= 0 && y >= 0 && x < PUZGRID_W && y < PUZGRID_H; }

} // namespace

// Returns -1 when the gems changed places and 0 when the swap was refused, with the board
// untouched.
int puzgrid_swap_gems(int x, int y, int direction) {
    if (puzgrid_animation_clock < 0)
        return 0;
    if (direction < PUZGRID_DIR_UP || direction > PUZGRID_DIR_DOWN)
        return 0; // no such direction: nothing was swapped
    const SwapStep &step = kSwapSteps[direction - PUZGRID_DIR_UP];
    const int nx = x + step.dx, ny = y + step.dy;
    // Both cells must be on the board before either is used as an index.
    if (!on_board(x, y) || !on_board(nx, ny))
        return 0;
    const int here = cell(x, y), there = cell(nx, ny);
    // The target must be a plain open cell: the start cell refuses as well as a wall or the exit.
    if (puzgrid_walls[there] != PUZGRID_CELL_OPEN)
        return 0;
    const signed char g = puzgrid_gems[here];
    puzgrid_gems[here] = puzgrid_gems[there];
    puzgrid_gems[there] = g;
    puzgrid_animations[here] = step.own_code;
    puzgrid_animations[there] = step.other_code;
    return -1;
}

// ==== matching, removal and collapse ==========================================

int puzgrid_check_for_matches() {
    // An empty cell is not skipped below, and three in a row would count as a line. The board must
    // therefore be full before a check, which holds once puzgrid_collapse_gems has returned 0 at
    // rest.
    if (puzgrid_animation_clock < 0)
        return 0;
    // The tally counts colour changes from line to line in reading order, and
    // it starts from colour 0, not from "no colour yet": lines of colour 0 alone
    // give a tally of 0 (no "two colours" bonus, and they never raise the run),
    // while lines of 2 and then 0 give 2. The game has always scored this way.
    int count = 0, run = 0, tally = 0, previous = 0;
    // These hold for the whole board, not for one cell: a line across and a line down count as
    // both directions even if they lie far apart.
    bool square = false, across = false, down = false;
    int both_directions = 0;

    // A line found while the tally stands at exactly one lengthens the run.
    // Lines need not touch: two separate lines of the first colour make a run
    // of 4 and count as "four or more", like one straight line of four.
    auto note_line = [&](int c, int compared_with) {
        ++count;
        if (c != compared_with)
            ++tally;
        // The first line sets the run to 3 and a further one adds 1. A straight four of colour 2
        // is found as two overlapping lines: the tally stays at 1 and the run goes 3, 4.
        if (tally == 1)
            run = run <= 2 ? 3 : run + 1;
    };

    for (int y = 0; y < PUZGRID_H; ++y) {
        for (int x = 0; x < PUZGRID_W; ++x) {
            if (cell_blocks(x, y))
                continue;
            const int c = puzgrid_gems[cell(x, y)];
            // The colour of the latest line, carried within this cell. If a line down and a line
            // across both start here, the second compares with the first and adds no colour
            // change.
            int pending = previous;
            // The princess travels with the gems but never forms a match.
            if (c != PUZGRID_GEM_PRINCESS) {
                // The bound comes first, so the cells below are read only when they exist. The
                // cell is the top of the line, which gives each line of three one place where it
                // is found.
                if (y <= PUZGRID_H - 3 && !cell_blocks(x, y + 1) && !cell_blocks(x, y + 2) &&
                    puzgrid_gems[cell(x, y + 1)] == c && puzgrid_gems[cell(x, y + 2)] == c) {
                    note_line(c, previous);
                    // Marked but left in place, since the same gems may still belong to another
                    // line or square later in the scan.
                    puzgrid_remove[cell(x, y)] = puzgrid_remove[cell(x, y + 1)] = puzgrid_remove[cell(x, y + 2)] = 1;
                    down = true;
                    pending = c;
                }
                if (x <= PUZGRID_W - 3 && !cell_blocks(x + 1, y) && !cell_blocks(x + 2, y) &&
                    puzgrid_gems[cell(x + 1, y)] == c && puzgrid_gems[cell(x + 2, y)] == c) {
                    note_line(c, pending);
                    puzgrid_remove[cell(x, y)] = puzgrid_remove[cell(x + 1, y)] = puzgrid_remove[cell(x + 2, y)] = 1;
                    across = true;
                    pending = c;
                }
                if (x <= PUZGRID_W - 2 && y <= PUZGRID_H - 2 && !cell_blocks(x + 1, y) && !cell_blocks(x, y + 1) &&
                    !cell_blocks(x + 1, y + 1) && puzgrid_gems[cell(x + 1, y)] == c &&
                    puzgrid_gems[cell(x, y + 1)] == c && puzgrid_gems[cell(x + 1, y + 1)] == c) {
                    // A square adds to the count but not to the tally or the run: a lone square
                    // returns 1 with 0 colours matched.
                    ++count;
                    puzgrid_remove[cell(x, y)] = puzgrid_remove[cell(x + 1, y)] = 1;
                    puzgrid_remove[cell(x, y + 1)] = puzgrid_remove[cell(x + 1, y + 1)] = 1;
                    square = true;
                }
            }
            if (across && down)
                both_directions = -1;
            previous = pending;
        }
    }
    // One step for the whole check, however many lines it found.
    if (count != 0)
        ++puzgrid_combo_length;
    puzgrid_num_colours_matched = tally;
    puzgrid_multi_directions_matched = both_directions;
    puzgrid_square_matched = square ? -1 : 0;
    // Lines in both directions rule this out, even with a run of 4 or more.
    puzgrid_four_or_more_matched = (run > 3 && both_directions == 0) ? 1 : 0;
    // Counts lines and squares, not gems: a straight four gives 2.
    return count;
}

// Empties the marked cells and returns the number of gems, so a straight four gives 4 here. It
// relies on the marks and the combo length left by puzgrid_check_for_matches.
int puzgrid_remove_matched_gems() {
    if (puzgrid_animation_clock < 0)
        return 0;
    int removed = 0;
    for (int y = 0; y < PUZGRID_H; ++y) {
        for (int x = 0; x < PUZGRID_W; ++x) {
            const int i = cell(x, y);
            if (puzgrid_remove[i] != 1)
                continue;
            puzgrid_remove[i] = 0;
            // Read before the cell is emptied, as the event has to carry the colour that was
            // there.
            const int c = puzgrid_gems[i];
            puzgrid_gems[i] = PUZGRID_GEM_EMPTY;
            emit_gem(PUZGRID_EVENT_GEM_REMOVED, x, y, c);
            ++removed;
        }
    }
    // Follows the events of the single gems, and is not sent when nothing was marked.
    if (removed > 0) {
        puzgrid_event done{};
        done.kind = PUZGRID_EVENT_REMOVAL_DONE;
        done.count = removed;
        done.combo = puzgrid_combo_length;
        emit(done);
    }
    return removed;
}

// Lets gems fall by one row and fills the gaps at the top. It returns -1 while a slide runs or
// when something fell, so the caller repeats it, with puzgrid_animate between, until it returns 0.
int puzgrid_collapse_gems() {
    if (puzgrid_animation_clock < 0)
        return -1;
    bool fell = false;
    // From the bottom up, so a column moves down together by one row: with a hole in row 5, row 4
    // drops into it, then row 3 into row 4, and so on. From the top down, one gem would fall the
    // whole way in a single call.
    for (int y = PUZGRID_H - 2; y >= 0; --y) {
        for (int x = 0; x < PUZGRID_W; ++x) {
            const int i = cell(x, y), below = cell(x, y + 1);
            if (blocks(puzgrid_walls[i]))
                continue;
            // An empty cell over another empty one also counts as a fall, which keeps the result
            // at -1 until a tall hole is filled. The princess falls like a gem.
            if (puzgrid_gems[below] == PUZGRID_GEM_EMPTY && !blocks(puzgrid_walls[below])) {
                puzgrid_gems[below] = puzgrid_gems[i];
                puzgrid_gems[i] = PUZGRID_GEM_EMPTY;
                puzgrid_animations[i] = PUZGRID_ANIM_FROM_ABOVE;
                fell = true;
            }
            if (puzgrid_walls[i] == PUZGRID_CELL_OPEN && puzgrid_gems[i] == PUZGRID_GEM_EMPTY)
                puzgrid_animations[i] = PUZGRID_ANIM_FROM_ABOVE;
        }
    }
    // After the falls, so the top cells they have just emptied are filled in the same call.
    for (int x = 0; x < PUZGRID_W; ++x) {
        if (puzgrid_gems[cell(x, 0)] != PUZGRID_GEM_EMPTY)
            continue;
        int c = draw_colour();
        if (x > 0 && c == puzgrid_gems[cell(x - 1, 0)]) {
            const int r = more_randomness;
            more_randomness = advance_counter(more_randomness);
            // With 4 colours, c = 2 and r = 4, this is (1 + 2 + 1) % 4 = 0. The division by 3
            // keeps the same shift for three uses of the counter before it grows.
            c = (r / 3 + c + 1) % puzgrid_difficulty;
        }
        puzgrid_gems[cell(x, 0)] = (signed char)c;
        emit_gem(PUZGRID_EVENT_DROPPED_IN, x, 0, c);
    }
    for (int y = 1; y < PUZGRID_H; ++y) {
        for (int x = 0; x < PUZGRID_W; ++x) {
            // A gap under an open cell waits for the next fall. Under a wall, the exit or the
            // start cell it is filled on the spot, with a plain draw that does not look at its
            // neighbours.
            if (puzgrid_gems[cell(x, y)] != PUZGRID_GEM_EMPTY || puzgrid_walls[cell(x, y - 1)] == PUZGRID_CELL_OPEN)
                continue;
            const int c = draw_colour();
            puzgrid_gems[cell(x, y)] = (signed char)c;
            emit_gem(PUZGRID_EVENT_FILLED, x, y, c);
        }
    }
    // A call that only filled cells starts no slide, so the board can be checked for matches at
    // once.
    if (fell)
        puzgrid_animation_clock = -PUZGRID_SLIDE_TICKS;
    return fell ? -1 : 0;
}

// ==== the board's clock =========================================================

void puzgrid_animate() {
    // The shine runs on whether or not gems are sliding.
    puzgrid_shine_tick();
    if (puzgrid_animation_clock < 0)
        ++puzgrid_animation_clock;
    // Tested after the count, so the slide codes are cleared in the same step that brings the
    // clock to 0.
    if (puzgrid_animation_clock == 0)
        std::memset(puzgrid_animations, PUZGRID_ANIM_REST, sizeof puzgrid_animations);
}

// Only calls with an odd count move the countdown, so a wait lasts about twice as many calls as
// its number.
void puzgrid_shine_tick() {
    hold_timer = advance_counter(hold_timer);
    if (hold_timer % 2 == 0)
        return;
    --puzgrid_shine_anim_clock;
    if (puzgrid_shine_anim_clock >= 0)
        return;
    // Gives 100 to 199. The new wait is drawn when the countdown passes below 0, so 130 lasts 131
    // counted steps, or about 262 calls.
    puzgrid_shine_anim_clock = kShineRandomWait + std::rand() % kShineRandomWait;
    puzgrid_shine_anim_colour = std::rand() % puzgrid_difficulty;
}

// ==== snapshot and reset =======================================================

void puzgrid_save(puzgrid_snapshot *s) {
    // The sizes come from the snapshot's arrays, which must match the board's. The two private
    // counters are saved as well; the event handler and the state of std::rand are not.
    std::memcpy(s->walls, puzgrid_walls, sizeof s->walls);
    std::memcpy(s->gems, puzgrid_gems, sizeof s->gems);
    std::memcpy(s->remove, puzgrid_remove, sizeof s->remove);
    std::memcpy(s->animations, puzgrid_animations, sizeof s->animations);
    s->difficulty = puzgrid_difficulty;
    s->animation_clock = puzgrid_animation_clock;
    s->reticle_x = puzgrid_reticle_x;
    s->reticle_y = puzgrid_reticle_y;
    s->cursor_is_inside = puzgrid_cursor_is_inside;
    s->max_monsters = puzgrid_max_monsters;
    s->turns_between_monsters = puzgrid_turns_between_monsters;
    s->combo_length = puzgrid_combo_length;
    s->colours = puzgrid_num_colours_matched;
    s->directions = puzgrid_multi_directions_matched;
    s->square = puzgrid_square_matched;
    s->four_or_more = puzgrid_four_or_more_matched;
    s->shine_clock = puzgrid_shine_anim_clock;
    s->shine_colour = puzgrid_shine_anim_colour;
    s->shine_hold = hold_timer;
    s->more_randomness = more_randomness;
}

// Puts back what puzgrid_save stored, so a field added to one must be added to the other. The
// clock and the slide codes return together, which lets a slide resume halfway. No events are
// sent.
void puzgrid_restore(const puzgrid_snapshot *s) {
    std::memcpy(puzgrid_walls, s->walls, sizeof s->walls);
    std::memcpy(puzgrid_gems, s->gems, sizeof s->gems);
    std::memcpy(puzgrid_remove, s->remove, sizeof s->remove);
    std::memcpy(puzgrid_animations, s->animations, sizeof s->animations);
    puzgrid_difficulty = s->difficulty;
    puzgrid_animation_clock = s->animation_clock;
    puzgrid_reticle_x = s->reticle_x;
    puzgrid_reticle_y = s->reticle_y;
    puzgrid_cursor_is_inside = s->cursor_is_inside;
    puzgrid_max_monsters = s->max_monsters;
    puzgrid_turns_between_monsters = s->turns_between_monsters;
    puzgrid_combo_length = s->combo_length;
    puzgrid_num_colours_matched = s->colours;
    puzgrid_multi_directions_matched = s->directions;
    puzgrid_square_matched = s->square;
    puzgrid_four_or_more_matched = s->four_or_more;
    puzgrid_shine_anim_clock = s->shine_clock;
    puzgrid_shine_anim_colour = s->shine_colour;
    hold_timer = s->shine_hold;
    more_randomness = s->more_randomness;
}

// Goes further than puzgrid_reset_play: walls and gems are wiped too, so a map and a deal are
// needed before play. The difficulty and the event handler stay.
void puzgrid_reset() {
    std::memset(puzgrid_walls, PUZGRID_CELL_OPEN, sizeof puzgrid_walls);
    // Filling by bytes works for this code because a cell is a single byte.
    std::memset(puzgrid_gems, PUZGRID_GEM_EMPTY, sizeof puzgrid_gems);
    std::memset(puzgrid_remove, 0, sizeof puzgrid_remove);
    std::memset(puzgrid_animations, PUZGRID_ANIM_REST, sizeof puzgrid_animations);
    puzgrid_animation_clock = 0;
    // Not the home position that puzgrid_reset_reticle gives; puzgrid_reset_play sets that for a
    // round.
    puzgrid_reticle_x = puzgrid_reticle_y = 0;
    puzgrid_cursor_is_inside = 0;
    puzgrid_max_monsters = puzgrid_turns_between_monsters = 0;
    puzgrid_combo_length = 0;
    puzgrid_num_colours_matched = 0;
    puzgrid_multi_directions_matched = 0;
    puzgrid_square_matched = 0;
    puzgrid_four_or_more_matched = 0;
    puzgrid_reset_counters();
}
