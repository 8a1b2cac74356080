// main_test.cpp -- the main loop driven with recording stand-in states: start-up
// order, state changes, the quit value, shutdown and the one-pending-tick rule.
#include "harness.h"

#include "main.h"

#include "backgrounds.h"
#include "common.h"
#include "endings.h"
#include "gameplay.h"
#include "input.h"
#include "mainmenu.h"
#include "mouse_effects.h"
#include "particles.h"
#include "screenwipe.h"
#include "settings.h"
#include "splash.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> g_log;
// What fake_setup returns: 0 lets the run go on, and -1 makes MAIN_run stop at once and return 1.
int g_setup_result = 0;
int g_entries[3]; // times each stand-in state was entered
// fake_init puts this back to 0 and fake_tick raises it before the script sees it, so a script's
// first tick after each entry is tick 1. It stands still while no script is set.
int g_ticks[3];   // ticks since the state was last entered
int g_draws = 0;
// Starts true and can only be turned false, so one check after the run covers all its draws.
bool g_draw_saw_identity = true;
// What the current state's tick does: state, entry, tick since entry.
std::function<void(int, int, int)> g_script;

void note(const std::string &what, int state) { g_log.push_back(what + " " + std::to_string(state)); }

// Logs the argument as well, so the expected "setup -1" also checks that the loop passes -1 for
// fullscreen.
int fake_setup(int fullscreen) {
    note("setup", fullscreen);
    return g_setup_result;
}
void fake_shutdown() { g_log.push_back("shutdown"); }
void fake_whole_load_a() { g_log.push_back("whole-run load A"); }
void fake_whole_load_b() { g_log.push_back("whole-run load B"); }
void fake_whole_unload_a() { g_log.push_back("whole-run unload A"); }
void fake_whole_unload_b() { g_log.push_back("whole-run unload B"); }

// The table holds plain function pointers, which cannot carry a state number. Each instantiation
// has the number built in instead.
template <int S> void fake_load() { note("load", S); }
template <int S> void fake_unload() { note("unload", S); }
template <int S> void fake_init() {
    note("init", S);
    ++g_entries[S];
    g_ticks[S] = 0;
}
// The log line is written before the script runs, so a tick that asks for a change still appears
// ahead of all that the change causes.
template <int S> void fake_tick() {
    note("tick", S);
    // Leave a moved model-view matrix behind: the next draw must not see it.
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(5, 5, 0);
    // Calling an empty std::function throws, so a run without a script must skip the call.
    if (g_script)
        g_script(S, g_entries[S], ++g_ticks[S]);
}
template <int S> void fake_draw() {
    note("draw", S);
    ++g_draws;
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // The diagonal of a 4 by 4 matrix is at indexes 0, 5, 10 and 15, hence i % 5. The tick's
    // translation, if left in place, would show as 5 in m[12] and m[13], where 0 is expected.
    for (int i = 0; i < 16; ++i)
        if (m[i] != ((i % 5 == 0) ? 1.0f : 0.0f))
            g_draw_saw_identity = false;
}

// The row index is the state number. The fields are in the order init, load, unload, tick, draw,
// though the loop calls load before init.
const MAIN_state_ops kFakeStates[] = {
    {fake_init<0>, fake_load<0>, fake_unload<0>, fake_tick<0>, fake_draw<0>},
    {fake_init<1>, fake_load<1>, fake_unload<1>, fake_tick<1>, fake_draw<1>},
    {fake_init<2>, fake_load<2>, fake_unload<2>, fake_tick<2>, fake_draw<2>},
};
const MAIN_op kFakeWholeLoad[] = {fake_whole_load_a, fake_whole_load_b};
// The loop runs a table from front to back and does not reverse it, so the last-loaded-first order
// has to be written out here.
const MAIN_op kFakeWholeUnload[] = {fake_whole_unload_b, fake_whole_unload_a};
// The counts must match the arrays, as the loop has only pointers to them. The last pair, a null
// list of length 0, means nothing is loaded after the first frame.
const MAIN_program kFakeProgram = {
    fake_setup, fake_shutdown, kFakeWholeLoad, 2, kFakeWholeUnload, 2, kFakeStates, 3, nullptr, 0};

// Asks for a change as a real state does: name the next state, then raise the done flag. Nothing
// happens until the loop looks at the flag, after the tick's frame has been drawn.
void change_to(int state) {
    common_next_state = state;
    common_curr_state_done = -1;
}

using Log = std::vector<std::string>;

// The log without the tick and draw lines, which only repeat.
Log changes_only(const Log &log) {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    Log out;
    for (const std::string &line : log)
        if (line.rfind("tick", 0) != 0 && line.rfind("draw", 0) != 0)
            out.push_back(line);
    return out;
}

// The log of a whole run of the stand-in program around its states' lines:
// setup, the whole-run loads, the states, the whole-run unloads (the last
// loaded first) and shutdown.
Log whole_run(const Log &states) {
    Log log = {"setup -1", "whole-run load A", "whole-run load B"};
    log.insert(log.end(), states.begin(), states.end());
    for (const char *line : {"whole-run unload B", "whole-run unload A", "shutdown"})
        log.push_back(line);
    return log;
}

// The changes (changes_only) of entering each state in turn and leaving it.
Log visits(const std::vector<int> &states) {
    // One visit gives three lines, so {0, 1, 1} gives nine, with state 1 unloaded and loaded again
    // in between.
    Log log;
    for (int s : states)
        for (const char *step : {"load ", "init ", "unload "})
            log.push_back(step + std::to_string(s));
    return log;
}

} // namespace

class MainLoopTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { harness_start(); }
    // Also called directly by the stop-signal test between its cases, so whatever one run leaves
    // behind must be put back here.
    void SetUp() override {
        g_log.clear();
        g_setup_result = 0;
        for (int s = 0; s < 3; ++s)
            g_entries[s] = g_ticks[s] = 0;
        g_draws = 0;
        g_draw_saw_identity = true;
        // Some scripts hold references to locals of their test. Dropping the script here keeps a
        // later run from calling one whose locals are gone.
        g_script = nullptr;
        // A stop request still pending from an earlier run would end the next one early.
        ENDINGS_reset();
    }
    void TearDown() override { ENDINGS_reset(); }
};

// Compares function pointers and runs none of them, so a swapped or missing table entry is found
// without starting the game.
TEST_F(MainLoopTest, GameTableNamesTheStatesAndWholeRunModulesInOrder) {
    const MAIN_state_ops expected[] = {
        {SPLASH_init, SPLASH_load, SPLASH_unload, SPLASH_tick, SPLASH_draw},
        {MAINMENU_init, MAINMENU_load, MAINMENU_unload, MAINMENU_tick, MAINMENU_draw},
        {GAMEPLAY_init, GAMEPLAY_load, GAMEPLAY_unload, GAMEPLAY_tick, GAMEPLAY_draw},
    };
    // Must stop the test on failure, because the loop below indexes three states.
    ASSERT_EQ(main_pinecrest.state_count, 3);
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(main_pinecrest.states[s].init, expected[s].init);
        EXPECT_EQ(main_pinecrest.states[s].load, expected[s].load);
        EXPECT_EQ(main_pinecrest.states[s].unload, expected[s].unload);
        EXPECT_EQ(main_pinecrest.states[s].tick, expected[s].tick);
        EXPECT_EQ(main_pinecrest.states[s].draw, expected[s].draw);
    }
    // Building vectors from pointer and count lets one comparison check length, content and order
    // together.
    const std::vector<MAIN_op> load(main_pinecrest.whole_run_load,
                                    main_pinecrest.whole_run_load + main_pinecrest.whole_run_load_count);
    const std::vector<MAIN_op> unload(main_pinecrest.whole_run_unload,
                                      main_pinecrest.whole_run_unload + main_pinecrest.whole_run_unload_count);
    const std::vector<MAIN_op> later(main_pinecrest.after_first_frame_load,
                                     main_pinecrest.after_first_frame_load +
                                         main_pinecrest.after_first_frame_load_count);
    EXPECT_EQ(load, (std::vector<MAIN_op>{SETTINGS_load, SCRNWIPE_load, INPUT_install}));
    EXPECT_EQ(later, (std::vector<MAIN_op>{COMMON_load_font, MEFX_load, PARTICLE_load, PARTICLE_init, BKGRND_load}));
    // Only these four have an unload step. Settings, input and the font are loaded for the whole
    // run but have no entry in this list.
    EXPECT_EQ(unload, (std::vector<MAIN_op>{SCRNWIPE_unload, PARTICLE_unload, MEFX_unload, BKGRND_unload}));
    EXPECT_EQ(main_pinecrest.setup, COMMON_setup);
    EXPECT_EQ(main_pinecrest.shutdown, COMMON_shutdown);
}

TEST_F(MainLoopTest, QuitValueUnloadsTheStateThenTheWholeRunModulesThenShutsDown) {
    // Asks to quit on every tick, so the run has one tick. Its frame is still drawn before the
    // unload.
    g_script = [](int, int, int) { change_to(COMMON_STATE_QUIT); };
    EXPECT_EQ(MAIN_run(kFakeProgram), 0);
    EXPECT_EQ(g_log, whole_run({"load 0", "init 0", "tick 0", "draw 0", "unload 0"}));
    // The quit value becomes the current state like any other number, although no table entry
    // belongs to it.
    EXPECT_EQ(common_curr_state, COMMON_STATE_QUIT);
}

// What the first screen does not use is loaded once, just after its first
// frame is on the screen and before anything else happens.
TEST_F(MainLoopTest, LaterModulesLoadOnceJustAfterTheFirstFrame) {
    static const MAIN_op later[] = {fake_whole_load_b};
    MAIN_program program = kFakeProgram;
    // Cuts the first list down to load A, so that load B comes only from the later list. The
    // unload list is untouched and still undoes both.
    program.whole_run_load_count = 1;
    program.after_first_frame_load = later;
    program.after_first_frame_load_count = 1;
    // Two ticks in each state give load B a chance to run again, after the second frame or after
    // the state change. The log must show it once.
    g_script = [](int state, int, int tick) {
        if (state == 0 && tick == 2)
            change_to(1);
        if (state == 1 && tick == 2)
            change_to(COMMON_STATE_QUIT);
    };
    EXPECT_EQ(MAIN_run(program), 0);
    // Written out in full because whole_run puts load B ahead of the states, and here it belongs
    // after the first draw.
    const Log expected = {"setup -1",
                          "whole-run load A",
                          "load 0",
                          "init 0",
                          "tick 0",
                          "draw 0",
                          "whole-run load B",
                          "tick 0",
                          "draw 0",
                          "unload 0",
                          "load 1",
                          "init 1",
                          "tick 1",
                          "draw 1",
                          "tick 1",
                          "draw 1",
                          "unload 1",
                          "whole-run unload B",
                          "whole-run unload A",
                          "shutdown"};
    EXPECT_EQ(g_log, expected);
}

TEST_F(MainLoopTest, StateChangeUnloadsTheOldStateThenLoadsAndInitsTheNew) {
    // State 0 asks on its second tick, state 1 on its third and state 2 on its first, which gives
    // the 2, 3 and 1 tick and draw pairs in the expected log.
    g_script = [](int state, int, int tick) {
        if (state == 0 && tick == 2)
            change_to(1);
        if (state == 1 && tick == 3) {
            change_to(2);
            common_next_state_param = 5;
        }
        if (state == 2) {
            EXPECT_EQ(common_curr_state, 2);
            // The parameter set along with the request must survive the unload, load and init in
            // between, since the new state takes it from this global.
            EXPECT_EQ(common_next_state_param, 5);
            change_to(COMMON_STATE_QUIT);
        }
    };
    EXPECT_EQ(MAIN_run(kFakeProgram), 0);
    // Each state's asking tick is still drawn before the state is unloaded.
    const Log expected = whole_run({"load 0", "init 0",   "tick 0", "draw 0", "tick 0", "draw 0", "unload 0",
                                    "load 1", "init 1",   "tick 1", "draw 1", "tick 1", "draw 1", "tick 1",
                                    "draw 1", "unload 1", "load 2", "init 2", "tick 2", "draw 2", "unload 2"});
    EXPECT_EQ(g_log, expected);
    EXPECT_TRUE(g_draw_saw_identity) << "every draw starts from an identity model-view matrix";
}

TEST_F(MainLoopTest, RaisingDoneWithoutANewNumberReentersTheSameState) {
    // State 0 moves to state 1. There the first entry raises only the flag, so the loop unloads
    // state 1 and enters it again, and the second entry quits. Without the test on entry the run
    // would go round for ever.
    g_script = [](int state, int entry, int) {
        if (state == 0)
            change_to(1);
        else if (entry == 1)
            common_curr_state_done = -1; // next state still names 1
        else
            change_to(COMMON_STATE_QUIT);
    };
    EXPECT_EQ(MAIN_run(kFakeProgram), 0);
    EXPECT_EQ(changes_only(g_log), whole_run(visits({0, 1, 1})));
    EXPECT_EQ(g_entries[1], 2);
}

TEST_F(MainLoopTest, FailedSetupExitsWithOneAndStartsNothing) {
    g_setup_result = -1;
    EXPECT_EQ(MAIN_run(kFakeProgram), 1);
    // Shutdown is missing from the log on purpose: after a failed setup nothing is undone, as
    // nothing was started.
    EXPECT_EQ(g_log, Log{"setup -1"});
}

struct BadStateCase {
    int next_state;
};

TEST_F(MainLoopTest, StateNumberWithoutATableEntryEndsTheRunWithAReport) {
    // With three states the valid numbers are 0 to 2, so 3 is the first one past the table and -1
    // lies just below it.
    const BadStateCase cases[] = {{3}, {-1}, {9998}};
    for (const BadStateCase &c : cases) {
        SCOPED_TRACE(c.next_state);
        // Only the log needs clearing here: the script ignores its counters, and each run begins
        // at state 0 whatever number the last one left behind.
        g_log.clear();
        const int bad = c.next_state;
        g_script = [bad](int, int, int) { change_to(bad); };
        // Neither of the results MAIN_run gives in these tests, so a run that never took place
        // cannot pass as 0.
        int status = -2;
        const std::string err = capture_stderr([&] { status = MAIN_run(kFakeProgram); });
        EXPECT_EQ(status, 0);
        EXPECT_NE(err.find("no game state " + std::to_string(bad)), std::string::npos) << err;
        EXPECT_EQ(changes_only(g_log), whole_run(visits({0})));
    }
}

TEST_F(MainLoopTest, AfterABlockingTickTheLoopGoesOnWithOneTickNotABurst) {
    const double kPauseMs = 500;
    std::vector<Clock::time_point> tick_times;
    g_script = [&](int, int, int tick) {
        tick_times.push_back(Clock::now());
        if (tick == 3)
            rest(unsigned(kPauseMs)); // 30 ticks fall due meanwhile
        if (tick == 12)
            change_to(COMMON_STATE_QUIT);
    };
    // Must stop the test on failure, because elements 2 and 3 are read below.
    ASSERT_EQ(MAIN_run(kFakeProgram), 0);
    ASSERT_EQ(tick_times.size(), 12u);
    EXPECT_EQ(g_draws, 12) << "one frame a tick";
    // Catching up would run about 30 ticks at once; only one tick may be pending.
    const Clock::time_point pause_end = tick_times[2] + std::chrono::milliseconds(int(kPauseMs));
    // Counted from the stamp of tick 3, taken just before it rests, plus 500 ms. At 60 Hz a span
    // of 50 ms holds about three ticks, and the one pending tick makes four, the limit below.
    int ticks_soon_after = 0;
    for (const Clock::time_point &t : tick_times)
        if (t >= pause_end && t < pause_end + std::chrono::milliseconds(50))
            ++ticks_soon_after;
    EXPECT_LE(ticks_soon_after, 4) << "ticks within 50 ms of the pause's end";
    // From tick 4 to tick 12 there are eight gaps. The first may be short because of the pending
    // tick, so seven full periods are asked for: 7 * 16.67 ms less 5 ms of tolerance, about 112
    // ms.
    const double rest_ms = std::chrono::duration<double, std::milli>(tick_times.back() - tick_times[3]).count();
    EXPECT_GE(rest_ms, 7 * 1000.0 / COMMON_LOGIC_HZ - 5) << "the ticks after the pause are paced at 60 Hz";
}

// A stop signal (through the real handlers COMMON_setup installed) or the
// window's close request, in the splash or a later state, ends the run as the
// quit value does: the current state is unloaded, then the whole-run modules,
// then the platform; the status says why.
TEST_F(MainLoopTest, StopSignalsAndTheCloseRequestLeaveThroughTheOrderlyShutdown) {
    struct Case {
        int state;   // the state that is current when the request comes
        int request; // a signal raised, or ENDINGS_CLOSE
        int status;
    };
    // A run ended by a signal returns 128 plus the signal number, as shells report it: SIGINT is
    // 2, so 130. A close request is an ordinary end and returns 0.
    const Case cases[] = {
        {0, SIGINT, 128 + SIGINT},   {1, SIGTERM, 128 + SIGTERM}, {2, SIGHUP, 128 + SIGHUP},
        {1, SIGQUIT, 128 + SIGQUIT}, {0, ENDINGS_CLOSE, 0},       {2, ENDINGS_CLOSE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", request " << c.request);
        // Each case is a run of its own, so the log, the counters and any pending request are
        // reset by hand; the framework does this only once per test.
        SetUp();
        // Walks up one state at a time, leaving each on its second tick, and makes the request on
        // the third tick of the wanted state. No change is asked for on that tick, so only the
        // request can end the run.
        g_script = [&c](int state, int, int tick) {
            if (state < c.state && tick == 2)
                change_to(state + 1);
            if (state == c.state && tick == 3) {
                if (c.request == ENDINGS_CLOSE)
                    ENDINGS_ask(ENDINGS_CLOSE);
                else
                    raise(c.request);
            }
            // Keeps a missed request from hanging the test. The state would then have 11 ticks,
            // and the check for 3 below would fail.
            if (tick > 10)
                change_to(COMMON_STATE_QUIT); // the request was not seen
        };
        testing::internal::CaptureStderr();
        EXPECT_EQ(MAIN_run(kFakeProgram), c.status);
        const std::string err = testing::internal::GetCapturedStderr();
        std::vector<int> states;
        for (int s = 0; s <= c.state; ++s)
            states.push_back(s);
        // The states passed on the way are all in the log, each unloaded once, including the one
        // interrupted.
        EXPECT_EQ(changes_only(g_log), whole_run(visits(states)));
        EXPECT_EQ(g_ticks[c.state], 3) << "the request is seen at the next pass";
        if (c.request == ENDINGS_CLOSE) {
            EXPECT_EQ(err.find("received"), std::string::npos) << err;
        } else {
            // sigabbrev_np gives the name without its prefix, "INT" for SIGINT, so the line looked
            // for is "received SIGINT (signal 2)".
            const std::string line =
                std::string("received SIG") + sigabbrev_np(c.request) + " (signal " + std::to_string(c.request) + ")";
            EXPECT_NE(err.find(line), std::string::npos) << err;
        }
    }
}
