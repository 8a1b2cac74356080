#!/usr/bin/env python3
# headless_tour.py -- plays a short tour of Pinecrest on an X display with no one
# watching (the virtual display of scripts/virtual-display.sh) and saves
# screenshots of what it shows.  Usage: headless_tour.py BUILD_DIR SHOT_DIR
"""Starts the game with a temporary HOME, waits for the splash lines on standard
error, shoots the splash, then (when the menu and gameplay are there) clicks
through the title, starts level 1, shoots the round, leaves it with Escape and
chooses Exit. Whatever happens, the game is ended: by Exit, or by its id."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SPLASH_LINES = ("Public Demo #2", "Build number #0153 at ", "Will write savegames to ")
DARK = 0.01        # mean brightness of a black screen (0..1)
LIT = 0.05         # mean brightness of a screen showing something
WIPE_SECONDS = 1.9  # a wipe takes 107 ticks at 60 Hz
PLAY_AT = (400, 274)   # the "Play" item
EXIT_AT = (400, 382)   # the "Exit" item
TITLE_CLICK_AT = (400, 300)
HOLD_SECONDS = 0.1  # a press lasts several ticks of the 60 Hz poll


class Tour:
    def __init__(self, build_dir, shot_dir):
        self.build_dir = os.path.abspath(build_dir)
        self.shot_dir = os.path.abspath(shot_dir)
        self.home = tempfile.mkdtemp(prefix="pinecrest-home-")
        self.err_path = os.path.join(self.home, "stderr.txt")
        self.shots = []
        self.game = None

    # ---- the game process -------------------------------------------------
    def start(self):
        os.makedirs(self.shot_dir, exist_ok=True)
        env = dict(os.environ, HOME=self.home)
        self.err_file = open(self.err_path, "wb")
        self.game = subprocess.Popen([os.path.join(self.build_dir, "pinecrest")], env=env,
                                     stdout=subprocess.DEVNULL, stderr=self.err_file,
                                     cwd=self.home)
        print(f"started pinecrest (pid {self.game.pid}) with HOME={self.home}")

    def stderr_text(self):
        with open(self.err_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def running(self):
        return self.game is not None and self.game.poll() is None

    def kill(self, why):
        if self.running():
            print(f"ending the game by its id ({self.game.pid}): {why}")
            self.game.send_signal(signal.SIGTERM)
            try:
                self.game.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.game.kill()
                self.game.wait()

    def finish(self):
        self.kill("the tour is over")
        self.err_file.close()
        shutil.rmtree(self.home, ignore_errors=True)

    # ---- waiting on conditions ----------------------------------------------
    def wait_for(self, what, condition, timeout, step=0.1):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.running():
                print(f"the game ended while waiting for {what}")
                return False
            if condition():
                return True
            time.sleep(step)
        print(f"gave up waiting for {what} after {timeout:.0f} s")
        return False

    def brightness(self):
        """Mean brightness of the whole screen, 0..1."""
        ppm = subprocess.run(["import", "-window", "root", "ppm:-"], capture_output=True).stdout
        # P6 header: magic, width, height, maxval, then the pixel bytes.
        fields, at = [], 0
        while len(fields) < 4:
            while ppm[at:at + 1].isspace():
                at += 1
            start = at
            while not ppm[at:at + 1].isspace():
                at += 1
            fields.append(ppm[start:at])
        pixels = ppm[at + 1:]
        return sum(pixels) / (255.0 * max(1, len(pixels)))

    # ---- input and pictures ---------------------------------------------------
    def shoot(self, name):
        path = os.path.join(self.shot_dir, name)
        subprocess.run(["import", "-window", "root", path], check=False)
        self.shots.append(path)
        print(f"  shot {name}")

    def click(self, xy):
        x, y = xy
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=False)
        time.sleep(0.1)
        # Held so that a once-a-tick poll sees the button down.
        subprocess.run(["xdotool", "mousedown", "1"], check=False)
        time.sleep(HOLD_SECONDS)
        subprocess.run(["xdotool", "mouseup", "1"], check=False)

    def key(self, name):
        # With no window manager, keys go to the window under the pointer; the
        # key is held like a button so that a once-a-tick poll sees it down.
        subprocess.run(["xdotool", "mousemove", "400", "300"], check=False)
        subprocess.run(["xdotool", "keydown", name], check=False)
        time.sleep(HOLD_SECONDS)
        subprocess.run(["xdotool", "keyup", name], check=False)

    # ---- the tour ----------------------------------------------------------------
    def run(self):
        self.start()
        if not self.wait_for("the splash lines on standard error",
                             lambda: all(line in self.stderr_text() for line in SPLASH_LINES), 30):
            print(self.stderr_text())
            return 1
        print("splash lines:")
        for line in self.stderr_text().splitlines():
            if any(mark in line for mark in SPLASH_LINES):
                print("  " + line)
        time.sleep(WIPE_SECONDS / 2)
        self.shoot("01-splash-opening.png")
        if self.wait_for("the splash picture", lambda: self.brightness() > LIT, 10):
            time.sleep(1.0)  # the opening wipe has ended: the picture holds
            self.shoot("02-splash.png")
        if not self.wait_for("the closing wipe to end", lambda: self.brightness() < DARK, 15):
            return 0
        if not self.wait_for("the main menu", lambda: self.brightness() > LIT, 8):
            print("the main menu is not there yet: the tour ends after the splash")
            return 0
        time.sleep(WIPE_SECONDS + 0.3)
        self.shoot("03-title.png")
        self.click(TITLE_CLICK_AT)
        time.sleep(0.5)
        self.shoot("04-menu.png")
        self.click(PLAY_AT)
        if not (self.wait_for("the menu to close", lambda: self.brightness() < DARK, 10)
                and self.wait_for("a round", lambda: self.brightness() > LIT, 10)):
            print("gameplay is not there yet: the tour ends at the menu")
            return 0
        time.sleep(5.0)  # the board slides in and the countdown runs
        self.shoot("05-round.png")
        self.key("Escape")
        if not (self.wait_for("the round to close", lambda: self.brightness() < DARK, 10)
                and self.wait_for("the menu again", lambda: self.brightness() > LIT, 10)):
            return 0
        time.sleep(WIPE_SECONDS + 0.3)
        self.click(TITLE_CLICK_AT)
        time.sleep(0.5)
        self.shoot("06-menu-again.png")
        self.click(EXIT_AT)
        try:
            self.game.wait(timeout=10)
            print(f"the game quit by its Exit item (status {self.game.returncode})")
        except subprocess.TimeoutExpired:
            print("Exit did not end the game in 10 s")
        return 0


def main():
    if len(sys.argv) != 3:
        print(__doc__.split("\n")[0])
        print("usage: headless_tour.py BUILD_DIR SHOT_DIR")
        return 2
    if not os.environ.get("DISPLAY"):
        print("headless_tour.py needs an X display (run it through scripts/virtual-display.sh)")
        return 2
    tour = Tour(sys.argv[1], sys.argv[2])
    try:
        status = tour.run()
    finally:
        tour.finish()
    print(f"screenshots in {tour.shot_dir}:")
    for path in tour.shots:
        if os.path.exists(path):
            print(f"  {os.path.basename(path)}")
    return status


if __name__ == "__main__":
    sys.exit(main())
