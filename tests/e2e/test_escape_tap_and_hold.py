# test_escape_tap_and_hold.py -- Escape as players press it: a tap so short that
# it begins and ends between two frames still leaves the round, and Escape held
# on after the round has left does not quit the game from the menu.
import time

import driver

HOLD_IN_MENU_S = 2.0   # Escape stays down this long after the menu shows (stretched by patience)
REPEAT_DELAY_MS = 150  # the server's key repeat while Escape is held
REPEATS_A_SECOND = 60


def scenario(run):
    """An instant Escape tap leaves a round; Escape held into the menu does not quit."""
    with run.xserver() as x:
        box = run.sandbox()
        game = run.start_at_menu_items(box, x)
        run.require(game.start_round(), "Play starts a round")
        run.require(game.wait_for_play(), "the round is being played")

        # Down and up in one burst: no frame ever sees the key held.
        game.move_to(game.screen.W - 8, 592)
        x.tool("xdotool", "keydown", "Escape", "keyup", "Escape")
        board = game.board_points()
        run.check(game.watch(lambda s: driver.match_fraction(s, board) < 0.6, 60, "tap-missed"),
                  "an Escape tap shorter than a frame leaves the round")
        run.require(game.wait_for_menu(), "the menu comes back")
        items = game.open_menu_items()
        run.require(items, "the item list opens again")

        run.require(game.start_round(), "Play starts another round")
        run.require(game.wait_for_play(), "that round is being played")
        # The server repeats a held key quickly, so the hold sends many repeats:
        # none may read as the key let go and pressed again.
        x.tool("xset", "r", "rate", str(REPEAT_DELAY_MS), str(REPEATS_A_SECOND))
        x.tool("xdotool", "keydown", "Escape")
        try:
            run.check(game.wait_for_menu(), "Escape held leaves the round for the menu")
            deadline = time.monotonic() + driver.patient(HOLD_IN_MENU_S)
            while time.monotonic() < deadline and game.running():
                time.sleep(driver.POLL_S)
            run.check(game.running(), "still held in the menu, Escape does not quit the game")
        finally:
            x.tool("xdotool", "keyup", "Escape")
        logo = game.logo_points()
        run.check(game.running() and driver.match_fraction(game.shot(), logo) > 0.85,
                  "the menu stays after Escape is let go")

        status = game.escape_menu()
        run.check(status == 0, "a new Escape press in the menu quits with status 0", "status %r" % status)


driver.main(scenario)
