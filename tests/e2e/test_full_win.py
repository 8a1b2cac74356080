# test_full_win.py -- a whole won round: a level whose princess is one turn from
# the exit, won with one left click after the countdown; the win banner, the
# saved progress and the next level.
import driver


def scenario(run):
    """A full win: one click wins, the banner shows, 2,1,1 is saved, level 2 follows."""
    with run.xserver() as x:
        box = run.sandbox()
        box.write_level(1, driver.ONE_CLICK_LEVEL)
        game = run.start_game(box, x)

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
        run.check(game.clear_time_shown(shot), "the win shows its Clear Time line")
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
