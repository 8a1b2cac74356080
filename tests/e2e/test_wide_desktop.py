# test_wide_desktop.py -- the game on a 1920x1080 desktop: the logical screen is
# 1066.67 units wide on the 800x600 display, and the pictures, the menu's hit
# areas, the board and the reticle all follow that width.
import driver

WIDE_W = 600.0 * 1920 / 1080   # 1066.67 logical units
LOCKED_2 = "Level 2 Locked - Play 1 First"
LONG_PRESS = 0.5               # seen by the game even at a few frames a second


def scenario(run):
    """A wide desktop: splash, menu, hit areas, board and a won round in 1066.67 units."""
    with run.xserver(width=1920, height=1080) as x:
        box = run.sandbox()
        box.write_level(1, driver.ONE_CLICK_LEVEL)
        game = run.start_game(box, x, logical_width=WIDE_W)
        screen = game.screen
        level_1 = lambda s: game.menu_text_shown(s, 2, "Play Level 1", unlike="Play Level 2")
        locked_2 = lambda s: game.menu_text_shown(s, 2, LOCKED_2, driver.RED)

        run.check(game.wait_for_splash(), "the splash picture is centred on 1066.67 units (x from 277.33)")
        run.require(game.wait_for_menu(), "the menu logo is centred on 1066.67 units")
        run.require(game.open_menu_items(), "the item list opens")
        shot = game.shot()
        game.save_shot("wide-menu", shot)
        run.check(game.menu_text_shown(shot, 0, "Play") and game.menu_text_shown(shot, 3, "Exit"),
                  "the menu items are centred on 1066.67 units")

        # The items answer from x = 277.33 to 789.33 units: display pixels 208
        # to 592. On an 800-unit screen they would answer from 144 to 656.
        level_row = driver.MENU_ROW_Y[2] + 16
        game.click(200 / screen.sx, level_row, hold=LONG_PRESS)
        run.check(not game.watch(lambda s: not level_1(s), 3, None),
                  "a click at pixel 200 (266.7 units) misses the level item")
        run.check(game.choose_menu_item(2, locked_2, "left-hit", x=212 / screen.sx),
                  "a click at pixel 212 (282.7 units) hits it: level 2, locked")
        game.click(600 / screen.sx, level_row, driver.RIGHT, hold=LONG_PRESS)
        run.check(not game.watch(lambda s: not locked_2(s), 3, None),
                  "a right click at pixel 600 (800 units) misses the level item")
        run.check(game.choose_menu_item(2, level_1, "right-hit", button=driver.RIGHT, x=588 / screen.sx),
                  "a right click at pixel 588 (784 units) hits it: back to level 1")

        run.require(game.start_round(), "the board rests at x = 142 units (pixel 106.5)")
        game.save_shot("wide-board")
        run.require(game.wait_for_play(), "the clock keeps its place from the right edge and runs")
        run.check(game.win_by_clicking(driver.ONE_CLICK_BLOCK, driver.ONE_CLICK_START),
                  "the reticle follows the wide board: the click wins; the banner rests (512 + W) / 80 right of centre")
        game.save_shot("wide-win")

        run.require(game.escape_round(), "Escape returns to the menu")
        status = game.escape_menu()
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)


driver.main(scenario)
