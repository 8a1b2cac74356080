# test_menu_best_times.py -- the best clear time beside the level item of the
# menu, read from a best-times file kept from an earlier game: shown for each
# level and difficulty that has one, in its own colour and smaller type, and
# beside no other.
import os

import driver

# "Best %d.%d sec." right of the level item: gap after the item's text, drop
# below its row, size, spacing and colour.
BEST_GAP, BEST_DROP, BEST_SIZE, BEST_SPACING = 12, 8, 20, -6
BEST_COLOUR = (255, 217, 76)
BEST_TIMES = ("# Pinecrest best clear times: difficulty, level, seconds\n"
              "easy 1 12.3\nmedium 2 45.6\nhard 1 7.0\n")
TIMES = ("Best 12.3 sec.", "Best 45.6 sec.", "Best 7.0 sec.")
SAVE = [2, 2, 1]                     # levels 1 and 2 playable at Easy and Medium

# From the menu as it opens (Easy, level 1), one click at a time: the item
# clicked and its button, then the difficulty and level the menu shows and the
# best time beside the level (None: none).
STEPS = (
    (None, "Easy", 1, "Best 12.3 sec."),
    ((2, driver.LEFT), "Easy", 2, None),
    ((1, driver.LEFT), "Medium", 2, "Best 45.6 sec."),
    ((2, driver.RIGHT), "Medium", 1, None),
    ((1, driver.LEFT), "Hard", 1, "Best 7.0 sec."),
)


def best_place(game, level_text):
    """Logical (x, y) of the best time beside the level item's text."""
    width = len(level_text) * (driver.MENU_TEXT_SIZE + driver.MENU_TEXT_SPACING)
    return (game.screen.W + width) / 2 + BEST_GAP, driver.MENU_ROW_Y[2] + BEST_DROP


def best_shown(game, shot, level_text, best):
    """The line reads best (not any other time of the file) in its colour."""
    x, y = best_place(game, level_text)
    others = [t for t in TIMES if t != best]
    return game.text_shown(shot, best, x, y, BEST_SIZE, BEST_SPACING, BEST_COLOUR, others)


def no_best_shown(game, shot, level_text):
    """Nothing beside the level item: the ink that "Best" (the start of every
    best time) would have there is not in the best time's colour."""
    x, y = best_place(game, level_text)
    points = game.screen.text_points(game.font(), "Best", x, y, BEST_SIZE, BEST_SPACING)
    return driver.ink_fraction(shot, points, BEST_COLOUR) < 0.3


def scenario(run):
    """Best times beside the level item: shown where the file has one, nowhere else."""
    with run.xserver() as x:
        box = run.sandbox(save=SAVE)
        folder = os.path.join(box.home, ".config", "pinecrest")
        os.makedirs(folder)
        best_times = os.path.join(folder, "best-times")
        with open(best_times, "w") as f:
            f.write(BEST_TIMES)
        game = run.start_game(box, x)

        run.require(game.wait_for_menu(), "the menu comes up")
        run.require(game.open_menu_items(), "the item list opens")
        previous = None
        for click, difficulty, level, best in STEPS:
            level_text = "Play Level %d" % level
            unlike = "Play Level %d" % (3 - level)
            items = lambda s: (game.menu_text_shown(s, 1, "Difficulty: " + difficulty)
                               and game.menu_text_shown(s, 2, level_text, unlike=unlike))
            where = "%s level %d" % (difficulty, level)
            if click is None:
                run.require(game.watch(items, 30, "no-items"), "the menu opens on " + where)
            else:
                row, button = click
                run.require(game.choose_menu_item(row, items, "no-" + where.replace(" ", "-"), button=button),
                            "a click on the %s item turns %s into %s" % (("difficulty", "level")[row - 1],
                                                                         previous, where))
            previous = where
            if best:
                run.check(game.watch(lambda s: best_shown(game, s, level_text, best), 10, "no-best-" + difficulty),
                          "%s: %r beside the level item, in gold" % (where, best))
            else:
                # Watched like the times shown: a single screenshot can catch
                # the cursor and its trail over the level item's text.
                run.check(game.watch(lambda s: items(s) and no_best_shown(game, s, level_text), 10,
                                     "best-" + where.replace(" ", "-")),
                          "%s: no best time beside the level item" % where)

        status = game.escape_menu()
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)
        with open(best_times) as f:
            run.check(f.read() == BEST_TIMES, "the menu leaves the best-times file as it was")


driver.main(scenario)
