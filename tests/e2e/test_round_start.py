# test_round_start.py -- how a round starts, as a player sees it: the countdown
# leaves the princess in sight, a fresh deal stands still (the clock shows 30.0
# and only counts down, no gem moves) until the first click, and the lead-in
# from Play, Continue and Retry to a running clock (printed as figures).
import time

import driver

# The princess in the middle of the board, where the countdown's picture
# stands when she is elsewhere: the one-click level moved to her (level 1),
# and an open board with the exit far away (level 2), lost by waiting.
MIDDLE = (7, 7)


def one_click_level_at(cx, cy):
    """driver.ONE_CLICK_LEVEL with the princess on (cx, cy): a chessboard of
    gems and walls, the one free block turned counter-clockwise puts her right
    above the exit."""
    rows = [["." if (x + y) % 2 == 0 else "#" for x in range(15)] for y in range(15)]
    for x, y in ((cx + 1, cy), (cx, cy + 1), (cx + 1, cy + 1)):
        rows[y][x] = "."
    for x, y in ((cx + 2, cy), (cx - 1, cy + 1), (cx + 1, cy - 1)):
        rows[y][x] = "#"
    rows[cy][cx] = "S"
    rows[cy + 2][cx] = "E"
    return ["".join(row) for row in rows]


def open_level_with_start_at(cx, cy):
    rows = [["."] * 15 for _ in range(15)]
    rows[cy][cx] = "S"
    rows[0][14] = "E"
    return ["".join(row) for row in rows]


def gem_colours(game, shot, colours=4):
    """For each open cell away from the princess, the gem picture it shows
    best, where one shows clearly; {(cx, cy): colour}."""
    seen = {}
    for cy in range(15):
        for cx in range(15):
            if abs(cx - MIDDLE[0]) <= 1 and abs(cy - MIDDLE[1]) <= 2:
                continue
            best, best_share = None, 0.0
            for number in range(1, colours + 1):
                points = game.cell_points(driver.GEM_PICTURE % number, cx, cy)
                share = driver.match_fraction(shot, points) if points else 0.0
                if share > best_share:
                    best, best_share = number, share
            if best_share > 0.85:
                seen[(cx, cy)] = best
    return seen


def princess_seen(game, shot, cx, cy, share=0.85):
    """driver's princess_at with fewer points (every third pixel), so that
    looking for her slows the watch of the clock little."""
    lx, ly = game.screen.cell_corner(cx, cy)
    for frame in range(1, driver.PRINCESS_IDLE_FRAMES + 1):
        picture = game.box.picture("gfx/hero/idle%02d.tga" % frame)
        points = game.screen.sprite_points(picture, (lx, ly - driver.PRINCESS_RISE, driver.CELL, 2 * driver.CELL),
                                           step=3)
        if len(points) >= 10 and driver.match_fraction(shot, points) > share:
            return True
    return False


def watch_countdown(game, start, timeout=180):
    """Screenshots from the board at rest until the clock runs (as
    wait_for_play: "30.0" seen, then two screenshots in a row without it):
    in each of the countdown, is the princess seen on her start cell? Returns
    (clock running, screenshots of the countdown, those showing her, the
    first and the last of them). It must start at once: the countdown after Continue is
    short, and a slow look at the board first can miss all of it."""
    shots = seen = changed = 0
    full_seen = False
    first = last = None
    deadline = time.monotonic() + driver.patient(timeout)
    while time.monotonic() < deadline and game.running():
        shot = game.shot()
        if game.clock_shows(shot, "30.0"):
            if first is None:
                # the wipe may still cover the new board: count from the
                # first screenshot where the board is seen
                if len(gem_colours(game, shot)) < 100:
                    continue
                first = shot
            full_seen, changed, last = True, 0, shot
            shots += 1
            seen += princess_seen(game, shot, *start)
        elif full_seen:
            changed += 1
            if changed >= 2:
                return True, shots, seen, (first, last)
    return False, shots, seen, (first, last)


def countdown_in_sight(run, game, after, running_step):
    """Checks that the princess is seen throughout the countdown that follows
    `after` and that the clock then runs; returns the countdown's first and
    last screenshots (None before the board is seen)."""
    running, shots, seen, ends = watch_countdown(game, MIDDLE)
    run.check(shots > 0 and seen == shots,
              "the princess is seen in every screenshot of the countdown (%s)" % after,
              "%d of %d screenshots" % (seen, shots))
    run.require(running, running_step)
    return ends


def scenario(run):
    """Play, Continue and Retry lead to a running clock; the countdown leaves
    the princess in sight; a fresh deal stands still until the first click."""
    with run.xserver() as x:
        box = run.sandbox()
        box.write_level(1, one_click_level_at(*MIDDLE))
        box.write_level(2, open_level_with_start_at(*MIDDLE))
        game = run.start_game(box, x)
        run.require(game.wait_for_menu(), "the menu comes up")
        run.require(game.open_menu_items(), "the item list opens")
        game.park_pointer()

        # Play: the first round of the visit, the whole countdown.
        started = time.monotonic()
        run.require(game.start_round(), "Play slides the board into its place")
        countdown_in_sight(run, game, "Play", "the countdown ends and the clock runs")
        play_lead_in = time.monotonic() - started

        # Continue: win level 1, click the banner away, level 2 counts down.
        run.require(game.win_by_clicking((MIDDLE[0] + 1, MIDDLE[1] + 1), MIDDLE),
                    "a left click on the princess's block wins")
        run.require(game.wait_for_banner(won=True), "the win banner arrives")
        started = time.monotonic()
        run.require(game.dismiss_banner(won=True), "a left click continues")
        run.require(game.wait_for_board(), "level 2 slides into place")
        first, last = countdown_in_sight(run, game, "Continue", "the countdown ends and the clock runs from 30.0")
        continue_lead_in = time.monotonic() - started
        # The dealt gems: each cell read alike at the countdown's start and
        # end (the board stands still then; a heart or spark passing over a
        # gem can spoil one reading).
        dealt = {}
        if first and last:
            at_end = gem_colours(game, last)
            dealt = {cell: c for cell, c in gem_colours(game, first).items() if at_end.get(cell) == c}

        # A fresh deal stands still: once three seconds of play have gone by
        # with no click (the clock reads 27.0 to 26.0: a second, so a
        # screenshot sees it) the gems seen before play are where they were.
        readings = ["%.1f" % (tenths / 10.0) for tenths in range(260, 271)]
        run.check(game.watch(lambda s: any(game.clock_shows(s, r) for r in readings), 60, "no-27.0"),
                  "with no click the clock counts down from 30.0 to 27.0 .. 26.0")
        later = gem_colours(game, game.shot())
        both = [cell for cell in dealt if cell in later]
        moved = [cell for cell in both if dealt[cell] != later[cell]]
        run.check(len(both) >= 100 and not moved,
                  "no gem moved before the first click",
                  "%d cells seen both times, moved: %r" % (len(both), moved[:10]))
        run.check(game.princess_at(game.shot(), *MIDDLE), "the princess stands on her start cell")

        # Retry: the clock runs out, the loss banner is clicked away.
        run.require(game.wait_for_banner(won=False, timeout=120), "the clock runs out: the loss banner")
        started = time.monotonic()
        run.require(game.dismiss_banner(won=False), "a left click retries")
        run.require(game.wait_for_play(), "the countdown ends and the clock runs")
        retry_lead_in = time.monotonic() - started

        run.log("lead-in to a running clock (seconds, load %.1f): Play %.1f, Continue %.1f, Retry %.1f"
                % (driver.patience(), play_lead_in, continue_lead_in, retry_lead_in))
        print("lead-in to a running clock (seconds): Play %.1f, Continue %.1f, Retry %.1f"
              % (play_lead_in, continue_lead_in, retry_lead_in))
        run.check(game.escape_round(), "Escape returns to the menu")


driver.main(scenario)
