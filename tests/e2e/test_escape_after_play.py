# test_escape_after_play.py -- Escape pressed just after Play, while the menu's
# closing wipe runs, does not turn the choice into Quit: the round starts.
import driver


def scenario(run):
    """Play, then Escape during the closing wipe: the game goes on into the round."""
    with run.xserver() as x:
        box = run.sandbox()
        game = run.start_game(box, x)
        run.require(game.wait_for_menu(), "the menu comes up")
        run.require(game.open_menu_items(), "the item list opens")

        logo = game.logo_points()
        run.require(game.choose_menu_item(0, lambda s: driver.match_fraction(s, logo) < 0.9, "play-not-taken"),
                    "Play is taken: the closing wipe starts")
        board = game.board_points()
        presses = 0
        # Escape, again and again, for as long as the wipe is still on its way.
        while presses < 5 and driver.match_fraction(game.shot(), board) < 0.5 and game.running():
            game.key("Escape")
            presses += 1
        run.log("Escape pressed %d times during the wipe" % presses)
        run.require(presses > 0, "Escape was pressed before the round showed")
        run.check(game.wait_for_board(), "the round comes up all the same")
        run.check(game.running(), "the game did not quit")

        run.require(game.escape_round(), "Escape in the round returns to the menu")
        status = game.escape_menu()
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)


driver.main(scenario)
