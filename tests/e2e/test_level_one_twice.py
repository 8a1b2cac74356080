# test_level_one_twice.py -- a new player's first two wins of level 1: how to
# play is told on the first round and gone once level 1 is won; the first win
# is a new best, the second, slower one shows the standing best under its clear
# time, and the lines under the banner stand on a dark panel.
import os
import re

import driver

TEXT_SIZE, TEXT_SPACING = 28, -8          # the round end's lines (kTextSize, kTextSpacing)
LEFT_PROMPT = "Left Click To Continue"
RIGHT_PROMPT = "Right Click To Return To The Menu"
SLOWER_BY = 10                            # tenths the second win waits longer than the first took
CLOCK_WINDOW = 40                         # tenths of clock readings watched for below the mark
PROMPT_SHOTS = 8                          # screenshots in a row in which the prompts must read


def best_tenths(path):
    """Level 1's best time at Easy in the best-times file, in tenths."""
    found = re.search(r"^easy 1 (\d+)\.(\d)$", driver.read_text(path), re.M)
    return int(found.group(1)) * 10 + int(found.group(2)) if found else None


def centred_left(game, text, size=TEXT_SIZE, spacing=TEXT_SPACING, nudge=driver.END_LINE_NUDGE):
    return (game.screen.W - ((size + spacing) * (len(text) - 1) + size)) / 2 + nudge


def hint_places(game):
    """(text, x, y, colour) of each line of how to play."""
    W = game.screen.W
    width = lambda t: (driver.HINT_SIZE + driver.HINT_SPACING) * (len(t) - 1) + driver.HINT_SIZE
    centre = (W - driver.HINT_GLASS_ROOM) / 2
    return ((driver.HINT_GOAL, centre - width(driver.HINT_GOAL) / 2, driver.HINT_GOAL_TOP, driver.GOLD),
            (driver.HINT_TURN_MOUSE, centre - width(driver.HINT_TURN_MOUSE) / 2, driver.HINT_TURN_TOP, driver.WHITE),
            (driver.HINT_COST, W - driver.HINT_COST_RIGHT - width(driver.HINT_COST), driver.HINT_COST_TOP,
             driver.WHITE))


def hint_ink(game, shot):
    """For each line of how to play, the share of its ink shown in its colour."""
    return [driver.ink_fraction(shot, game.screen.text_points(game.font(), text, x, y, driver.HINT_SIZE,
                                                               driver.HINT_SPACING), colour)
            for text, x, y, colour in hint_places(game)]


def in_round(game, shot, level, other):
    """The round is in play (its caption shows), which is when the hints are drawn."""
    return game.caption_shown(shot, level, other)


def clock_at_or_below(game, shot, mark):
    """The round clock reads between mark - CLOCK_WINDOW and mark tenths."""
    return any(game.clock_shows(shot, "%d.%d" % divmod(t, 10)) for t in range(mark, max(mark - CLOCK_WINDOW, 0), -1))


def best_row_shows(game, shot, text):
    """The row under the clear time shows text in gold."""
    points = game.screen.text_points(game.font(), text, centred_left(game, text), driver.END_BEST_TOP, TEXT_SIZE,
                                     TEXT_SPACING)
    return driver.ink_fraction(shot, points, driver.GOLD) > 0.85


def panel_points(game):
    """Display pixels inside the dark panel behind the round end's lines that
    no line inks: left and right of the clear time, best row and left prompt
    (the right prompt, the widest line, sets the panel's width)."""
    W, sx = game.screen.W, game.screen.sx
    panel_left = centred_left(game, RIGHT_PROMPT) - driver.END_PANEL_PAD
    panel_right = W - panel_left + 2 * driver.END_LINE_NUDGE
    text_left = centred_left(game, LEFT_PROMPT) - 4
    text_right = W - text_left + 2 * driver.END_LINE_NUDGE
    top = driver.CLEAR_TIME_TEXT[0] - driver.END_PANEL_PAD + 2
    bottom = driver.END_PROMPT_TOPS[1] + driver.END_BEST_ROW_DROP - 2   # above the right prompt
    points = []
    for ly in range(int(top), int(bottom), 3):
        for lo, hi in ((panel_left + 2, text_left), (text_right, panel_right - 2)):
            for px in range(int(lo * sx), int(hi * sx), 3):
                points.append((px, ly))
    return points


def panel_dark(shot, points):
    """The panel's black at 0.7 lets at most 0.3 of what lies below through."""
    limit = 255 * (1 - driver.END_PANEL_ALPHA) + 15
    dark = sum(1 for px, py in points if max(shot.pixel(px, py)) <= limit)
    return dark / len(points) if points else 0.0


def prompts_read(game, shot):
    """Both prompts' ink is at least their faintest white over the panel."""
    least = 255 * driver.END_PROMPT_LEAST - 10
    tops = [t + driver.END_BEST_ROW_DROP for t in driver.END_PROMPT_TOPS]
    for text, top in ((LEFT_PROMPT, tops[0]), (RIGHT_PROMPT, tops[1])):
        points = game.screen.text_points(game.font(), text, centred_left(game, text), top, TEXT_SIZE, TEXT_SPACING)
        if sum(1 for px, py in points if min(shot.pixel(px, py)) >= least) < 0.9 * len(points):
            return False
    return True


def scenario(run):
    """Level 1 twice on a first run: hints until the first win, New best!, then the standing best on a panel."""
    with run.xserver() as x:
        box = run.sandbox()   # no save file: a new player
        box.write_level(1, driver.ONE_CLICK_LEVEL)
        config = os.path.join(box.root, "config")
        best_times = os.path.join(config, "pinecrest", "best-times")
        game = run.start_game(box, x, extra_env={"XDG_CONFIG_HOME": config})

        # The first round: how to play is told.
        run.require(game.wait_for_menu(), "the menu comes up")
        run.require(game.open_menu_items(), "the item list opens")
        run.require(game.start_round(), "Play slides the board of level 1 into its place")
        run.check(game.watch(lambda s: in_round(game, s, 1, 2) and min(hint_ink(game, s)) > 0.9, 30, "no-hints"),
                  "level 1 of a first run tells how to play: the goal above the board in gold, the turn buttons "
                  "under it, the cost of a turn below the board")
        game.save_shot("hints")

        run.require(game.wait_for_play(), "the countdown ends and the clock runs")
        run.require(game.win_by_clicking(driver.ONE_CLICK_BLOCK, driver.ONE_CLICK_START),
                    "a left click on the princess's block wins")
        run.check(game.watch(lambda s: best_row_shows(game, s, "New best!"), 30, "no-new-best"),
                  "the first win shows \"New best!\" in the row under the clear time, clear of the banner")
        run.require(driver.wait_until(lambda: best_tenths(best_times) is not None, 20),
                    "the first clear time is saved as level 1's best", repr(driver.read_text(best_times)))
        first = best_tenths(best_times)
        game.save_shot("first-win")

        # Back to the menu and level 1 again: level 1 has been won, no hints.
        run.require(game.dismiss_banner(won=True, button=driver.RIGHT), "a right click leaves the win")
        run.require(game.wait_for_menu(), "the menu comes back")
        run.require(game.open_menu_items(), "the item list opens again")
        level_one = lambda s: game.menu_text_shown(s, 2, "Play Level 1", unlike="Play Level 2")
        run.require(game.choose_menu_item(2, level_one, "no-level-1", button=driver.RIGHT),
                    "a right click on the level item goes back to level 1")
        run.require(game.start_round(), "Play slides the board of level 1 in again")
        run.check(game.watch(lambda s: in_round(game, s, 1, 2) and max(hint_ink(game, s)) < 0.3, 30,
                             "hints-stay"),
                  "once level 1 has been won, its round shows no hints")

        # The second win is slower: it waits on the clock before the click.
        run.require(game.wait_for_play(), "the second round's clock runs")
        mark = 300 - first - SLOWER_BY
        run.require(game.watch(lambda s: clock_at_or_below(game, s, mark), 120, "clock-not-down"),
                    "the clock runs down to %d.%d seconds" % divmod(mark, 10))
        run.require(game.win_by_clicking(driver.ONE_CLICK_BLOCK, driver.ONE_CLICK_START),
                    "the second, slower win")
        best_text = "Best %d.%d sec." % divmod(first, 10)
        run.check(game.watch(lambda s: best_row_shows(game, s, best_text), 30, "no-standing-best"),
                  "the slower win shows the standing best %r in gold under its clear time" % best_text)
        run.check(game.watch(game.clear_time_shown, 20, "no-clear-time"), "the clear time line shows above it")
        shot = game.shot()
        game.save_shot("second-win", shot)
        run.check(not best_row_shows(game, shot, "New best!"), "no \"New best!\" for the slower win")
        share = panel_dark(shot, panel_points(game))
        run.check(share > 0.97, "the lines under the banner stand on a dark panel over the board",
                  "%.0f%% of the panel's pixels dark" % (100 * share))
        shots = [game.shot() for _ in range(PROMPT_SHOTS)]
        run.check(all(prompts_read(game, s) for s in shots),
                  "the prompts read in each of %d screenshots in a row: their pulse never fades them out"
                  % PROMPT_SHOTS)
        run.check(best_tenths(best_times) == first, "the slower time leaves the best as it was",
                  repr(driver.read_text(best_times)))

        run.require(game.dismiss_banner(won=True, button=driver.RIGHT), "a right click leaves the win")
        run.require(game.wait_for_menu(), "the menu comes back")
        status = game.escape_menu()
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)


driver.main(scenario)
