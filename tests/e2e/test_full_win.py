# test_full_win.py -- a whole won round: a level whose princess is one turn from
# the exit, won with one left click after the countdown; the win banner, the
# saved progress, the best time (its file and "New best!") and the next level.
import os
import re

import driver

NEW_BEST = ("New best!", driver.END_BEST_TOP, 28, -8, driver.GOLD)   # text, y, size, spacing, colour


def new_best_shown(game, shot):
    text, y, size, spacing, colour = NEW_BEST
    x = (game.screen.W - (size + spacing) * len(text)) / 2
    points = game.screen.text_points(game.font(), text, x, y, size, spacing)
    return driver.ink_fraction(shot, points, colour) > 0.8


def scenario(run):
    """A full win: one click wins, the banner shows, 2,1,1 is saved, level 2 follows."""
    with run.xserver() as x:
        box = run.sandbox()
        box.write_level(1, driver.ONE_CLICK_LEVEL)
        config = os.path.join(box.root, "config")
        best_times = os.path.join(config, "pinecrest", "best-times")
        game = run.start_game(box, x, extra_env={"XDG_CONFIG_HOME": config})

        run.require(game.wait_for_menu(), "the menu comes up")
        run.require(game.open_menu_items(), "the item list opens")
        run.require(game.start_round(), "Play slides the board into its place")
        shot = game.shot()
        run.check(game.caption_shown(shot, 1, 2), "the round is captioned Level 1")
        run.check(game.princess_at(shot, *driver.ONE_CLICK_START), "the princess stands on her start cell")

        run.require(game.wait_for_play(), "the countdown ends and the clock runs")
        run.check(not game.shot_shows_banner(won=True), "no banner before the winning click")
        run.require(game.win_by_clicking(driver.ONE_CLICK_BLOCK, driver.ONE_CLICK_START),
                    "a left click on the princess's block wins: the win banner slides in")
        shot = game.shot()
        game.save_shot("win", shot)
        run.check(not game.princess_at(shot, *driver.ONE_CLICK_START)
                  and game.princess_at(shot, *driver.ONE_CLICK_END, share=0.6),
                  "the princess stands right above the exit (under the reticle)")
        # The banner may rest short of the hourglass before its slide's time is
        # up; the line shows when the slide's time ends.
        run.check(game.watch(game.clear_time_shown, 20, "no-clear-time"), "the win shows its Clear Time line")
        run.check(game.watch(lambda s: new_best_shown(game, s), 20, "no-new-best"),
                  "the first win of the level shows \"New best!\" under the clear time")
        run.check(driver.wait_until(lambda: re.search(r"^easy 1 \d+\.\d$", driver.read_text(best_times), re.M), 20),
                  "the best time of level 1 at Easy is written to $XDG_CONFIG_HOME/pinecrest/best-times",
                  repr(driver.read_text(best_times)))
        run.check(driver.wait_until(lambda: box.read_save() == [2, 1, 1], 60),
                  "the win is saved at once: 2, 1, 1 (level 2 unlocked at Easy)", "save file %r" % box.read_save())

        run.require(game.dismiss_banner(won=True), "a left click takes the win banner away")
        run.require(game.wait_for_next_board(), "the board slides out and the next one slides in")
        run.check(game.caption_shown(game.shot(), 2, 1), "the next round is captioned Level 2")

        run.check(game.escape_round(), "Escape returns to the menu")
        status = game.escape_menu()
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)
        run.check(box.read_save() == [2, 1, 1], "the save file still holds 2, 1, 1")


driver.main(scenario)
