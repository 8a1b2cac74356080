// main.cpp -- levelsim: plays every level at every difficulty over many deals
// with the bot and prints the table of wins, time left, clicks and free matches.
#include "bot.h"
#include "levelsim.h"
#include "round_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Options are parsed into one struct that stays fixed for the run, then each level is loaded once
// per difficulty, planned with BOT_plan and played over the same range of seeds. measure reduces
// those rounds to a Row of medians and shares, which main prints as a Markdown line and, on
// request, as a CSV line. The loaded board is state shared with the simulator, so the order load,
// plan, measure must hold. kDifficultyNames is read with the same index as kDifficulties, so the
// two must stay in step.
const int kDifficulties[] = {COMMON_DIFFICULTY_EASY, COMMON_DIFFICULTY_MEDIUM, COMMON_DIFFICULTY_HARD};
const char *const kDifficultyNames[] = {"Easy", "Medium", "Hard"};
const int kDefaultSeeds = 200;

struct Options {
    int seeds = kDefaultSeeds;
    unsigned first_seed = 1;
    int think = BOT_THINK_TICKS;
    int view = BOT_VIEW_CELLS;
    int first_level = 1, last_level = LSIM_LEVELS;
    std::string data = ".";
    std::string csv;
};

void usage(const char *name) {
    std::fprintf(stderr,
                 "usage: %s [--seeds N] [--first-seed S] [--think TICKS] [--view CELLS] [--level L | --levels A-B]\n"
                 "          [--data DIR] [--csv FILE]\n"
                 "Plays each level at Easy, Medium and Hard over N deals (seeds S .. S+N-1)\n"
                 "with the bot and prints a Markdown table; DIR holds lvl/ (default: here).\n"
                 "The bot weighs the blocks within CELLS of the princess (-1: the whole board).\n",
                 name);
}

// Every option takes a value, so an option standing last without one fails and leads to the usage
// text. With no arguments the loop is skipped and the defaults go to the range check.
bool parse(int argc, char **argv, Options *o) {
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        const char *v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!v)
            return false;
        if (!std::strcmp(a, "--seeds"))
            o->seeds = std::atoi(v);
        else if (!std::strcmp(a, "--first-seed"))
            o->first_seed = unsigned(std::strtoul(v, nullptr, 10));
        else if (!std::strcmp(a, "--think"))
            o->think = std::atoi(v);
        else if (!std::strcmp(a, "--view"))
            o->view = std::atoi(v);
        else if (!std::strcmp(a, "--level"))
            o->first_level = o->last_level = std::atoi(v);
        else if (!std::strcmp(a, "--levels")) {
            // Both numbers must convert: "2-5" gives levels 2 to 5, while "3" converts only one
            // and is refused.
            if (std::sscanf(v, "%d-%d", &o->first_level, &o->last_level) != 2)
                return false;
        } else if (!std::strcmp(a, "--data"))
            o->data = v;
        else if (!std::strcmp(a, "--csv"))
            o->csv = v;
        else
            return false;
        // Steps over the value just used, so that the loop's own increment lands on the next
        // option.
        ++i;
    }
    return o->seeds > 0 && o->think >= 0 && o->view >= BOT_VIEW_WHOLE && o->first_level >= 1 &&
           o->last_level <= LSIM_LEVELS && o->first_level <= o->last_level;
}

// Takes its vector by value, so sorting leaves the caller's order alone. An even count averages
// the middle two: 300 and 410 give 355.0.
double median(std::vector<int> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Times here are in seconds, except opening_most, which stays in tenths until it is printed;
// opening_share is a percentage.
struct Row {
    int level, colours, seeds, wins;
    double time_left, lowest_time, clicks, longest_chain, opening_share, opening_gain;
    int opening_most;
};

// Needs the level loaded and BOT_plan called beforehand. Time left and clicks are medians over won
// rounds only, chains over all rounds, and gains over deals that had free matches.
Row measure(int level, int colours, const Options &o) {
    Row r{level, colours, o.seeds, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<int> time_left, lowest, clicks, chains, gains;
    for (int k = 0; k < o.seeds; ++k) {
        const LsimRound round = BOT_play(o.first_seed + unsigned(k), o.think, o.view);
        if (round.outcome == RNDRULE_WON) {
            ++r.wins;
            time_left.push_back(round.time_left);
            clicks.push_back(round.clicks);
        }
        // A round not won counts as a clock of zero, so losses pull this median down: one win at
        // 120 and two losses give 0.
        lowest.push_back(round.outcome == RNDRULE_WON ? round.lowest_time : 0);
        chains.push_back(round.longest_chain);
        if (round.opening_links > 0) {
            gains.push_back(round.opening_gain);
            r.opening_most = std::max(r.opening_most, round.opening_gain);
        }
    }
    r.time_left = median(time_left) / 10.0;
    r.lowest_time = median(lowest) / 10.0;
    r.clicks = median(clicks);
    r.longest_chain = median(chains);
    // Division is sound because parse refuses fewer than one seed; 50 such deals of 200 give 25.0.
    r.opening_share = 100.0 * double(gains.size()) / double(o.seeds);
    r.opening_gain = median(gains) / 10.0;
    return r;
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    if (!parse(argc, argv, &o)) {
        usage(argv[0]);
        return 2;
    }
    // Level maps are looked up under ./lvl/, so this comes before any load. A relative CSV path is
    // then also taken from DIR.
    if (chdir(o.data.c_str()) != 0) {
        std::fprintf(stderr, "levelsim: cannot enter %s\n", o.data.c_str());
        return 1;
    }
    if (!LSIM_start())
        return 1;
    std::FILE *csv = nullptr;
    if (!o.csv.empty()) {
        // Opened before the first round, so an unwritable path ends the run early; an existing
        // file is emptied.
        csv = std::fopen(o.csv.c_str(), "w");
        if (!csv) {
            std::fprintf(stderr, "levelsim: cannot write %s\n", o.csv.c_str());
            return 1;
        }
        std::fprintf(csv, "level,colours,seeds,wins,win_rate,median_time_left,median_lowest_time,median_clicks,"
                          "median_longest_chain,opening_share,median_opening_gain,most_opening_gain\n");
    }
    std::printf("| Level | Difficulty | Deals | Won | Median time left (s) | Median lowest clock (s) | Median clicks "
                "| Longest chain | Deals with free matches | Their median gain (s) | Most (s) |\n");
    std::printf("|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (int level = o.first_level; level <= o.last_level; ++level) {
        for (size_t d = 0; d < sizeof kDifficulties / sizeof kDifficulties[0]; ++d) {
            if (!LSIM_load_level(level, kDifficulties[d]))
                return 1;
            BOT_plan();
            const Row r = measure(level, kDifficulties[d], o);
            const double rate = 100.0 * r.wins / r.seeds;
            std::printf("| %d | %s | %d | %.0f%% | %.1f | %.1f | %.0f | %.0f | %.0f%% | %.1f | %.1f |\n", level,
                        kDifficultyNames[d], r.seeds, rate, r.time_left, r.lowest_time, r.clicks, r.longest_chain,
                        r.opening_share, r.opening_gain, r.opening_most / 10.0);
            // Shows each row as soon as it is measured, even when stdout is a pipe or file.
            std::fflush(stdout);
            // The rate is a percentage here too: 3 wins of 8 are written as 37.500. The median
            // gain gets two decimals because averaging two middle values can give half a tenth: 25
            // and 30 become 2.75 s.
            if (csv)
                std::fprintf(csv, "%d,%d,%d,%d,%.3f,%.1f,%.1f,%.1f,%.1f,%.1f,%.2f,%.1f\n", level, r.colours, r.seeds,
                             r.wins, rate, r.time_left, r.lowest_time, r.clicks, r.longest_chain, r.opening_share,
                             r.opening_gain, r.opening_most / 10.0);
        }
    }
    if (csv)
        std::fclose(csv);
    return 0;
}
