# test_endings.py -- every way the game is ended from outside: SIGINT, SIGTERM,
# SIGHUP and SIGQUIT and the window's close request in each screen (splash,
# menu, a wipe, a round, the win display); on a mode-switching display (Xorg's
# dummy driver at 1920x1080) kills and crashes through the guard, which puts
# the desktop mode back; and the X server going away.
#
# Every case starts the game once (an ending ends it), so by default each
# ending is tried in one screen, the screens taking turns (DEFAULT_CASES); the
# main loop's own test tries every signal in every state. PINECREST_ENDINGS, a
# regular expression, picks cases by name instead ("menu:SIGTERM",
# "xorg:SIGKILL", "xvfb-gone"...): "." runs all 32.
import os
import re
import signal

import driver

DESKTOP = (1920, 1080)
GAME_MODE = (800, 600)
WIDE_W = 600.0 * DESKTOP[0] / DESKTOP[1]
SAVE_BEFORE = [1, 2, 3]             # level 1 at Easy is played; the win may raise Easy
STOP_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT)
CLOSE = "close"
X_LOST_STATUS = 3                   # the game's status when its X server goes away
X_LOST_LINE = "Pinecrest: the connection to the X display was lost; the game ends."


def name_of(ending):
    return ending if ending == CLOSE else signal.Signals(ending).name


# ---------------------------------------------------------------------------
# Reaching each screen (each returns whether it got there)


def reach_splash(game):
    return game.wait_for_splash()


def reach_menu(game):
    return game.wait_for_menu()


def reach_wipe(game):
    """Play is taken and the menu's closing wipe runs."""
    if not (game.wait_for_menu() and game.open_menu_items()):
        return False
    logo = game.logo_points()
    return game.choose_menu_item(0, lambda s: driver.match_fraction(s, logo) < 0.6, "play-not-taken")


def reach_round(game):
    return game.wait_for_menu() and game.open_menu_items() and game.start_round()


def reach_win(game):
    return (reach_round(game) and game.wait_for_play()
            and game.win_by_clicking(driver.ONE_CLICK_BLOCK, driver.ONE_CLICK_START))


SCREENS = (("splash", reach_splash), ("menu", reach_menu), ("wipe", reach_wipe),
           ("round", reach_round), ("win", reach_win))


# ---------------------------------------------------------------------------
# The process and the window


def game_pid(game):
    """The game's own process: the guard's child on a mode-switching display,
    else the process the driver started."""
    pid = game.proc.pid
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            children = [int(c) for c in f.read().split()]
    except OSError:
        children = []
    return children[0] if children else pid


def window_names(server, window):
    props = server.tool("xprop", "-id", str(window), "WM_CLASS", "WM_NAME")
    klass = re.search(r'WM_CLASS\(STRING\) = "([^"]*)", "([^"]*)"', props)
    title = re.search(r'WM_NAME\(\w+\) = "([^"]*)"', props)
    return (klass.groups() if klass else None), (title.group(1) if title else None)


# ---------------------------------------------------------------------------
# One case: start, reach a screen, end it, check how it ended


def end_game(run, game, ending, to_guard=False):
    """Sends the ending: a signal to the game (or to the guard), or the close request."""
    if ending == CLOSE:
        window = driver.game_window(game.x)
        run.require(window is not None, "the game's window offers WM_DELETE_WINDOW")
        run.require(driver.send_close_request(game.x, window), "the close request is sent")
    else:
        os.kill(game.proc.pid if to_guard else game_pid(game), ending)


def check_ending(run, game, box, label, ending, status):
    got = game.wait_exit()
    run.check(got == status, "%s: the game ends with status %d" % (label, status), "status %r" % got)
    err = game.stderr()
    if ending == CLOSE:
        run.check("received SIG" not in err, "%s: a close ends quietly, as Exit does" % label)
    elif ending in STOP_SIGNALS:
        line = r"received %s \(signal %d\): the game ends" % (name_of(ending), ending)
        run.check(re.search(driver.report_pattern("endings", "ENDINGS_report", line), err),
                  "%s: one line on standard error names the signal" % label, repr(err[-300:]))
    save = box.read_save()
    run.check(save is not None and len(save) == 3 and all(a >= b for a, b in zip(save, SAVE_BEFORE))
              and save[1:] == SAVE_BEFORE[1:],
              "%s: the save file is intact (three bytes, nothing lost)" % label, "save %r" % save)
    return got


def play_until(run, x, label, reach, **start):
    box = run.sandbox(label.replace(":", "-"), save=SAVE_BEFORE)
    box.write_level(1, driver.ONE_CLICK_LEVEL)
    game = run.start_game(box, x, **start)
    run.require(reach(game), "%s: the game reaches the screen" % label)
    return box, game


DEFAULT_CASES = ("splash:SIGINT", "menu:SIGQUIT", "wipe:SIGHUP", "round:close", "win:SIGTERM",
                 "xorg:SIGTERM", "xorg:SIGKILL", "xorg:SIGSEGV", "xorg:SIGABRT", "xorg-gone")


def wanted(label):
    pattern = os.environ.get("PINECREST_ENDINGS")
    return re.search(pattern, label) if pattern else label in DEFAULT_CASES


def on_xvfb(run):
    """Each stop signal and the close request in each screen."""
    cases = [("%s:%s" % (screen, name_of(ending)), reach, ending)
             for screen, reach in SCREENS for ending in STOP_SIGNALS + (CLOSE,)]
    cases = [c for c in cases if wanted(c[0])]
    if not cases:
        return
    with run.xserver() as x:
        for label, reach, ending in cases:
            try:
                box, game = play_until(run, x, label, reach)
                if ending == CLOSE:
                    window = driver.game_window(x)
                    run.check(window is not None and window_names(x, window) == (("pinecrest", "Pinecrest"),
                                                                                 "Pinecrest"),
                              "the window is titled Pinecrest, of class pinecrest/Pinecrest",
                              repr(window and window_names(x, window)))
                end_game(run, game, ending)
                status = 0 if ending == CLOSE else 128 + ending
                check_ending(run, game, box, label, ending, status)
            except driver.StepFailed as failure:
                run.log("this case stopped: %s" % failure)
            run.stop_games()


XORG_CASES = (
    # label, screen, ending, sent to the guard, exit status, the guard's line
    ("xorg:SIGTERM", reach_menu, signal.SIGTERM, True, 128 + signal.SIGTERM, None),
    ("xorg:close", reach_menu, CLOSE, False, 0, None),
    ("xorg:SIGKILL", reach_round, signal.SIGKILL, False, 128 + signal.SIGKILL, "SIGKILL (signal 9)"),
    ("xorg:SIGSEGV", reach_wipe, signal.SIGSEGV, False, 128 + signal.SIGSEGV, "SIGSEGV (signal 11)"),
    ("xorg:SIGABRT", reach_splash, signal.SIGABRT, False, 128 + signal.SIGABRT, "SIGABRT (signal 6)"),
)


def start_xorg(run):
    try:
        server = run.xserver(width=DESKTOP[0], height=DESKTOP[1], kind="xorg")
        server.start()
        return server
    except driver.StepFailed as failure:
        run.check(False, "an Xorg server with the dummy driver starts on this machine", str(failure))
        return None


def on_xorg(run):
    """Kills, crashes, a stop signal through the guard and the close request
    on a display that switches to 800x600: the desktop mode comes back."""
    cases = [c for c in XORG_CASES if wanted(c[0])]
    if not cases:
        return
    server = start_xorg(run)
    if server is None:
        return
    with server as x:
        run.require(x.video_mode() == DESKTOP, "the desktop runs at 1920x1080", "mode %r" % (x.video_mode(),))
        for label, reach, ending, to_guard, status, guard_line in cases:
            try:
                box, game = play_until(run, x, label, reach, logical_width=WIDE_W)
                run.check(x.video_mode() == GAME_MODE, "%s: the game runs at 800x600" % label,
                          "mode %r" % (x.video_mode(),))
                end_game(run, game, ending, to_guard)
                check_ending(run, game, box, label, ending, status)
                run.check(driver.wait_until(lambda: x.video_mode() == DESKTOP, 30),
                          "%s: the desktop mode 1920x1080 is back" % label, "mode %r" % (x.video_mode(),))
                if guard_line:
                    run.check("the game was ended by " + guard_line in game.stderr(),
                              "%s: the guard says which signal ended the game" % label)
            except driver.StepFailed as failure:
                run.log("this case stopped: %s" % failure)
            run.stop_games()


def x_server_gone(run, label, server, reach, **start):
    """The X server is stopped under a running game: it ends by itself, with
    the line saying why and a non-zero status."""
    with server as x:
        box, game = play_until(run, x, label, reach, **start)
        x.stop()
        got = game.wait_exit()
        run.check(got == X_LOST_STATUS, "%s: the game ends with status %d" % (label, X_LOST_STATUS),
                  "status %r" % got)
        run.check(X_LOST_LINE in game.stderr(), "%s: it says the X display was lost" % label,
                  repr(game.stderr()[-300:]))
        run.check(box.read_save() == SAVE_BEFORE, "%s: the save file is untouched" % label)


def on_x_loss(run):
    if wanted("xvfb-gone"):
        try:
            x_server_gone(run, "xvfb-gone", run.xserver(), reach_round)
        except driver.StepFailed as failure:
            run.log("this case stopped: %s" % failure)
        run.stop_games()
    if wanted("xorg-gone"):
        server = start_xorg(run)
        if server is not None:
            try:
                x_server_gone(run, "xorg-gone", server, reach_menu, logical_width=WIDE_W)
            except driver.StepFailed as failure:
                run.log("this case stopped: %s" % failure)
            run.stop_games()


def scenario(run):
    """Signals, the close request and the X server's end in every screen."""
    on_xvfb(run)
    on_xorg(run)
    on_x_loss(run)


driver.main(scenario)
