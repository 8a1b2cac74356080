# test_missing_data.py -- the game with parts of its data tree gone: no pictures
# (green placeholders and red reports, yet the menu comes up), no music (the
# menu can still be left) and no level maps (the fixed default board is played).
from functools import partial

import driver


def quit_from_menu(run, game, what):
    status = game.escape_menu()
    run.check(status == 0, "%s: Escape in the menu quits with status 0" % what, "status %r" % status)


def without_pictures(run, x):
    box = run.sandbox("no-gfx", remove=("gfx",))
    game = run.start_game(box, x)
    missing = lambda path: driver.report_pattern("common", r"\w+", r"missing image: \./gfx/%s" % path, red=True)
    run.check(game.wait_for_stderr(missing(r"splash/splash\.tga")),
              "no gfx/: the missing splash picture is reported in red")
    run.check(game.wait_for_splash(), "no gfx/: the splash shows a green square in its place")
    # The splash's green square covers the logo's place too: the menu is
    # looked for once its missing logo has been reported.
    run.check(game.wait_for_stderr(missing(r"mainmenu/logo\.tga")),
              "no gfx/: the missing logo is reported in red")
    run.check(game.wait_for_menu(), "no gfx/: the menu still comes up, its logo a green placeholder")
    game.save_shot("no-gfx-menu")
    run.check(game.running(), "no gfx/: the game keeps running")
    quit_from_menu(run, game, "no gfx/")


def default_board_played(run, game, what):
    shot = game.shot()
    game.save_shot("no-lvl-board", shot)
    door = game.cell_points("gfx/puzzle/exit-door.tga", 1, 1, top_skip=10)
    run.check(driver.match_fraction(shot, door) > 0.85,
              "%s: the default board has its exit door at cell (1, 1)" % what)
    cells = ((14, 0), (0, 14), (14, 14), (7, 7), (10, 3))
    walls = [c for c in cells if not game.cell_shows_gem(shot, *c)]
    run.check(not walls, "%s: the default board is open: gems at the corners and the centre" % what,
              "cells without a gem: %r" % walls)


# Folders whose loss still lets a round be played: the folder, what taking
# Play shows, and the checks made in the round (None: none beyond leaving it).
ROUNDS_WITHOUT = (
    ("bgm", "leaving the menu for a round completes (the silent fade ends)", None),
    ("lvl", "Play starts a round", default_board_played),
)


def round_without(run, x, folder, started, in_round):
    what = "no %s/" % folder
    box = run.sandbox("no-" + folder, remove=(folder,))
    game = run.start_at_menu_items(box, x, what)
    run.require(game.start_round(), "%s: %s" % (what, started))
    if in_round:
        in_round(run, game, what)
    run.check(game.escape_round(), "%s: Escape leaves the round for the menu" % what)
    quit_from_menu(run, game, what)


def scenario(run):
    """Missing data: no gfx/, no bgm/, no lvl/ each still give a playable game."""
    with run.xserver() as x:
        rounds = [partial(round_without, run, x, *row) for row in ROUNDS_WITHOUT]
        run.run_parts([partial(without_pictures, run, x)] + rounds)


driver.main(scenario)
