# test_locked_levels.py -- levels beyond the unlocked one: shown in red and not
# playable; after winning level 1 (and continuing) level 2 is playable at Easy,
# and a change to Medium or Hard, where it is still locked, brings the level
# item down to level 1.
import driver

LOCKED_2 = "Level 2 Locked - Play 1 First"
LONG_PRESS = 0.5   # seen by the game even at a few frames a second


def scenario(run):
    """Locked levels: level 2 is red and Play does nothing; after the win it is playable."""
    with run.xserver() as x:
        box = run.sandbox()
        box.write_level(1, driver.ONE_CLICK_LEVEL)
        game = run.start_at_menu_items(box, x)
        locked = lambda s: game.menu_text_shown(s, 2, LOCKED_2, driver.RED)
        run.check(game.choose_menu_item(2, locked, "no-locked-text"),
                  "a left click on the level item asks for level 2, shown locked in red")
        game.save_shot("locked")

        game.click_menu_item(0, hold=LONG_PRESS)
        logo = game.logo_points()
        left = driver.wait_until(lambda: driver.match_fraction(game.shot(), logo) < 0.9, 5.0, driver.SHOT_POLL_S)
        run.check(not left, "Play on a locked level leaves the menu where it is (watched for 5 s)")
        run.check(locked(game.shot()), "level 2 is still shown locked")

        run.check(game.choose_menu_item(2, lambda s: game.menu_text_shown(s, 2, "Play Level 1", unlike="Play Level 2"),
                                        "no-level-1", button=driver.RIGHT),
                  "a right click on the level item goes back to level 1, in white")

        run.require(game.start_round(), "level 1 is playable")
        run.require(game.wait_for_play(), "the countdown ends")
        run.require(game.win_by_clicking(driver.ONE_CLICK_BLOCK, driver.ONE_CLICK_START), "level 1 is won")
        run.require(game.dismiss_banner(won=True), "a left click continues")
        run.require(game.wait_for_next_board(), "continuing loads level 2")
        run.check(box.read_save() == [2, 1, 1], "the win unlocked level 2 at Easy", "save %r" % box.read_save())

        run.require(game.escape_round(), "Escape returns to the menu")
        status = game.escape_menu()
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)

        # A new start reads the progress from the save file alone.
        game = run.start_game(box, x)
        run.require(game.wait_for_menu(), "the game starts again")
        run.require(game.open_menu_items(), "the item list opens")
        run.check(game.choose_menu_item(2, lambda s: game.menu_text_shown(s, 2, "Play Level 2", unlike="Play Level 1"),
                                        "no-level-2"),
                  "the level item now offers level 2, in white: it is unlocked")

        # Level 2 is locked at Medium: the change of difficulty brings the
        # level down to the highest open there, and a change never raises it.
        for difficulty in ("Medium", "Hard", "Easy"):
            shown = lambda s: (game.menu_text_shown(s, 1, "Difficulty: " + difficulty)
                               and game.menu_text_shown(s, 2, "Play Level 1", unlike="Play Level 2"))
            ok = game.choose_menu_item(1, shown, "difficulty-" + difficulty)
            run.check(ok, "at %s the level item reads 'Play Level 1' in white" % difficulty)
        run.check(game.choose_menu_item(2, lambda s: game.menu_text_shown(s, 2, "Play Level 2", unlike="Play Level 1"),
                                        "no-level-2-again"),
                  "at Easy a left click on the level item offers level 2 again, in white")

        run.require(game.start_round(), "Play now starts level 2")
        run.check(game.caption_shown(game.shot(), 2, 1), "the round is captioned Level 2")

        run.require(game.escape_round(), "Escape returns to the menu")
        status = game.escape_menu()
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)


driver.main(scenario)
