# test_missing_data.py -- the game with parts of its data tree gone: no pictures
# (green placeholders and red reports, yet the menu comes up), no music (the
# menu can still be left) and no level maps (the fixed default board is played).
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


def without_music(run, x):
    box = run.sandbox("no-bgm", remove=("bgm",))
    game = run.start_game(box, x)
    run.require(game.wait_for_menu(), "no bgm/: the menu comes up")
    run.require(game.open_menu_items(), "no bgm/: the item list opens")
    run.check(game.start_round(), "no bgm/: leaving the menu for a round completes (the silent fade ends)")
    run.check(game.escape_round(), "no bgm/: leaving the round for the menu completes")
    quit_from_menu(run, game, "no bgm/")


def without_levels(run, x):
    box = run.sandbox("no-lvl", remove=("lvl",))
    game = run.start_game(box, x)
    run.require(game.wait_for_menu(), "no lvl/: the menu comes up")
    run.require(game.open_menu_items(), "no lvl/: the item list opens")
    run.require(game.start_round(), "no lvl/: Play starts a round")
    shot = game.shot()
    game.save_shot("no-lvl-board", shot)
    door = game.cell_points("gfx/puzzle/exit-door.tga", 1, 1, top_skip=10)
    run.check(driver.match_fraction(shot, door) > 0.85,
              "no lvl/: the default board has its exit door at cell (1, 1)")
    cells = ((14, 0), (0, 14), (14, 14), (7, 7), (10, 3))
    walls = [c for c in cells if not game.cell_shows_gem(shot, *c)]
    run.check(not walls, "no lvl/: the default board is open: gems at the corners and the centre",
              "cells without a gem: %r" % walls)
    run.check(game.escape_round(), "no lvl/: Escape returns to the menu")
    quit_from_menu(run, game, "no lvl/")


def scenario(run):
    """Missing data: no gfx/, no bgm/, no lvl/ each still give a playable game."""
    with run.xserver() as x:
        for part in (without_pictures, without_music, without_levels):
            try:
                part(run, x)
            except driver.StepFailed as failure:
                run.log("this part stopped: %s" % failure)
            run.stop_games()


driver.main(scenario)
