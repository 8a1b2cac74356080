# test_loss.py -- a round lost by waiting out the 30-second clock: the loss
# banner, a left click to retry the same level, a right click back to the menu.
import driver


def scenario(run):
    """A loss: the clock runs out, left click retries, right click returns to the menu."""
    with run.xserver() as x:
        box = run.sandbox()
        box.write_level(1, driver.ONE_CLICK_LEVEL)   # nothing on it moves without a click
        game = run.start_at_menu_items(box, x)
        run.require(game.start_round(), "Play slides the board in")
        run.require(game.wait_for_play(), "the countdown ends and the clock runs")
        game.move_to(game.screen.W / 2, 580)   # out of the way, no click

        # A round lasts 30 s; a loaded machine stretches it (the game loses
        # ticks rather than catching up), so the waits are generous.
        run.check(game.watch(game.clock_is_red, 300, "clock-never-red", interval=1.0),
                  "the clock runs down and turns red in its last 5 seconds")
        run.check(not game.shot_shows_banner(won=False), "no loss banner while time is left")
        run.require(game.wait_for_banner(won=False, timeout=120), "the loss banner shows when the clock runs out")
        shot = game.shot()
        game.save_shot("loss", shot)
        run.check(game.clock_shows(shot, "0.0"), "the clock reads 0.0")
        run.check(not game.shot_shows_banner(won=True, shot=shot), "it is not the win banner")
        run.check(not game.clear_time_shown(shot), "a loss shows no Clear Time line")
        run.check(game.princess_at(shot, *driver.ONE_CLICK_START), "the princess never moved")

        run.require(game.dismiss_banner(won=False), "a left click takes the loss banner away")
        run.require(game.wait_for_next_board(), "the board slides out and in again")
        run.check(game.caption_shown(game.shot(), 1, 2), "the retry is Level 1 again")
        run.require(game.wait_for_play(), "the retry opens with a full clock that runs again")
        run.check(box.read_save() is None, "a loss saves nothing")

        run.require(game.wait_for_banner(won=False, timeout=400, interval=1.0), "the retry is lost too")
        run.require(game.dismiss_banner(won=False, button=driver.RIGHT), "a right click takes the banner away")
        run.check(game.wait_for_menu(), "the right click returns to the menu")
        run.check(box.read_save() is None, "leaving after a loss writes nothing (only a win changes the save)",
                  "save file %r" % box.read_save())

        status = game.escape_menu()
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)


driver.main(scenario)
