# test_desktop_mode.py -- the desktop's own video mode comes back on a display
# that switches modes (Xorg's dummy driver at 1920x1080): with two full-screen
# copies ended by SIGTERM in the order they started, after "killall -9 pinecrest" (the
# guard has a name of its own and survives), and after both the game and its
# guard were killed (the next run puts the mode back, and so does the
# README's command, xrandr -s 0).
#
# PINECREST_DESKTOP_CASES, a regular expression, picks cases by name
# ("two-copies", "killall", "both-killed", "readme-command"); by default all run.
import os
import re
import signal
import subprocess

import driver

DESKTOP = (1920, 1080)
GAME_MODE = (800, 600)
WIDE_W = 600.0 * DESKTOP[0] / DESKTOP[1]
SAVE = [2, 2, 2]
GUARD_NAME = "pinecrest-guard"
RESTORED_LINE = "Pinecrest: the desktop mode 1920x1080 was restored."
RECORD = "_PINECREST_DESKTOP_MODE"   # the root window's record of the desktop's mode
# The game in a process namespace of its own, under a shell as its init, so
# that killall sees and ends only this test's processes (and signals reach
# the guard as they would outside: a namespace's init ignores SIGKILL).
NAMESPACE = ["unshare", "--pid", "--fork", "--mount-proc", "sh", "-c", '"$@" & wait $!', "sh"]


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(c) for c in f.read().split()]
    except OSError:
        return []


def process_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return None


def guard_and_game(proc_pid):
    """The guard's and the game's process ids below proc_pid (the guard is
    the first process named pinecrest or pinecrest-guard down the tree)."""
    pid, seen = proc_pid, 0
    while pid and process_name(pid) not in ("pinecrest", GUARD_NAME) and seen < 4:
        kids = children(pid)
        pid, seen = (kids[0] if kids else None), seen + 1
    if not pid:
        return None, None
    kids = children(pid)
    return pid, (kids[0] if kids else None)


def record_on_root(x):
    """The root window holds the desktop's mode (xprop prints "NAME(STRING) = ...")."""
    return re.search(RECORD + r"\(STRING\) = \"1920 1080 ", x.tool("xprop", "-root", RECORD)) is not None


def wait_for_mode(x, mode, timeout=30):
    return driver.wait_until(lambda: x.video_mode() == mode, timeout)


def start_at_menu(run, x, label, **start):
    box = run.sandbox(label, save=SAVE)
    game = run.start_game(box, x, logical_width=WIDE_W, **start)
    run.require(wait_for_mode(x, GAME_MODE), "%s: the game switches the display to 800x600" % label,
                "mode %r" % (x.video_mode(),))
    run.require(game.wait_for_stderr(r"Will write savegames to"), "%s: the game has started" % label)
    return box, game


def two_copies(run, x):
    """Two copies full screen: the first started is ended first, then the
    second (each by SIGTERM to its guard)."""
    box_a, first = start_at_menu(run, x, "first")
    run.require(first.wait_for_menu(), "first: the menu comes up")
    box_b, second = start_at_menu(run, x, "second")
    run.require(second.wait_for_menu(), "second: the menu comes up")
    run.check(record_on_root(x), "the desktop's mode is recorded on the root window while copies run")

    os.kill(first.proc.pid, signal.SIGTERM)
    status = first.wait_exit()
    run.check(status == 128 + signal.SIGTERM, "first: SIGTERM to its guard ends it (status 143)",
              "status %r" % status)
    run.check(second.running(), "second: still running")
    os.kill(second.proc.pid, signal.SIGTERM)
    status = second.wait_exit()
    run.check(status == 128 + signal.SIGTERM, "second: SIGTERM to its guard ends it (status 143)",
              "status %r" % status)
    run.check(wait_for_mode(x, DESKTOP), "two copies: the desktop mode 1920x1080 is back",
              "mode %r" % (x.video_mode(),))
    run.check(not record_on_root(x), "two copies: the record is removed when the last copy ends")
    run.check(box_a.read_save() == SAVE and box_b.read_save() == SAVE, "two copies: the save files are untouched")


def killall(run, x):
    """killall -9 pinecrest ends the game; the guard, named pinecrest-guard,
    survives it and puts the desktop mode back."""
    box, game = start_at_menu(run, x, "killall", prefix=NAMESPACE)
    run.require(game.wait_for_menu(), "killall: the menu comes up")
    guard, child = guard_and_game(game.proc.pid)
    run.check(process_name(guard) == GUARD_NAME and process_name(child) == "pinecrest",
              "killall: the guard is named %s, the game pinecrest" % GUARD_NAME,
              "%r %r" % (process_name(guard), process_name(child)))
    done = subprocess.run(["nsenter", "-t", str(children(game.proc.pid)[0]), "-p", "-m",
                           "killall", "-9", "pinecrest"], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=driver.patient(60))
    run.log("killall -9 pinecrest (in the test's namespace): status %d %s" % (done.returncode,
                                                                           done.stdout.decode().strip()))
    status = game.wait_exit()
    run.check(status == 128 + signal.SIGKILL, "killall: the guard ends with the game's status 137",
              "status %r" % status)
    run.check(wait_for_mode(x, DESKTOP), "killall: the desktop mode 1920x1080 is back",
              "mode %r" % (x.video_mode(),))
    err = game.stderr()
    run.check("the game was ended by SIGKILL (signal 9)" in err and RESTORED_LINE in err,
              "killall: the guard says the game was killed and the mode restored", repr(err[-300:]))
    run.check(box.read_save() == SAVE, "killall: the save file is untouched")


def both_killed(run, x):
    """SIGKILL to the guard and the game at once leaves 800x600 (nothing can
    run); the next run of the game puts 1920x1080 back when it quits."""
    box, game = start_at_menu(run, x, "both-killed")
    run.require(game.wait_for_menu(), "both killed: the menu comes up")
    guard, child = guard_and_game(game.proc.pid)
    run.require(guard and child, "both killed: the guard and the game are found")
    os.kill(guard, signal.SIGKILL)
    os.kill(child, signal.SIGKILL)
    game.wait_exit()
    run.check(driver.wait_until(lambda: not os.path.exists("/proc/%d" % child), 30),
              "both killed: the game is gone")
    run.check(x.video_mode() == GAME_MODE, "both killed: the display is left at 800x600",
              "mode %r" % (x.video_mode(),))
    run.check(record_on_root(x), "both killed: the desktop's mode stays recorded on the root window")

    again = run.start_game(box, x, logical_width=WIDE_W)
    run.require(again.wait_for_menu(), "the next run: the menu comes up")
    status = again.escape_menu()
    run.check(status == 0, "the next run: Escape in the menu quits with status 0", "status %r" % status)
    run.check(wait_for_mode(x, DESKTOP), "the next run: the desktop mode 1920x1080 is back",
              "mode %r" % (x.video_mode(),))
    run.check(box.read_save() == SAVE, "both killed: the save file is untouched")


def readme_command(run, x):
    """After the game and its guard were both killed, the README's one
    command, xrandr -s 0, gives the desktop its usual size back."""
    box, game = start_at_menu(run, x, "readme-command")
    guard, child = guard_and_game(game.proc.pid)
    run.require(guard and child, "README command: the guard and the game are found")
    os.kill(guard, signal.SIGKILL)
    os.kill(child, signal.SIGKILL)
    game.wait_exit()
    run.require(driver.wait_until(lambda: not os.path.exists("/proc/%d" % child), 30),
                "README command: the game is gone")
    run.check(x.video_mode() == GAME_MODE, "README command: the display is left at 800x600",
              "mode %r" % (x.video_mode(),))
    x.tool("xrandr", "-s", "0")
    run.check(wait_for_mode(x, DESKTOP), "README command: xrandr -s 0 gives 1920x1080 back",
              "mode %r" % (x.video_mode(),))


CASES = (("two-copies", two_copies), ("killall", killall), ("both-killed", both_killed),
         ("readme-command", readme_command))


def scenario(run):
    """The desktop mode after two copies, killall -9 pinecrest, and a killed guard."""
    pattern = os.environ.get("PINECREST_DESKTOP_CASES")
    for label, case in CASES:
        if pattern and not re.search(pattern, label):
            continue
        try:
            server = run.xserver(width=DESKTOP[0], height=DESKTOP[1], kind="xorg")
            server.start()
        except driver.StepFailed as failure:
            run.check(False, "an Xorg server with the dummy driver starts on this machine", str(failure))
            return
        with server as x:
            try:
                run.require(x.video_mode() == DESKTOP, "%s: the desktop runs at 1920x1080" % label,
                            "mode %r" % (x.video_mode(),))
                case(run, x)
            except driver.StepFailed as failure:
                run.log("this case stopped: %s" % failure)
            run.stop_games()


driver.main(scenario)
