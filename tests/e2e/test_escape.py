# test_escape.py -- the Escape key: during a round it leaves for the menu, in
# the menu it ends the game.
import driver


def scenario(run):
    """Escape in a round returns to the menu; Escape in the menu quits."""
    with run.xserver() as x:
        box = run.sandbox()
        game = run.start_at_menu_items(box, x)
        run.require(game.start_round(), "Play starts a round")
        run.require(game.wait_for_play(), "the round is being played")

        run.require(game.escape_round(), "Escape during the round returns to the menu")
        run.check(game.wait_for_stderr(driver.SAVE_READ_PROBLEM, count=2, timeout=5),
                  "entering the menu again reads the save file again")
        run.check(game.running(), "the game is still running in the menu")
        run.check(box.read_save() is None, "leaving a round with Escape saves nothing")

        status = game.escape_menu()
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)
        run.check(game.stderr().endswith("\n"), "standard error ends with a line break")


driver.main(scenario)
