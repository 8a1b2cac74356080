# test_true_fullscreen.py -- the game on a display that can change video modes
# (Xorg with the dummy driver): it switches the 1920x1080 desktop to 800x600
# while it runs, and the desktop mode is back after it quits.
import driver

DESKTOP = (1920, 1080)
GAME_MODE = (800, 600)
WIDE_W = 600.0 * DESKTOP[0] / DESKTOP[1]


def scenario(run):
    """True full screen: 800x600 while running, the desktop mode back after quitting."""
    try:
        server = run.xserver(width=DESKTOP[0], height=DESKTOP[1], kind="xorg")
        server.start()
    except driver.StepFailed as failure:
        run.check(False, "an Xorg server with the dummy driver starts on this machine", str(failure))
        return
    with server as x:
        run.require(x.video_mode() == DESKTOP, "the desktop runs at 1920x1080", "mode %r" % (x.video_mode(),))
        box = run.sandbox()
        game = run.start_game(box, x, logical_width=WIDE_W)

        run.check(driver.wait_until(lambda: x.video_mode() == GAME_MODE, 30),
                  "the game switches the display to 800x600", "mode %r" % (x.video_mode(),))
        run.require(game.wait_for_menu(), "the menu comes up, its logo centred on 1066.67 units")
        run.require(game.open_menu_items(), "the item list opens (the pointer is the game's)")
        run.check(x.video_mode() == GAME_MODE, "the display stays at 800x600 in the menu")
        game.save_shot("fullscreen-menu")

        status = game.escape_menu()
        run.check(status == 0, "Escape in the menu quits with status 0", "status %r" % status)
        run.check(driver.wait_until(lambda: x.video_mode() == DESKTOP, 10),
                  "the desktop mode 1920x1080 is back after the game quit", "mode %r" % (x.video_mode(),))


driver.main(scenario)
