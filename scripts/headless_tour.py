#!/usr/bin/env python3
# headless_tour.py -- plays a short tour of Pinecrest on an X display with no one
# watching (the virtual display of scripts/virtual-display.sh) and saves
# screenshots of what it shows.  Usage: headless_tour.py BUILD_DIR SHOT_DIR
"""Starts a copy of the game with a home folder of its own on the display in
$DISPLAY, through the whole-game test driver (the package tests/e2e/driver):
waits for the splash lines on standard error, shoots the splash, the title and
the item list, starts level 1 and shoots the round, leaves it with Escape and
chooses Exit. Every step waits on what the screen shows; whatever happens, the game is
ended (by Exit, or by its id)."""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import driver  # noqa: E402  (found by the path above)

SPLASH_LINES = ("Public Demo #2", "Build number #0153 at ", "Will write savegames to ")


def shoot(run, game, shot_dir, name, shot=None):
    path = os.path.join(shot_dir, name)
    (shot or game.shot()).save_png(path)
    run.log("  shot %s" % name)


def tour(run, shot_dir):
    os.makedirs(shot_dir, exist_ok=True)
    with run.xserver(display=os.environ["DISPLAY"]) as x:
        width, height = x.size()   # the game's logical screen is 600 units high, 800 or wider
        box = run.sandbox()
        game = run.start_game(box, x, logical_width=max(800.0, 600.0 * width / height))
        lines = "|".join(re.escape(line) for line in SPLASH_LINES)
        run.require(game.wait_for_stderr(lines, count=len(SPLASH_LINES)), "the splash writes its lines")
        for line in game.stderr().splitlines():
            if any(mark in line for mark in SPLASH_LINES):
                run.log("  " + line)

        # The splash while its opening wipe uncovers it (if a screenshot
        # catches it), then whole.
        points = game.splash_points()
        opening = game.watch(lambda s: 0.1 < driver.match_fraction(s, points) < 0.8, 30, None)
        if opening:
            shoot(run, game, shot_dir, "01-splash-opening.png")
        run.require(game.wait_for_splash(), "the splash picture is shown")
        shoot(run, game, shot_dir, "02-splash.png")
        run.require(game.wait_for_menu(), "the main menu comes up")
        shoot(run, game, shot_dir, "03-title.png")
        run.require(game.open_menu_items(), "a click opens the item list")
        shoot(run, game, shot_dir, "04-menu.png")

        run.require(game.start_round(), "Play starts a round")
        run.require(game.wait_for_play(), "the countdown ends")
        shoot(run, game, shot_dir, "05-round.png")
        run.require(game.escape_round(), "Escape returns to the menu")
        run.require(game.open_menu_items(), "the item list opens again")
        shoot(run, game, shot_dir, "06-menu-again.png")
        status = game.exit_from_menu()
        run.check(status == 0, "the game quit by its Exit item", "status %r" % status)


def main():
    if len(sys.argv) != 3:
        print(__doc__.split("\n")[0])
        print("usage: headless_tour.py BUILD_DIR SHOT_DIR")
        return 2
    if not os.environ.get("DISPLAY"):
        print("headless_tour.py needs an X display (run it through scripts/virtual-display.sh)")
        return 2
    shot_dir = os.path.abspath(sys.argv[2])
    run = driver.Run(sys.argv[1])
    try:
        tour(run, shot_dir)
    except driver.StepFailed as failure:
        run.log("the tour stopped: %s" % failure)
    finally:
        run.finish()
    print("screenshots in %s:" % shot_dir)
    for name in sorted(os.listdir(shot_dir)):
        print("  " + name)
    return 1 if run.failed else 0


if __name__ == "__main__":
    sys.exit(main())
