# test_keyboard_only.py -- the whole game by keyboard alone: the test never moves
# the pointer over the game or clicks (the game sees no mouse input); keys leave
# the title, drive the menu (difficulty there and back, Play), move the reticle
# onto the princess's block, turn it to win, and Enter continues to level 2.
import driver

LEFT_KEYS, UP_KEYS = 16, 16      # more than the board is wide: the reticle ends in the top-left block
TARGET = driver.ONE_CLICK_BLOCK  # lower-right cell of the block to turn; the top-left block is (1, 1)


def scenario(run):
    """Keyboard only: title, menu, a won round and the next level, with no mouse input."""
    with run.xserver() as x:
        box = run.sandbox()
        box.write_level(1, driver.ONE_CLICK_LEVEL)
        # Keys go to the window under the pointer: put it there before the
        # game's window exists, so the game never sees it move.
        resting = (driver.DISPLAY_W - 8, driver.DISPLAY_H - 8)
        x.tool("xdotool", "mousemove", str(resting[0]), str(resting[1]))
        game = run.start_game(box, x)

        def press(name, hold=driver.BUTTON_HOLD_S):
            x.tool("xdotool", "keydown", name, "sleep", "%.3f" % hold, "keyup", name)

        def taps(name, count):
            for _ in range(count):
                press(name, 0.05)

        run.require(game.wait_for_menu(), "the menu comes up")
        # Allegro puts the pointer in the middle of the window as the game starts;
        # from here on nothing moves it.
        pointer = x.tool("xdotool", "getmouselocation").split()[:2]
        play = game.menu_text_points(0, "Play")
        run.require(game.act_until(lambda hold: press("Return", hold),
                                   lambda s: driver.ink_fraction(s, play) > 0.9, "title-keeps-keys"),
                    "Enter leaves the title for the item list")

        medium, easy = "Difficulty: Medium", "Difficulty: Easy"
        # Up and Down stop at Play and Exit: five Ups reach Play from any item
        # (the first key starts from the item under the resting mouse, if any).
        taps("Up", 5)
        taps("Down", 1)   # the difficulty
        press("Right")
        run.check(game.watch(lambda s: game.menu_text_shown(s, 1, medium), 30, "no-medium"),
                  "Up to Play, Down, Right: the difficulty reads Medium")
        press("Left")
        run.check(game.watch(lambda s: game.menu_text_shown(s, 1, easy), 30, "no-easy"),
                  "Left: back to Easy")
        taps("Up", 1)     # Play
        logo = game.logo_points()
        press("Return")
        run.require(game.watch(lambda s: driver.match_fraction(s, logo) < 0.6, 60, "play-not-taken"),
                    "Up, Enter takes Play: the menu goes")
        run.require(game.wait_for_board(), "the board slides into its place")
        run.require(game.wait_for_play(), "the countdown ends and the clock runs")

        banner = game.banner_points(True)
        won = False
        for attempt in range(3):
            if not game.princess_at(game.shot(), *driver.ONE_CLICK_START):
                break
            taps("Left", LEFT_KEYS)
            taps("Up", UP_KEYS)
            taps("Right", TARGET[0] - 1)
            taps("Down", TARGET[1] - 1)
            press("z", 0.05)
            if game.watch(lambda s: driver.match_fraction(s, banner) > 0.85, 30, "no-win-yet"):
                won = True
                break
            run.log("attempt %d did not win; the keys again" % (attempt + 1))
        run.require(won, "arrows bring the reticle onto the princess's block and Z turns it: the win banner")
        run.check(game.princess_at(game.shot(), *driver.ONE_CLICK_END, share=0.6),
                  "the princess stands right above the exit")
        run.check(driver.wait_until(lambda: box.read_save() == [2, 1, 1], 60),
                  "the win is saved: 2, 1, 1", "save file %r" % box.read_save())

        run.require(game.act_until(lambda hold: press("Return", hold),
                                   lambda s: driver.match_fraction(s, banner) < 0.5, "banner-stays"),
                    "Enter takes the win banner away")
        run.require(game.wait_for_next_board(), "the board slides out and the next one slides in")
        run.check(game.caption_shown(game.shot(), 2, 1), "the next round is captioned Level 2")
        where = x.tool("xdotool", "getmouselocation")
        run.check(where.split()[:2] == pointer, "the pointer never moved", where)

        board = game.board_points()
        run.require(game.act_until(lambda hold: press("Escape", hold),
                                   lambda s: driver.match_fraction(s, board) < 0.6, "escape-not-taken"),
                    "Escape leaves the round")
        run.require(game.wait_for_menu(), "the menu comes back")
        status = game.press_until_exit(lambda hold: press("Escape", hold))
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)


driver.main(scenario)
