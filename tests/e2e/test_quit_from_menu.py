#!/usr/bin/env python3
# test_quit_from_menu.py -- the real game from start to quit: through the
# splash to the menu, into level 1, back out with Escape, and Exit (status 0).
"""Plays pinecrest on the X display in $DISPLAY as a player would: clicks
through the title, starts level 1, presses Escape in the round, and chooses
Exit in the menu.  The process must end by itself with exit status 0.

    python3 test_quit_from_menu.py --game BUILD_DIR
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

DATA_DIRS = ("gfx", "snd", "bgm", "lvl")
BUTTON_HOLD_S = 0.05   # shorter presses fall between two of the game's polls
POLL_S = 0.25          # pause between two looks at the screen
STEP_TIMEOUT_S = 90    # the machine may be busy; every step takes far less

# Places on the 800x600 screen (logical units equal pixels at 4:3).
NEUTRAL = (760, 560)                    # beside the board and the menu items
PLAY = (400, 270)                       # inside the "Play" band
EXIT = (400, 380)                       # inside the "Exit" band
EXIT_TEXT_BOX = (352, 364, 96, 32)      # x, y, w, h of "Exit"
LEVEL_CAPTION_BOX = (32, 564, 98, 18)   # "Level 1" in a round


class Failed(Exception):
    pass


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0
        self.start = time.monotonic()

    def say(self, text):
        print("[%5.1fs] %s" % (time.monotonic() - self.start, text), flush=True)

    def check(self, ok, what, detail=""):
        if ok:
            self.passed += 1
            self.say("PASS " + what)
        else:
            self.failed += 1
            self.say("FAIL " + what + (": " + detail if detail else ""))
        return ok

    def require(self, ok, what, detail=""):
        if not self.check(ok, what, detail):
            raise Failed(what)


def run(args, **kwargs):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)


def make_sandbox(build_dir):
    """A temp folder with the executable, the data tree and its own HOME."""
    box = tempfile.mkdtemp(prefix="pinecrest-quit-")
    shutil.copy2(os.path.join(build_dir, "pinecrest"), box)
    for name in DATA_DIRS:
        source = os.path.join(build_dir, name)
        if os.path.isdir(source):
            shutil.copytree(source, os.path.join(box, name))
    os.mkdir(os.path.join(box, "home"))
    return box


def white_pixels(box):
    """How many pure white pixels the screen shows inside box (x, y, w, h)."""
    x, y, w, h = box
    shot = run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "ppm:-"])
    data = shot.stdout
    if shot.returncode != 0 or not data.startswith(b"P6"):
        return 0
    # Header: P6, width, height, maxval, each followed by whitespace.
    fields, pos = [], 2
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(int(data[start:pos]))
    pixels = data[pos + 1:]
    return sum(1 for i in range(0, len(pixels) - 2, 3)
               if pixels[i] >= 250 and pixels[i + 1] >= 250 and pixels[i + 2] >= 250)


def shows_text(box):
    return white_pixels(box) >= 40


def move(x, y):
    run(["xdotool", "mousemove", str(x), str(y)])


def click(x, y):
    move(x, y)
    run(["xdotool", "mousedown", "1"])
    time.sleep(BUTTON_HOLD_S)
    run(["xdotool", "mouseup", "1"])


def find_window():
    for how in ("--name", "--class"):
        found = run(["xdotool", "search", "--onlyvisible", how, "pinecrest"])
        ids = found.stdout.decode().split()
        if ids:
            return ids[-1]
    return None


def press_escape(window):
    target = ["--window", window] if window else []
    move(*NEUTRAL)  # keys reach the window under the pointer as well
    run(["xdotool", "keydown"] + target + ["Escape"])
    time.sleep(BUTTON_HOLD_S)
    run(["xdotool", "keyup"] + target + ["Escape"])


def wait_for(condition, game, what, action=None):
    """Polls condition until it holds; runs action between looks."""
    deadline = time.monotonic() + STEP_TIMEOUT_S
    while time.monotonic() < deadline:
        if game.poll() is not None:
            raise Failed("the game ended (status %s) while waiting for %s" % (game.returncode, what))
        if condition():
            return True
        if action:
            action()
        time.sleep(POLL_S)
    return False


def scenario(checks, build_dir):
    if not os.environ.get("DISPLAY"):
        raise Failed("no X display in $DISPLAY (run through scripts/virtual-display.sh)")
    if not os.path.isfile(os.path.join(build_dir, "pinecrest")):
        raise Failed("no pinecrest executable in %s" % build_dir)
    box = make_sandbox(build_dir)
    env = dict(os.environ, HOME=os.path.join(box, "home"))
    err_path = os.path.join(box, "stderr.txt")
    game = None
    try:
        with open(err_path, "wb") as err:
            game = subprocess.Popen([os.path.join(box, "pinecrest")], cwd=box, env=env,
                                    stdout=subprocess.DEVNULL, stderr=err)
        checks.say("started pinecrest, pid %d, sandbox %s" % (game.pid, box))

        def stderr_text():
            with open(err_path, "rb") as f:
                return f.read().decode(errors="replace")

        checks.require(wait_for(lambda: "SPLASH_init" in stderr_text(), game, "the splash lines"),
                       "the splash writes its build lines")
        window = None
        wait_for(lambda: find_window() is not None, game, "the window")
        window = find_window()
        checks.check(window is not None, "the game window is visible")

        # The splash ignores clicks; in the menu the first click leaves the
        # title, and further clicks beside the items choose nothing.
        checks.require(wait_for(lambda: shows_text(EXIT_TEXT_BOX), game, "the menu items",
                                action=lambda: click(*NEUTRAL)),
                       "a click through the title shows the menu items")

        click(*PLAY)
        move(*NEUTRAL)
        checks.require(wait_for(lambda: shows_text(LEVEL_CAPTION_BOX), game, "level 1"),
                       "Play starts a round of level 1")

        press_escape(window)
        checks.require(wait_for(lambda: not shows_text(LEVEL_CAPTION_BOX), game, "the round to close",
                                action=lambda: press_escape(window) if shows_text(LEVEL_CAPTION_BOX) else None),
                       "Escape closes the round")
        checks.require(wait_for(lambda: shows_text(EXIT_TEXT_BOX), game, "the menu again",
                                action=lambda: click(*NEUTRAL)),
                       "the menu comes back and its title is clicked through")

        click(*EXIT)
        move(*NEUTRAL)
        try:
            status = game.wait(timeout=STEP_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            status = None
        checks.require(status is not None, "the game ends by itself after Exit")
        checks.check(status == 0, "exit status 0", "status %s" % status)
        text = stderr_text()
        checks.check(text.endswith("\n"), "standard error ends with the closing line break", repr(text[-80:]))
        checks.check("Build number #" in text, "the splash named its build", repr(text[:200]))
    finally:
        if game is not None and game.poll() is None:
            checks.say("killing the game, pid %d" % game.pid)
            game.kill()
            game.wait()
        if checks.failed:
            checks.say("standard error of the game:\n" + open(err_path, "rb").read().decode(errors="replace")
                       if os.path.exists(err_path) else "no standard error captured")
        shutil.rmtree(box, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--game", required=True, help="build folder with pinecrest and its data tree")
    build_dir = os.path.abspath(parser.parse_args().game)
    checks = Checks()
    try:
        scenario(checks, build_dir)
    except Failed as failure:
        if checks.failed == 0:
            checks.check(False, str(failure))
        checks.say("stopped: %s" % failure)
    except Exception as error:  # a fault of the test itself counts as a failure
        checks.check(False, "the test ran without error", repr(error))
    print("%d passed, %d failed" % (checks.passed, checks.failed), flush=True)
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
