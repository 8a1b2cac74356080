# test_menu_letter_spacing.py -- the menu's "Difficulty: Easy" reads as a word:
# every glyph takes the same fixed step, and the font's narrow letters fill
# theirs, so no gap between two letters of "Difficulty" is wider than a bound.
import driver

ROW = 1                        # the difficulty item
TEXT = "Difficulty: Easy"
WORD = len("Difficulty")       # the letters measured
MAX_GAP = 10                   # display pixels (1:1 in the window) between two letters
MIN_SPAN = 200                 # the word's ink spans at least this: it is drawn
SHOTS = 3                      # a column counts as ink when it is white in all of them (stars move)


def white(p):
    return min(p) >= 170


def ink_columns(game, shots):
    """Columns of the word's row band that are white in every screenshot."""
    step = driver.MENU_TEXT_SIZE + driver.MENU_TEXT_SPACING
    left = (game.screen.W - len(TEXT) * step) / 2
    right = left + (WORD - 1) * step + driver.MENU_TEXT_SIZE
    top = driver.MENU_ROW_Y[ROW]
    x0, _ = game.screen.px(left, top)
    x1, _ = game.screen.px(right, top)
    columns = []
    for x in range(int(x0), int(x1) + 1):
        if all(any(white(s.pixel(x, y)) for y in range(top, top + driver.MENU_TEXT_SIZE)) for s in shots):
            columns.append(x)
    return columns


def widest_gap(columns):
    return max((b - a - 1 for a, b in zip(columns, columns[1:])), default=0)


def scenario(run):
    """The menu's items; the gaps between the letters of "Difficulty"."""
    with run.xserver() as x:
        box = run.sandbox()
        game = run.start_at_menu_items(box, x)
        game.move_to(game.screen.W / 2, driver.MENU_EMPTY_Y)   # no highlight behind the items
        run.require(game.watch(lambda s: game.menu_text_shown(s, ROW, TEXT), 30, "no-difficulty"),
                    "the difficulty item reads '%s'" % TEXT)
        shots = []
        for _ in range(SHOTS * 20):
            shot = game.shot()
            if game.menu_text_shown(shot, ROW, TEXT):
                shots.append(shot)
            if len(shots) == SHOTS:
                break
        run.require(len(shots) == SHOTS, "the item stays on the screen")
        game.save_shot("difficulty", shots[0])
        columns = ink_columns(game, shots)
        span = columns[-1] - columns[0] + 1 if columns else 0
        run.check(span >= MIN_SPAN, "the word 'Difficulty' is drawn", "ink spans %d pixels" % span)
        gap = widest_gap(columns)
        run.log("widest gap between the letters of 'Difficulty': %d pixels" % gap)
        run.check(gap <= MAX_GAP, "no gap between two letters of 'Difficulty' is wider than %d pixels" % MAX_GAP,
                  "widest %d" % gap)

        status = game.escape_menu()
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)


driver.main(scenario)
