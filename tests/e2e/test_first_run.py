# test_first_run.py -- a player's very first start: no save file yet, the splash
# with its build lines, the menu and its four items, and Exit ends the game cleanly.
import re

import driver


def scenario(run):
    """First run: splash lines, menu reached, reading diagnostic, Exit quits with 0."""
    with run.xserver() as x:
        box = run.sandbox()
        game = run.start_game(box, x)

        run.check(game.wait_for_stderr(driver.report_pattern("splash", "SPLASH_init", r"Public Demo #2")),
                  "the splash names the demo")
        run.check(game.wait_for_stderr(driver.report_pattern(
            "splash", "SPLASH_init",
            r"Build number #0153 at [A-Z][a-z]{2} [ \d]\d \d{4} \d\d:\d\d:\d\d")),
            "the splash prints the build number, date and time")
        run.check(game.wait_for_stderr(driver.report_pattern(
            "splash", "SPLASH_init", r"Will write savegames to %s\n" % re.escape(box.home))),
            "the splash names the home folder the save goes to")

        run.check(game.wait_for_splash(), "the splash picture is shown, centred")
        game.save_shot("splash")
        run.require(game.wait_for_menu(), "the main menu's logo comes up after the splash")
        game.save_shot("menu-title")

        run.check(len(re.findall(driver.SAVE_READ_PROBLEM, game.stderr())) == 1,
                  "with no save file the menu reports the reading problem once")

        run.require(game.open_menu_items(), "a click on the title opens the item list")
        shot = game.shot()
        game.save_shot("menu-items", shot)
        for row, text in enumerate(("Play", "Difficulty: Easy", "Play Level 1", "Exit")):
            run.check(game.menu_text_shown(shot, row, text), "menu row %d reads %r in white" % (row, text))

        status = game.exit_from_menu()
        run.check(status == 0, "Exit ends the game with status 0", "status %r" % status)
        err = game.stderr()
        run.check(err.endswith("\n"), "the game ends standard error with a line break")
        run.check("missing" not in err.lower(), "a complete data tree gives no missing-data report",
                  repr(err[-400:]))
        run.check(box.read_save() is None, "quitting from the menu writes no save file")


driver.main(scenario)
