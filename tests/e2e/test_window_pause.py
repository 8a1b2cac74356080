# test_window_pause.py -- the command line (--help, --version, an unknown
# option), the game in an 800x600 window on a wide desktop, the splash cut
# short by a key, and P pausing a round: everything stands still under the
# "Paused" overlay, which hides the board, until P lets the round run again; the input focus moving to
# another window pauses it too, and a click resumes.
import os
import re
import subprocess
import time

import driver

PAUSED = ("Paused", 252, 64, -16)   # text, y, glyph size, spacing (centred)
SPLASH_HOLD_S = 2.75                # the splash picture's hold without a skip


def options_run(box, *args):
    """Runs the game's executable with args and no display: (status, out, err)."""
    done = subprocess.run([os.path.join(box.game, driver.EXECUTABLE)] + list(args),
                          env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": box.home},
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")


def paused_points(game):
    text, y, size, spacing = PAUSED
    width = (size + spacing) * (len(text) - 1) + size
    return game.screen.text_points(game.font(), text, (game.screen.W - width) / 2, y, size, spacing)


def still_parts(game, shot):
    """The pixels of the round clock's text and of the hourglass."""
    rows = [(game.screen.W - 190, 32, game.screen.W, 320)]
    return [shot.pixel(px, py) for x0, y0, x1, y1 in rows
            for py in range(int(y0), int(y1), 3) for px in range(int(x0), int(x1), 3)]


def board_while_paused(game, shot):
    """The pixels of the board's column, the rows of the pause's caption left
    out: (distinct colours, one of them)."""
    left = game.screen.board_rest_x() + 2
    right = left + driver.BOARD_SIZE - 4
    caption_rows = (PAUSED[1] - 4, 362)   # "Paused" and the line under it
    colours = set()
    for ly in range(0, 600, 3):
        if caption_rows[0] <= ly < caption_rows[1]:
            continue
        for lx in range(int(left), int(right), 3):
            colours.add(shot.pixel(*game.screen.px(lx, ly)))
    return colours


def scenario(run):
    """Options; --window on a 16:9 desktop; the splash skipped; a round paused and resumed."""
    box = run.sandbox()
    box.write_level(1, driver.ONE_CLICK_LEVEL)   # nothing on the board moves by itself

    status, out, err = options_run(box, "--help")
    run.check(status == 0 and out.startswith("Usage: pinecrest ") and "--window" in out and err == "",
              "--help prints the usage on standard output with status 0", "%r %r %r" % (status, out, err))
    status, out, err = options_run(box, "--version")
    run.check(status == 0 and re.fullmatch(r"pinecrest \d+\.\d+\.\d+\n", out) and err == "",
              "--version prints the version", "%r %r %r" % (status, out, err))
    status, out, err = options_run(box, "--bogus")
    lines = err.splitlines()
    run.check(status == 2 and out == "" and lines[:1] == ["pinecrest: unknown option '--bogus'"]
              and len(lines) > 1 and lines[1].startswith("Usage: pinecrest "),
              "an unknown option is one error line and the usage on standard error, status 2",
              "%r %r %r" % (status, out, err))

    # On a 16:9 desktop full screen would make the logical screen 1066 wide:
    # the menu found where an 800-wide screen puts it shows the window.
    with run.xserver(width=1280, height=720) as x:
        game = run.start_game(box, x, args=["--window"])
        run.require(game.wait_for_splash(), "the splash shows")
        splash = game.splash_points()
        pressed = time.monotonic()
        skipped = game.act_until(lambda hold: game.key("space", hold),
                                 lambda s: driver.match_fraction(s, splash) < 0.9, "splash-stays", timeout=30)
        # The module test times the hold exactly; here the time is only shown,
        # as a loaded machine can stretch the closing wipe past the hold.
        run.log("the splash started to close %.2f s after the key (the hold is %.2f s)"
                % (time.monotonic() - pressed, SPLASH_HOLD_S))
        run.check(skipped, "after a key the splash closes")
        run.require(game.wait_for_menu(), "the menu comes up, laid out for an 800-wide window")

        run.require(game.open_menu_items(), "the item list opens")
        run.require(game.start_round(), "Play slides the board into its place")
        run.require(game.wait_for_play(), "the clock runs")
        points = paused_points(game)
        run.check(driver.ink_fraction(game.shot(), points) < 0.5, "no Paused overlay while playing")

        run.require(game.act_until(lambda hold: game.key("p", hold),
                                   lambda s: driver.ink_fraction(s, points) > 0.9, "no-pause"),
                    "P shows the Paused overlay")
        first = game.shot()
        time.sleep(1.0)   # a second of pause: the clock would have moved ten tenths
        later = game.shot()
        run.check(still_parts(game, later) == still_parts(game, first),
                  "while paused the clock and the hourglass do not change")
        game.save_shot("paused", first)
        colours = board_while_paused(game, first)
        spread = max(max(c[i] for c in colours) - min(c[i] for c in colours) for i in range(3))
        run.check(spread <= 6, "while paused the board is hidden under one flat colour",
                  "%d colours, channels spread by %d" % (len(colours), spread))

        run.require(game.act_until(lambda hold: game.key("p", hold),
                                   lambda s: driver.ink_fraction(s, points) < 0.5, "stays-paused"),
                    "P again takes the overlay away")
        shot = game.shot()
        run.check(driver.wait_until(lambda: still_parts(game, game.shot()) != still_parts(game, shot), 20),
                  "the round runs again (the clock moves)")

        # Focus lost: another program's window takes the input focus.
        other = driver.OtherWindow(x)
        try:
            window = driver.game_window(x)
            run.require(window is not None, "the game's window is found")
            other.focus(window)
            other.focus()
            run.check(game.watch(lambda s: driver.ink_fraction(s, points) > 0.9, 30, "no-pause-on-focus-loss"),
                      "the focus moving to another window shows the Paused overlay")
            first = game.shot()
            run.check(not driver.wait_until(lambda: still_parts(game, game.shot()) != still_parts(game, first), 1.5),
                      "without the focus the clock stands still")
            other.focus(window)
            run.require(game.act_until(lambda hold: game.click(game.screen.W / 2, 300, hold=hold),
                                       lambda s: driver.ink_fraction(s, points) < 0.5, "stays-paused-after-click"),
                        "a click takes the overlay away")
            shot = game.shot()
            run.check(driver.wait_until(lambda: still_parts(game, game.shot()) != still_parts(game, shot), 20),
                      "the round runs again after the click")
        finally:
            other.close()

        run.check(game.escape_round(), "Escape returns to the menu")
        status = game.escape_menu()
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)


driver.main(scenario)
