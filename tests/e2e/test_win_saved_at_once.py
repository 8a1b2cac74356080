# test_win_saved_at_once.py -- a won level is saved the moment the round is won:
# leaving the win display by a right click ("Return To The Menu") or by Escape
# keeps it, and the menu then offers the next level, which Play starts once.
import driver


def caption_is(game, shot, level, other):
    """The round's caption reads "Level <level>": the ink only its last digit
    has is lit, the ink only <other>'s would have is dark."""
    x, y, size, spacing = driver.LEVEL_CAPTION
    mine = game.exclusive_ink("Level %d" % level, "Level %d" % other, x, y, size, spacing)
    theirs = game.exclusive_ink("Level %d" % other, "Level %d" % level, x, y, size, spacing)
    return driver.ink_fraction(shot, mine) > 0.85 and driver.ink_fraction(shot, theirs) < 0.3


def scenario(run):
    """Win level 1 from 1 1 1, leave the win display: the file says 2 1 1 at once."""
    with run.xserver() as x:
        for way in ("right-click", "Escape"):
            box = run.sandbox("sandbox-" + way, save=[1, 1, 1])
            box.write_level(1, driver.ONE_CLICK_LEVEL)
            game = run.start_game(box, x)
            run.require(game.wait_for_menu(), "%s: the menu comes up" % way)
            run.require(game.open_menu_items(), "%s: the item list opens" % way)
            run.require(game.start_round(), "%s: Play starts level 1" % way)
            run.require(game.wait_for_play(), "%s: the countdown ends" % way)
            run.require(game.win_by_clicking(driver.ONE_CLICK_BLOCK, driver.ONE_CLICK_START),
                        "%s: level 1 is won" % way)
            run.check(driver.wait_until(lambda: box.read_save() == [2, 1, 1], 10),
                      "%s: the win is in the save file while the win display shows" % way,
                      "save %r" % box.read_save())

            if way == "right-click":
                run.require(game.dismiss_banner(won=True, button=driver.RIGHT),
                            "a right click on the win display returns to the menu")
                run.require(game.wait_for_menu(), "the menu comes back")
            else:
                run.require(game.escape_round(), "Escape on the win display returns to the menu")
            run.check(box.read_save() == [2, 1, 1], "%s: the save file still says 2 1 1" % way,
                      "save %r" % box.read_save())

            run.require(game.open_menu_items(), "%s: the item list opens again" % way)
            offered = lambda s: game.menu_text_shown(s, 2, "Play Level 2", driver.WHITE, unlike="Play Level 1")
            run.check(game.watch(offered, 20, "no-level-2"),
                      "%s: the menu offers level 2, in white: it is unlocked" % way)

            if way == "Escape":
                run.require(game.start_round(), "Play starts the next round")
                run.check(game.watch(lambda s: caption_is(game, s, 2, 3), 20, "caption-not-level-2"),
                          "the round is level 2, not level 3")
                run.require(game.escape_round(), "Escape returns to the menu")
                run.check(box.read_save() == [2, 1, 1], "level 3 stays locked", "save %r" % box.read_save())

            status = game.escape_menu()
            run.check(status == 0, "%s: Escape in the menu quits with status 0" % way, "status %r" % status)


driver.main(scenario)
