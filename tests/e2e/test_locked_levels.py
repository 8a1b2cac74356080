# test_locked_levels.py -- levels beyond the unlocked one: shown in red and not
# playable; after winning level 1 (and continuing) level 2 is playable at Easy
# and still locked at Medium and Hard.
import driver

LOCKED_2 = "Level 2 Locked - Play 1 First"


def scenario(run):
    """Locked levels: level 2 is red and Play does nothing; after the win it is playable."""
    with run.xserver() as x:
        box = run.sandbox()
        box.write_level(1, driver.ONE_CLICK_LEVEL)
        game = run.start_game(box, x)

        run.require(game.wait_for_menu(), "the menu comes up")
        run.require(game.open_menu_items(), "the item list opens")
        game.click_menu_item(2)
        run.check(game.watch(lambda s: game.menu_text_shown(s, 2, LOCKED_2, driver.RED), 5, "no-locked-text"),
                  "a left click on the level item asks for level 2, shown locked in red")
        game.save_shot("locked")

        game.click_menu_item(0)
        logo = game.logo_points()
        stays = driver.wait_until(lambda: driver.match_fraction(game.shot(), logo) < 0.9, 3.0)
        run.check(not stays, "Play on a locked level leaves the menu where it is (watched for 3 s)")
        run.check(game.menu_text_shown(game.shot(), 2, LOCKED_2, driver.RED), "level 2 is still shown locked")

        game.click_menu_item(2, driver.RIGHT)
        run.check(game.watch(lambda s: game.menu_text_shown(s, 2, "Play Level 1"), 5, "no-level-1"),
                  "a right click on the level item goes back to level 1, in white")

        run.require(game.start_round(), "level 1 is playable")
        run.require(game.wait_for_play(), "the countdown ends")
        game.click_cell_corner(*driver.ONE_CLICK_BLOCK)
        run.require(game.wait_for_banner(won=True), "level 1 is won")
        game.click(game.screen.W / 2, 500)
        run.require(game.wait_for_next_board(), "continuing loads level 2")
        run.check(box.read_save() == [2, 1, 1], "the win unlocked level 2 at Easy", "save %r" % box.read_save())

        game.key("Escape")
        run.require(game.wait_for_menu(), "Escape returns to the menu")
        run.require(game.open_menu_items(), "the item list opens again")
        shot = game.shot()
        run.check(game.menu_text_shown(shot, 2, "Play Level 2"), "the menu offers level 2, in white")

        for difficulty, text, colour in (("Medium", LOCKED_2, driver.RED),
                                         ("Hard", LOCKED_2, driver.RED),
                                         ("Easy", "Play Level 2", driver.WHITE)):
            game.click_menu_item(1)
            ok = game.watch(lambda s: game.menu_text_shown(s, 1, "Difficulty: " + difficulty)
                            and game.menu_text_shown(s, 2, text, colour), 5, "difficulty-" + difficulty)
            run.check(ok, "at %s level 2 reads %r in %s" % (difficulty, text, "red" if colour == driver.RED else "white"))

        run.require(game.start_round(), "Play now starts level 2")
        run.check(game.caption_shown(game.shot(), 2, 1), "the round is captioned Level 2")

        game.key("Escape")
        run.require(game.wait_for_menu(), "Escape returns to the menu")
        game.key("Escape")
        status = game.wait_exit(timeout=20)
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)


driver.main(scenario)
