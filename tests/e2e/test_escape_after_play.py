# test_escape_after_play.py -- Escape pressed just after Play, while the menu's
# closing wipe runs, does not turn the choice into Quit: the round starts.
import driver


def scenario(run):
    """Play, then Escape during the closing wipe: the game goes on into the round."""
    with run.xserver() as x:
        game = run.start_at_menu_items(run.sandbox(), x)

        logo = game.logo_points()
        run.require(game.choose_menu_item(0, lambda s: driver.match_fraction(s, logo) < 0.9, "play-not-taken"),
                    "Play is taken: the closing wipe starts")
        # Escape, again, for as long as part of the menu still shows (the wipe is on
        # its way); a press is counted when the menu still shows after it too.
        during = 0
        for _ in range(5):
            if driver.match_fraction(game.shot(), logo) < 0.05 or not game.running():
                break
            game.key("Escape")
            during += driver.match_fraction(game.shot(), logo) >= 0.05
        run.log("Escape pressed %d times with the closing wipe still running" % during)
        run.require(during > 0, "Escape was pressed during the closing wipe")

        board = game.board_points()
        went_on = driver.wait_until(
            lambda: (not game.running() or driver.match_fraction(game.shot(), board) > 0.85
                     or game.wait_for_stderr(driver.SAVE_READ_PROBLEM, count=2, timeout=0)), 120)
        run.check(went_on and game.running(), "the game did not quit: the round came up (or a late press left it)")
        if driver.match_fraction(game.shot(), board) > 0.85:
            run.require(game.escape_round(), "Escape in the round returns to the menu")
        else:
            run.require(game.wait_for_menu(), "the menu is back")
        status = game.escape_menu()
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)


driver.main(scenario)
