# test_gamepad.py -- the whole game by gamepad alone, through a virtual pad:
# Allegro's Linux joystick driver reads js_event records that this test
# writes into a FIFO, which an LD_PRELOAD library (tests/support/
# fake_joystick.cpp) puts in the place of /dev/input/js0. The pad leaves the
# title, takes Play, holds the d-pad to bring the reticle into the board's
# corner, where the princess's block lies, turns it to win, and continues to
# level 2; the pointer never moves.
import glob
import os
import struct
import time

import driver

JS_EVENT_BUTTON, JS_EVENT_AXIS = 0x01, 0x02
AXIS_MAX = 32767
DPAD_X, DPAD_Y = 6, 7              # the d-pad's axes on an Xbox-style pad
FIRST_FACE = 0
PRESS_S = 0.25                     # how long a pad input is held on an idle machine (stretched by patience)
CORNER_START = (0, 0)              # the princess's start: the corner block's top-left cell


def corner_level():
    """The one-click level's idea in the top-left corner: gems and walls
    alternate, so nothing can match; the princess is the top-left cell of the
    corner block, which a held d-pad reaches whatever the tick rate (the
    reticle stops at the board's edge), and a counter-clockwise turn puts her
    right above the exit."""
    rows = [["." if (x + y) % 2 == 0 else "#" for x in range(15)] for y in range(15)]
    for x, y in ((1, 0), (0, 1)):
        rows[y][x] = "."
    rows[0][2] = "#"                   # no third gem in line with the block
    rows[0][0] = "S"
    rows[2][0] = "E"
    return ["".join(row) for row in rows]


def fake_joystick_library(game_dir):
    path = os.environ.get("PINECREST_FAKE_JOYSTICK_LIB", "")
    if path and os.path.exists(path):
        return path
    found = glob.glob(os.path.join(game_dir, "**", "libpinecrest_fake_joystick.so"), recursive=True)
    return found[0] if found else None


class Pad:
    """The writing end of the virtual pad's FIFO."""

    def __init__(self, path):
        os.mkfifo(path)
        self.fd = os.open(path, os.O_RDWR | os.O_NONBLOCK)   # never blocks, whether the game reads yet or not
        self.started = time.monotonic()

    def event(self, kind, number, value):
        ms = int((time.monotonic() - self.started) * 1000) & 0xFFFFFFFF
        os.write(self.fd, struct.pack("<IhBB", ms, value, kind, number))

    def button(self, number, hold=PRESS_S):
        self.event(JS_EVENT_BUTTON, number, 1)
        time.sleep(hold)
        self.event(JS_EVENT_BUTTON, number, 0)
        time.sleep(hold)

    def dpad(self, axis, value, count=1):
        """The pad is read once a tick and a press no tick sees is lost: each
        press lasts about as many of the game's ticks (15, fewer than the 18
        before a held move repeats) on a loaded machine as on an idle one."""
        for _ in range(count):
            hold = driver.patient(PRESS_S)
            self.event(JS_EVENT_AXIS, axis, value)
            time.sleep(hold)
            self.event(JS_EVENT_AXIS, axis, 0)
            time.sleep(hold)

    def hold(self, axes, seconds):
        """Holds the d-pad's axes (number, value) together for seconds."""
        for axis, value in axes:
            self.event(JS_EVENT_AXIS, axis, value)
        time.sleep(seconds)
        for axis, _ in axes:
            self.event(JS_EVENT_AXIS, axis, 0)
        time.sleep(driver.patient(PRESS_S))

    def close(self):
        os.close(self.fd)


def scenario(run):
    """Gamepad only: title, Play, a won round and the next level, with no mouse input."""
    library = fake_joystick_library(run.game_dir)
    run.require(library is not None, "the virtual pad's library is built (pinecrest_fake_joystick)")
    with run.xserver() as x:
        box = run.sandbox()
        box.write_level(1, corner_level())
        pad = Pad(os.path.join(box.root, "pad"))
        resting = (driver.DISPLAY_W - 8, driver.DISPLAY_H - 8)
        x.tool("xdotool", "mousemove", str(resting[0]), str(resting[1]))
        asan = os.environ.get("ASAN_OPTIONS", "")
        env = {"LD_PRELOAD": library, "PINECREST_FAKE_JOYSTICK": os.path.join(box.root, "pad"),
               # the sanitizer build's runtime would refuse a library loaded before it
               "ASAN_OPTIONS": (asan + ":" if asan else "") + "verify_asan_link_order=0"}
        game = run.start_game(box, x, extra_env=env)
        try:
            run.require(game.wait_for_menu(), "the menu comes up")
            # Allegro puts the pointer in the middle of the window as the game starts;
            # from here on nothing moves it.
            pointer = x.tool("xdotool", "getmouselocation").split()[:2]
            play = game.menu_text_points(0, "Play")
            run.require(game.act_until(lambda: pad.button(FIRST_FACE), lambda s: driver.ink_fraction(s, play) > 0.9,
                                       "title-keeps-pad"),
                        "the first face button leaves the title")
            logo = game.logo_points()
            # Up stops at Play: five reach it from any item (the first press
            # starts from the item under the resting mouse, if any).
            pad.dpad(DPAD_Y, -AXIS_MAX, 5)
            run.require(game.act_until(lambda: pad.button(FIRST_FACE), lambda s: driver.match_fraction(s, logo) < 0.6,
                                       "play-not-taken"),
                        "d-pad up to Play and the first face button take it")
            run.require(game.wait_for_board(), "the board slides into its place")
            run.require(game.wait_for_play(), "the countdown ends and the clock runs")

            banner = game.banner_points(True)
            won = False
            for attempt in range(3):
                if not game.princess_at(game.shot(), *CORNER_START):
                    break
                # Held left and up, the reticle repeats its steps until the
                # board's edge stops it (14 steps take 70 ticks on an idle machine).
                pad.hold(((DPAD_X, -AXIS_MAX), (DPAD_Y, -AXIS_MAX)), driver.patient(3.0))
                # The pad is read once a tick, so a press no tick sees is lost:
                # the turn is pressed again, held longer, until the banner shows
                # (on the princess's block the first press taken wins).
                if game.act_until(lambda hold: pad.button(FIRST_FACE, max(hold, PRESS_S)),
                                  lambda s: driver.match_fraction(s, banner) > 0.85, "no-win-yet", timeout=60):
                    won = True
                    break
                run.log("attempt %d did not win; the d-pad again" % (attempt + 1))
            run.require(won, "the held d-pad brings the reticle onto the princess's corner block and the face button wins")
            run.require(game.act_until(lambda: pad.button(FIRST_FACE), lambda s: driver.match_fraction(s, banner) < 0.5,
                                       "banner-stays"),
                        "the first face button takes the win banner away")
            run.require(game.wait_for_next_board(), "the board slides out and the next one slides in")
            run.check(game.caption_shown(game.shot(), 2, 1), "the next round is captioned Level 2")
            where = x.tool("xdotool", "getmouselocation")
            run.check(where.split()[:2] == pointer, "the pointer never moved",
                      where)
        finally:
            pad.close()


driver.main(scenario)
