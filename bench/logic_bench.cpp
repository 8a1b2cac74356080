// logic_bench.cpp -- Google Benchmark figures for the game's logic alone (no
// display needed): the match check, a whole collapse, a particle tick with
// every pool full. Run by scripts/bench.sh; not a test.
#include "particles.h"
#include "puzgrid.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const unsigned kSeed = 20261215;
const int kFullLife = 250;

// An open board (no walls) dealt at the hard difficulty, no match on it.
void deal_open_board() {
    std::srand(kSeed);
    puzgrid_set_difficulty_level(COMMON_DIFFICULTY_HARD);
    for (int i = 0; i < PUZGRID_CELLS; ++i) {
        puzgrid_walls[i] = PUZGRID_CELL_OPEN;
        puzgrid_remove[i] = 0;
        puzgrid_animations[i] = PUZGRID_ANIM_REST;
    }
    puzgrid_randomize_puzzle();
}

void BM_MatchCheck(benchmark::State &state) {
    deal_open_board();
    for (auto _ : state)
        benchmark::DoNotOptimize(puzgrid_check_for_matches());
}
BENCHMARK(BM_MatchCheck);

// The lower half of the board emptied, then every step of the fall until the
// board is full again.
void BM_FullCollapse(benchmark::State &state) {
    deal_open_board();
    for (auto _ : state) {
        for (int i = PUZGRID_CELLS / 2; i < PUZGRID_CELLS; ++i)
            puzgrid_gems[i] = PUZGRID_GEM_EMPTY;
        int steps = 0;
        while (puzgrid_collapse_gems() != 0) {
            puzgrid_animation_clock = 0;
            ++steps;
        }
        puzgrid_animation_clock = 0;
        benchmark::DoNotOptimize(steps);
    }
}
BENCHMARK(BM_FullCollapse);

void BM_ParticleTickFullPools(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < PARTICLE_POOL_SIZE; ++i) {
            prtcl_heart_pool[i] = prtcl_particle{float(i % 700), float(i % 500), 0.5f, -0.5f, kFullLife, i % 6};
            prtcl_spark_pool[i] = prtcl_particle{float(i % 600), float(i % 400), -0.5f, 0.5f, kFullLife, i % 6};
            prtcl_confetti_pool[i] = prtcl_particle{float(i % 500), 0, 0.1f, 0, kFullLife, 0};
        }
        state.ResumeTiming();
        PARTICLE_tick();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ParticleTickFullPools);

} // namespace

BENCHMARK_MAIN();
