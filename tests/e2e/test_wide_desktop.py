# test_wide_desktop.py -- the game on a 1920x1080 desktop: the logical screen is
# 1066.67 units wide on the 800x600 display, and the pictures, the menu's hit
# areas, the board and the reticle all follow that width.
import driver

WIDE_W = 600.0 * 1920 / 1080   # 1066.67 logical units
LOCKED_2 = "Level 2 Locked - Play 1 First"


def scenario(run):
    """A wide desktop: splash, menu, hit areas, board and a won round in 1066.67 units."""
    with run.xserver(width=1920, height=1080) as x:
        box = run.sandbox()
        box.write_level(1, driver.ONE_CLICK_LEVEL)
        game = run.start_game(box, x, logical_width=WIDE_W)
        screen = game.screen

        run.check(game.wait_for_splash(), "the splash picture is centred on 1066.67 units (x from 277.33)")
        run.require(game.wait_for_menu(), "the menu logo is centred on 1066.67 units")
        run.require(game.open_menu_items(), "the item list opens")
        shot = game.shot()
        game.save_shot("wide-menu", shot)
        run.check(game.menu_text_shown(shot, 0, "Play") and game.menu_text_shown(shot, 3, "Exit"),
                  "the menu items are centred on 1066.67 units")

        # The items answer from x = 277.33 to 789.33 units: display pixels 208 to 592.
        # On an 800-unit screen they would answer from pixel 144 to 656.
        level_row = driver.MENU_ROW_Y[2] + 16
        outside_left, inside_left = 200 / screen.sx, 212 / screen.sx
        outside_right, inside_right = 600 / screen.sx, 588 / screen.sx

        game.click(outside_left, level_row)
        run.check(not game.watch(lambda s: not game.menu_text_shown(s, 2, "Play Level 1"), 1.5, "left-miss"),
                  "a click at pixel 200 (266.7 units) misses the level item")
        game.click(inside_left, level_row)
        run.check(game.watch(lambda s: game.menu_text_shown(s, 2, LOCKED_2, driver.RED), 5, "left-hit"),
                  "a click at pixel 212 (282.7 units) hits it: level 2, locked")
        game.click(outside_right, level_row, driver.RIGHT)
        run.check(not game.watch(lambda s: not game.menu_text_shown(s, 2, LOCKED_2, driver.RED), 1.5, "right-miss"),
                  "a right click at pixel 600 (800 units) misses the level item")
        game.click(inside_right, level_row, driver.RIGHT)
        run.check(game.watch(lambda s: game.menu_text_shown(s, 2, "Play Level 1"), 5, "right-hit"),
                  "a right click at pixel 588 (784 units) hits it: back to level 1")

        run.require(game.start_round(), "the board rests at x = 142 units (pixel 106.5)")
        game.save_shot("wide-board")
        run.require(game.wait_for_play(), "the clock keeps its place from the right edge and runs")
        game.click_cell_corner(*driver.ONE_CLICK_BLOCK)
        run.check(game.wait_for_banner(won=True),
                  "the reticle follows the wide board: the winning click wins, the banner rests off centre by (512 + W) / 80")
        game.save_shot("wide-win")

        game.key("Escape")
        run.require(game.wait_for_menu(), "Escape returns to the menu")
        game.key("Escape")
        status = game.wait_exit(timeout=20)
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)


driver.main(scenario)
