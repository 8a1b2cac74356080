# soak.py -- the random-input soak, run on the sanitizer build: random pointer
# moves, clicks of both buttons at a high rate and Escape in rounds, through
# menus and rounds for PINECREST_SOAK_MINUTES minutes (default 10). Checks: no
# sanitizer report, no hang (the picture keeps changing), resident memory flat
# after the warm-up, and the same number of live textures on every visit of a
# state (an LD_PRELOAD counter, PINECREST_TEXTURE_COUNTER, follows the game's
# texture uploads and deletions).
#   python3 tests/e2e/soak.py --game build-asan
import os
import random
import re
import time

import driver

MINUTES = float(os.environ.get("PINECREST_SOAK_MINUTES", "10"))
WARM_UP_SHARE = 0.25          # the first quarter of the run fills caches and pools (in each game started)
RSS_GROWTH_LIMIT_KB = 8192    # growth after the warm-up that still counts as flat
RSS_MIN_SAMPLES = 6           # samples of one state needed to judge its growth
HANG_S = 60                   # no change of the picture for this long is a hang
RSS_SAMPLE_S = 5
OVERTIME_SHARE = 0.5          # after a clean quit, the run may go on this much longer to judge memory
LEVEL_ROW_Y, EXIT_ROW_Y = driver.MENU_ROW_Y[2], driver.MENU_ROW_Y[3]   # each item's row starts just below
EXIT_ROW_SPAN = 40            # the Exit row and a margin below it
SANITIZER = re.compile(r"AddressSanitizer|LeakSanitizer|runtime error:")


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))
    except (OSError, AttributeError):
        return None


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def rss_growth(samples, warm_from):
    """Growth of resident memory after the warm-up, for each state shown.

    The menu holds fewer textures than a round, so memory rises and falls as
    the soak moves between them, and one sample in a lull would make a low
    point that is not a leak. Each state is judged on its own: the median of
    the later half of its samples against the median of the earlier half."""
    growth = {}
    for state in ("menu", "round"):
        kbs = [kb for t, kb, shown in samples if t >= warm_from and shown == state]
        if len(kbs) >= RSS_MIN_SAMPLES:
            half = len(kbs) // 2
            growth[state] = (median(kbs[:half]), median(kbs[half:]), len(kbs))
    return growth


def rss_growth_by_game(games, warm_from):
    """rss_growth for each game started: (game number, state, early, late, count)."""
    return [(number, state) + figures for number, samples in enumerate(games, 1)
            for state, figures in rss_growth(samples, warm_from).items()]


def live_textures(log_path):
    try:
        with open(log_path) as f:
            lines = f.read().split()
        return int(lines[-1]) if lines else 0
    except OSError:
        return None


class Soak:
    def __init__(self, run, game, log_path):
        self.run, self.game, self.log_path = run, game, log_path
        self.rng = random.Random(int(os.environ.get("PINECREST_SOAK_SEED", "9")))
        self.actions = {"move": 0, "left": 0, "right": 0, "escape": 0}
        self.textures = {"menu": set(), "round": set()}
        self.visits = {"menu": 0, "round": 0}
        self.rss = [[]]              # a list per game started: (seconds since it started, kB, state shown)
        self.game_start = time.monotonic()
        self.last_picture = None
        self.last_change = time.monotonic()
        self.longest_still = 0.0
        self.state = None
        self.restarts = 0
        self.overtime = 0.0

    def look(self):
        """A screenshot: is the picture still changing, and which state shows."""
        shot = self.game.shot()
        now = time.monotonic()
        if shot.rgb != self.last_picture:
            self.longest_still = max(self.longest_still, now - self.last_change)
            self.last_picture, self.last_change = shot.rgb, now
        logo = driver.match_fraction(shot, self.game.logo_points()) > 0.9
        board = driver.match_fraction(shot, self.game.board_points()) > 0.9
        state = "menu" if logo else "round" if board else None
        if state and state != self.state:
            self.visits[state] += 1
        if state:
            # Counted once the state has been shown for a moment: loads are done.
            count = live_textures(self.log_path)
            if state == self.state and count is not None:
                self.textures[state].add(count)
        self.state = state
        return now - self.last_change

    def burst(self):
        W = self.game.screen.W
        for _ in range(self.rng.randint(10, 30)):
            x, y = self.rng.uniform(0, W - 1), self.rng.uniform(0, 599)
            roll = self.rng.random()
            if roll < 0.5:
                self.game.move_to(x, y)
                self.actions["move"] += 1
            elif self.state == "menu" and EXIT_ROW_Y <= y < EXIT_ROW_Y + EXIT_ROW_SPAN:
                continue  # the menu's Exit row would end the soak
            else:
                button = driver.LEFT if roll < 0.8 else driver.RIGHT
                if self.state == "menu" and LEVEL_ROW_Y <= y < EXIT_ROW_Y:
                    # The level row: a right click lowers the level. Play does
                    # nothing on a locked level, and a level raised by a click
                    # that landed as the menu came up must come back down.
                    button = driver.RIGHT
                self.game.click(x, y, button=button, hold=self.rng.uniform(0.02, 0.12))
                self.actions["left" if button == driver.LEFT else "right"] += 1
        if self.rng.random() < 0.35:
            self.look()
            if self.state == "round":  # Escape in the menu would quit: only in rounds
                self.game.key("Escape")
                self.actions["escape"] += 1

    def go(self, seconds, restart):
        """Random input for the given seconds. A clean quit late in the run can
        leave no game that lived past its warm-up; the run then goes on, for at
        most OVERTIME_SHARE more, until one has."""
        start = time.monotonic()
        next_rss = start
        warm_up = seconds * WARM_UP_SHARE
        while True:
            elapsed = time.monotonic() - start
            if elapsed >= seconds * (1 + OVERTIME_SHARE):
                break
            if elapsed >= seconds:
                if rss_growth_by_game(self.rss, warm_up):
                    break
                self.overtime = elapsed - seconds
            if not self.game.running():
                # A clean quit (a click that reached Exit after all) starts a
                # new game; its resident memory is followed apart, with its own
                # warm-up, and each game that lived long enough is judged.
                if self.game.wait_exit() != 0:
                    return False
                self.game = restart()
                self.restarts += 1
                self.rss.append([])
                self.game_start = self.last_change = time.monotonic()
                continue
            still = self.look()
            if still > HANG_S:
                self.run.check(False, "the picture keeps changing", "unchanged for %.0f s" % still)
                return False
            # Memory is sampled just after a look that told the state: in
            # between (wipes, banners, sparks over the board's edge) a sample
            # could not be put with either state.
            if self.state and time.monotonic() >= next_rss:
                kb = rss_kb(self.game.proc.pid)
                if kb:
                    self.rss[-1].append((time.monotonic() - self.game_start, kb, self.state))
                next_rss = time.monotonic() + RSS_SAMPLE_S
            self.burst()
        return True


def scenario(run):
    """Random input through menus and rounds on the sanitizer build."""
    counter = os.environ.get("PINECREST_TEXTURE_COUNTER", "")
    run.require(os.path.exists(counter), "the texture counter library is built", counter)
    # A small quarantine: freed memory comes back after a while, so resident
    # memory can settle within the soak.
    os.environ["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1:verify_asan_link_order=0:quarantine_size_mb=16"
    os.environ.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    with run.xserver() as x:
        box = run.sandbox()
        log_path = os.path.join(box.root, "textures.log")
        games = []

        def start():
            if os.path.exists(log_path):
                os.remove(log_path)
            game = run.start_game(box, x, extra_env={"LD_PRELOAD": counter, "PINECREST_TEXTURE_LOG": log_path})
            games.append(game)
            run.require(game.wait_for_menu(), "the menu comes up")
            return game

        soak = Soak(run, start(), log_path)
        seconds = MINUTES * 60
        lasted = soak.go(seconds, start)
        game = soak.game
        run.check(lasted, "the game runs through %.1f minutes of random input" % MINUTES,
                  "status %r" % game.proc.poll())
        err = "".join(g.stderr() for g in games)
        run.check(not SANITIZER.search(err), "no sanitizer report", err[-3000:])
        run.log("actions: %r; visits: %r; longest still picture %.1f s; clean quits by the input: %d; "
                "overtime to judge memory: %.0f s" %
                (soak.actions, soak.visits, soak.longest_still, soak.restarts, soak.overtime))
        run.check(soak.visits["round"] >= 2 and soak.visits["menu"] >= 2,
                  "the soak went through menus and rounds more than once", repr(soak.visits))
        for state, counts in soak.textures.items():
            run.check(len(counts) == 1, "every visit of the %s has the same live textures" % state,
                      "counts seen: %r" % sorted(counts))
        run.log("live textures: menu %r, round %r" % (sorted(soak.textures["menu"]), sorted(soak.textures["round"])))
        growth = rss_growth_by_game(soak.rss, seconds * WARM_UP_SHARE)
        for number, state, early, late, count in growth:
            run.log("game %d, resident memory in the %s after the warm-up: median %d kB early, %d kB late, "
                    "growth %d kB (%d samples)" % (number, state, early, late, late - early, count))
            run.check(late - early <= RSS_GROWTH_LIMIT_KB, "resident memory in the %s stays flat after the "
                      "warm-up (game %d)" % (state, number), "grew %d kB" % (late - early))
        run.check(bool(growth), "resident memory was sampled after the warm-up",
                  "samples by game %r, none enough for one state" % [len(s) for s in soak.rss])
        status = game.escape_menu() if soak.state == "menu" else None
        if status is not None:
            run.check(status == 0, "Escape in the menu ends the soaked game cleanly", "status %r" % status)


driver.main(scenario)
