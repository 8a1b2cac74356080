# test_quit_from_menu.py -- the real game from start to quit: through the
# splash to the menu, into level 1, back out with Escape, and Exit (status 0).
import driver


def scenario(run):
    """Start to quit: the title clicked through, level 1 started, Escape as soon
    as the board rests (in the countdown), and Exit ends the game by itself."""
    with run.xserver() as x:
        box = run.sandbox()
        game = run.start_game(box, x)

        run.require(game.wait_for_stderr(driver.report_pattern("splash", "SPLASH_init", r"Build number #")),
                    "the splash writes its build lines")
        run.check(driver.wait_until(game.window_id, 60), "the game window is visible")
        run.require(game.wait_for_menu(), "the menu comes up")
        run.require(game.open_menu_items(), "a click through the title shows the menu items")

        run.require(game.start_round(), "Play starts a round")
        run.check(game.caption_shown(game.shot(), 1, 2), "the round is captioned Level 1")
        run.require(game.escape_round(), "Escape in the countdown closes the round and the menu comes back")
        run.require(game.open_menu_items(), "the title is clicked through again")

        status = game.exit_from_menu()
        run.require(status is not None, "the game ends by itself after Exit")
        run.check(status == 0, "Exit ends the game with status 0", "status %r" % status)
        text = game.stderr()
        run.check(text.endswith("\n"), "standard error ends with the closing line break", repr(text[-80:]))


driver.main(scenario)
