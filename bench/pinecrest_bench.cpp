// pinecrest_bench.cpp -- the real game entered straight into one scene, for the
// frame-time benchmark (scripts/bench.sh): the same start-up, loop, ticks and
// drawing as the game, with the scene's input played by this program.
//
//   PINECREST_BENCH_SCENE=menu|calm|chains|burst   (default menu)
//   PINECREST_BENCH_SECONDS=N                       (default 10; then it quits)
//   PINECREST_BENCH_FRAMES_OUT=path   one tick a frame without waiting for the
//       timer, and a checksum of every frame written to path (pixel tests)
//   PINECREST_BENCH_IMMEDIATE=1       every sprite drawn at once, not batched
//   PINECREST_BENCH_PIXELS_OUT=path   with FRAMES_OUT: every frame's RGB bytes
//       (bottom row first) appended to path, to measure how far two runs differ
//   PINECREST_BENCH_COPIES_OUT=path   the time (CLOCK_MONOTONIC ns) of every frame
//       in which the board was copied for its cache, one a line, written at the end
#include "common.h"
#include "gameclock.h"
#include "gameplay.h"
#include "main.h"
#include "mainmenu.h"
#include "puzgrid.h"
#include "round_end_anim.h"

#include <GL/gl.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

enum Scene { SCENE_MENU, SCENE_CALM, SCENE_CHAINS, SCENE_BURST };

const int kDefaultSeconds = 10;
const unsigned kSeed = 20261215; // every run of a scene plays the same
const int kRedealTicks = 40;     // chains: a fresh deal this often while the board rests
const int kBurstTicks = 150;     // burst: the win banner and its burst again this often
const int kClockTopUpTicks = 600;

Scene scene = SCENE_MENU;
long ticks_left = 0;
long ticks = 0;
std::FILE *frames_out = nullptr;
std::FILE *pixels_out = nullptr;
long frame_number = 0;
unsigned char frame_pixels[COMMON_DISPLAY_W * COMMON_DISPLAY_H * 3];
const int kMostCopies = 1 << 14;
long long copy_times[kMostCopies]; // when the board was copied (ns)
int copies_logged = 0;

// Writes the frame's checksum (FNV-1a over its RGB bytes) and asks for the
// next tick at once, so every run of a scene draws the same frames.
void record_frame() {
    if (!frames_out)
        return;
    glReadPixels(0, 0, COMMON_DISPLAY_W, COMMON_DISPLAY_H, GL_RGB, GL_UNSIGNED_BYTE, frame_pixels);
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : frame_pixels)
        hash = (hash ^ byte) * 1099511628211ull;
    std::fprintf(frames_out, "%ld %016llx\n", frame_number++, (unsigned long long)hash);
    if (pixels_out)
        std::fwrite(frame_pixels, 1, sizeof frame_pixels, pixels_out);
    common_time_for_logic = 1;
}

Scene scene_named(const char *name) {
    if (name && std::strcmp(name, "calm") == 0)
        return SCENE_CALM;
    if (name && std::strcmp(name, "chains") == 0)
        return SCENE_CHAINS;
    if (name && std::strcmp(name, "burst") == 0)
        return SCENE_BURST;
    return SCENE_MENU;
}

// Counts the run down, and ends it like Escape from the menu would.
void count_down() {
    if (--ticks_left == 0) {
        common_curr_state_done = -1;
        common_next_state = COMMON_STATE_QUIT;
    }
}

// The game's setup, then the same random numbers on every run.
int setup(int fullscreen) {
    const int status = COMMON_setup(fullscreen);
    std::srand(kSeed);
    return status;
}

// State 0: goes straight to the scene's state.
void enter_init() {
    common_curr_state_done = -1;
    common_next_state = scene == SCENE_MENU ? COMMON_STATE_MAINMENU : COMMON_STATE_GAMEPLAY;
    common_next_state_param = COMMON_DIFFICULTY_HARD;
}
void nothing() {}

void menu_tick() {
    mouse_x = COMMON_DISPLAY_W / 2; // the pointer rests between the entries
    mouse_y = 0;
    MAINMENU_tick();
    count_down();
}

void menu_draw() {
    MAINMENU_draw();
    record_frame();
}

void round_draw() {
    const long copies = puzgrid_cache_copies;
    GAMEPLAY_draw();
    if (puzgrid_cache_copies != copies && copies_logged < kMostCopies) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        copy_times[copies_logged++] = now.tv_sec * 1000000000LL + now.tv_nsec;
    }
    record_frame();
}

void write_copy_times(const char *path) {
    std::FILE *f = path && *path ? std::fopen(path, "w") : nullptr;
    if (!f)
        return;
    for (int i = 0; i < copies_logged; ++i)
        std::fprintf(f, "%lld\n", copy_times[i]);
    std::fclose(f);
}

// Every cell that holds a gem gets a random one: matches and chains follow.
void deal_with_matches() {
    for (int i = 0; i < PUZGRID_CELLS; ++i) {
        signed char &g = puzgrid_gems[i];
        if (puzgrid_walls[i] != PUZGRID_CELL_WALL && g != PUZGRID_GEM_PRINCESS && g != PUZGRID_GEM_EMPTY)
            g = (signed char)(std::rand() % COMMON_DIFFICULTY_HARD);
    }
}

void round_tick() {
    mouse_x = COMMON_DISPLAY_W - 1; // the pointer rests off the board
    mouse_y = COMMON_DISPLAY_H - 1;
    ++ticks;
    const bool playing = gameplay_phase == GAMEPLAY_PHASE_PLAYING || gameplay_phase == GAMEPLAY_PHASE_WON;
    if (playing && ticks % kClockTopUpTicks == 0)
        GMCLK_reset(GMCLK_ROUND_START); // the round never runs out of time
    if (scene == SCENE_CHAINS && gameplay_phase == GAMEPLAY_PHASE_PLAYING && ticks % kRedealTicks == 0 &&
        puzgrid_animation_clock == 0)
        deal_with_matches();
    if (scene == SCENE_BURST && gameplay_phase == GAMEPLAY_PHASE_PLAYING) {
        gameplay_phase = GAMEPLAY_PHASE_WON;
        ticks = 0;
    }
    if (scene == SCENE_BURST && gameplay_phase == GAMEPLAY_PHASE_WON && ticks % kBurstTicks == 1) {
        RNDEND_reset();
        RNDEND_start(RNDEND_WIN);
    }
    GAMEPLAY_tick();
    count_down();
}

const MAIN_state_ops kBenchStates[] = {
    {enter_init, nothing, nothing, nothing, nothing},
    {MAINMENU_init, MAINMENU_load, MAINMENU_unload, menu_tick, menu_draw},
    {GAMEPLAY_init, GAMEPLAY_load, GAMEPLAY_unload, round_tick, round_draw},
};

} // namespace

int main() {
    scene = scene_named(std::getenv("PINECREST_BENCH_SCENE"));
    const char *seconds = std::getenv("PINECREST_BENCH_SECONDS");
    const long s = seconds ? std::atol(seconds) : 0;
    ticks_left = (s > 0 ? s : kDefaultSeconds) * COMMON_LOGIC_HZ;
    const char *out = std::getenv("PINECREST_BENCH_FRAMES_OUT");
    if (out && *out)
        frames_out = std::fopen(out, "w");
    const char *pixels = std::getenv("PINECREST_BENCH_PIXELS_OUT");
    if (frames_out && pixels && *pixels)
        pixels_out = std::fopen(pixels, "wb");
    const char *immediate = std::getenv("PINECREST_BENCH_IMMEDIATE");
    if (immediate && std::strcmp(immediate, "1") == 0)
        COMMON_set_sprite_batching(0);
    MAIN_program program = main_pinecrest;
    program.setup = setup;
    program.states = kBenchStates;
    program.state_count = int(sizeof kBenchStates / sizeof kBenchStates[0]);
    const int status = MAIN_run(program);
    if (frames_out)
        std::fclose(frames_out);
    if (pixels_out)
        std::fclose(pixels_out);
    write_copy_times(std::getenv("PINECREST_BENCH_COPIES_OUT"));
    return status;
}
END_OF_MAIN()
