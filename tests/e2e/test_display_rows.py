# test_display_rows.py -- the game where its display or sound cannot serve it: no
# display, a bogus DISPLAY, a 640x480 desktop (also one whose display lists an
# 800x600 mode, full screen and in a window), a 16-bit desktop (each: one
# clear line and status 1, the save file untouched), and no sound device (the
# game plays on without sound).
import os
import subprocess

import driver

SAVE = [2, 2, 2]
START_TIMEOUT_S = 120
NO_SOUND_DEVICE = """\
pcm.!default { type hw card 29 }
ctl.!default { type hw card 29 }
"""

SMALL_SCREEN = "Pinecrest needs a screen of at least 800x600 pixels; this display is 640x480."
# Xorg's dummy driver at 640x480 on a screen that can hold 800x600: the display
# lists an 800x600 mode, but the desktop is 640x480.
SMALL_WITH_MODE = ("xorg", 640, 480, (800, 600))

REFUSED = (
    # label, X server (width, height, depth), ("xorg", width, height, virtual
    # size) or a DISPLAY value, the line, the game's options
    ("no display", None, "Pinecrest cannot start: no X display (DISPLAY is not set).", ()),
    ("a bogus DISPLAY", ":4093", "Pinecrest cannot start: the X display :4093 cannot be opened.", ()),
    ("a 640x480 desktop", (640, 480, 24), SMALL_SCREEN, ()),
    ("a 640x480 desktop listing 800x600, full screen", SMALL_WITH_MODE, SMALL_SCREEN, ()),
    ("a 640x480 desktop listing 800x600, --window", SMALL_WITH_MODE, SMALL_SCREEN, ("--window",)),
    ("a 16-bit desktop", (800, 600, 16),
     "Pinecrest needs a desktop of 24 or 32 bits a pixel; this display has 16.", ()),
)


def refused(run, label, display, line, args):
    box = run.sandbox(label.replace(" ", "-"), save=SAVE)
    alsa = os.path.join(box.root, "asound.conf")
    with open(alsa, "w") as f:
        f.write(driver.ALSA_NULL)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": box.home, "LANG": "C",
           "ALSA_CONFIG_PATH": "/usr/share/alsa/alsa.conf:" + alsa}
    server = None
    if isinstance(display, tuple) and display[0] == "xorg":
        _, width, height, virtual = display
        server = run.xserver(width=width, height=height, kind="xorg", virtual=virtual)
        server.start()
        env["DISPLAY"] = server.display
        run.require(server.video_mode() == (width, height), "%s: the desktop runs at %dx%d" % (label, width, height))
    elif isinstance(display, tuple):
        width, height, depth = display
        server = run.xserver(width=width, height=height, depth=depth)
        server.start()
        env["DISPLAY"] = server.display
    elif display:
        env["DISPLAY"] = display
    try:
        done = subprocess.run([os.path.join(box.game, driver.EXECUTABLE)] + list(args), cwd=box.home, env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              timeout=START_TIMEOUT_S)
        status, err = done.returncode, done.stderr.decode(errors="replace")
    except subprocess.TimeoutExpired:
        status, err = None, ""
    finally:
        if server is not None:
            server.stop()
    run.check(status == 1, "%s: the game exits with status 1" % label, "status %r" % status)
    lines = [l for l in err.splitlines() if l.strip()]
    run.check(lines == [line], "%s: standard error is the one line %r" % (label, line), repr(err[-400:]))
    run.check(box.read_save() == SAVE, "%s: the save file is untouched" % label)


def without_sound_device(run):
    label = "no sound device"
    with run.xserver() as x:
        box = run.sandbox("no-sound", save=SAVE)
        game = run.start_game(box, x, alsa_conf=NO_SOUND_DEVICE)
        run.check(game.wait_for_stderr(driver.report_pattern(
            "common", "COMMON_setup", r"no sound device could be opened: the game plays without sound\.")),
            "%s: one report says the game plays without sound" % label, repr(game.stderr()[-300:]))
        run.require(game.wait_for_menu(), "%s: the menu comes up (its music silent)" % label)
        status = game.escape_menu()
        run.check(status == 0, "%s: Escape in the menu quits with status 0" % label, "status %r" % status)
        run.check(box.read_save() == SAVE, "%s: the save file is untouched" % label)


def scenario(run):
    """Display and sound rows: refused with one line, or played without sound."""
    wanted = os.environ.get("PINECREST_DISPLAY_ROWS", "")   # a part of the labels to run; all by default
    for label, display, line, args in REFUSED:
        if wanted not in label:
            continue
        try:
            refused(run, label, display, line, args)
        except driver.StepFailed as failure:
            run.log("this case stopped: %s" % failure)
    if wanted not in "no sound device":
        return
    try:
        without_sound_device(run)
    except driver.StepFailed as failure:
        run.log("this case stopped: %s" % failure)


driver.main(scenario)
