# screenshots.py -- plays the real game on a virtual display and saves the
# README's screenshots: the splash, the menu, a round in play, the win banner.
# Usage: python3 tests/e2e/screenshots.py --game BUILD_DIR [--out FOLDER]
import os
import sys

import driver

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "screenshots")


def save(run, game, shot, name):
    path = os.path.join(OUT, name + ".png")
    shot.save_png(path, palette=True)
    run.check(os.path.getsize(path) > 0, "wrote %s (%d KiB)" % (os.path.relpath(path), os.path.getsize(path) // 1024))


def highlight_shown(shot, before, width):
    """The highlight bar lights the Play row left of its text (brighter than
    in the picture before, where no item had the pointer)."""
    y = driver.MENU_ROW_Y[0] + 16
    band = range(int(width / 2 - 240), int(width / 2 - 60), 4)
    brighter = sum(1 for x in band if sum(shot.pixel(x, y)) > sum(before.pixel(x, y)) + 30)
    return brighter > 0.6 * len(band)


def tour(run):
    """Saves splash.png, menu.png, round.png and win.png."""
    os.makedirs(OUT, exist_ok=True)
    with run.xserver() as x:
        # The shipped level 1: splash, menu, and a round with particles flying.
        box = run.sandbox("shipped")
        game = run.start_game(box, x)
        game.move_to(790, 590)
        run.require(game.wait_for_splash(), "the splash is shown")
        save(run, game, game.shot(), "splash")
        run.require(game.wait_for_menu(), "the menu comes up")
        run.require(game.open_menu_items(), "the item list opens")
        before = game.shot()
        game.move_to(game.screen.W / 2 + 120, driver.MENU_ROW_Y[0] + 16)   # highlight on Play
        run.check(game.watch(lambda s: highlight_shown(s, before, game.screen.W), 60, "no-highlight"),
                  "the Play item is highlighted under the pointer")
        save(run, game, game.shot(), "menu")
        run.require(game.start_round(), "a round starts")
        run.require(game.wait_for_play(), "the countdown ends")
        # A click on the board: a turn, a shock ring, and the go burst's hearts still in the air.
        game.click_cell_corner(9, 9)
        save(run, game, game.shot(), "round")
        run.require(game.escape_round(), "back in the menu")
        run.check(game.escape_menu() == 0, "the game quits")

        # A level won with one click, for the win banner.
        box = run.sandbox("won")
        box.write_level(1, driver.ONE_CLICK_LEVEL)
        game = run.start_game(box, x)
        run.require(game.wait_for_menu(), "the menu comes up")
        run.require(game.open_menu_items(), "the item list opens")
        run.require(game.start_round(), "the round starts")
        run.require(game.wait_for_play(), "the countdown ends")
        run.require(game.win_by_clicking(driver.ONE_CLICK_BLOCK, driver.ONE_CLICK_START), "the win banner shows")
        game.move_to(game.screen.W - 40, 560)
        save(run, game, game.shot(), "win")
        run.require(game.escape_round(), "back in the menu")
        run.check(game.escape_menu() == 0, "the game quits")


if __name__ == "__main__":
    if "--out" in sys.argv:
        at = sys.argv.index("--out")
        OUT = os.path.abspath(sys.argv[at + 1])
        del sys.argv[at:at + 2]
    driver.main(tour)
