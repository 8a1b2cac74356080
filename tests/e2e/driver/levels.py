# levels.py -- level maps drawn as text (# wall, . open, S start, E exit) and a
# level made to be won with one click.


LEVEL_COLOURS = {"#": (0, 0, 0), ".": (255, 255, 255), "S": (255, 0, 0), "E": (0, 255, 0)}


def level_map(lines):
    """Turns a 15x15 character grid (# wall, . open, S start, E exit) into the
    15x17 pixel rows of a level map; the two monster rows are white."""
    assert len(lines) == 15 and all(len(line) == 15 for line in lines)
    rows = [[LEVEL_COLOURS[c] for c in line] for line in lines]
    rows += [[LEVEL_COLOURS["."]] * 15 for _ in range(2)]
    return rows


def _one_click_level():
    """A level won by one left click. Gems and walls alternate like a
    chessboard, so no two gems ever touch: nothing can match, nothing falls,
    and the board is at rest whenever the player clicks. The princess (S) is
    the top-left cell of the only free 2x2 block; a counter-clockwise turn
    puts her right above the exit (E). Without clicks she never moves."""
    rows = [["." if (x + y) % 2 == 0 else "#" for x in range(15)] for y in range(15)]
    for x, y in ((4, 3), (3, 4), (4, 4)):
        rows[y][x] = "."
    for x, y in ((5, 3), (2, 4), (4, 2)):   # no third gem in line with the block
        rows[y][x] = "#"
    rows[3][3] = "S"
    rows[5][3] = "E"
    return ["".join(row) for row in rows]


ONE_CLICK_LEVEL = _one_click_level()
ONE_CLICK_BLOCK = (4, 4)   # lower-right cell of the block to turn
ONE_CLICK_START = (3, 3)   # the princess's start cell
ONE_CLICK_END = (3, 4)     # her cell after the turn, right above the exit
