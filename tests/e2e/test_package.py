# test_package.py -- the Debian package: built by scripts/package.sh, checked by
# lintian, desktop-file-validate and appstreamcli, installed with dpkg, started
# as /usr/games/pinecrest from another folder on Xvfb, then removed again.
import os
import re
import subprocess

import driver

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAM = "/usr/games/pinecrest"
DATA = "/usr/share/games/pinecrest"
# Runtime libraries the package must name: Allegro 4, AllegroGL, DUMB and its
# Allegro glue, OpenGL.
RUNTIME = ("liballegro4.4", "liballeggl4.4", "libdumb1", "libaldmb1", "libgl1")
INSTALLED_FILES = (
    PROGRAM,
    DATA + "/gfx/font/gamefont.tga",
    DATA + "/lvl/01.pcx",
    DATA + "/bgm/99.xm",
    "/usr/share/applications/pinecrest.desktop",
    "/usr/share/metainfo/org.example.Pinecrest.metainfo.xml",
    "/usr/share/icons/hicolor/16x16/apps/pinecrest.png",
    "/usr/share/icons/hicolor/256x256/apps/pinecrest.png",
    "/usr/share/icons/hicolor/scalable/apps/pinecrest.svg",
    "/usr/share/man/man6/pinecrest.6.gz",
    "/usr/share/doc/pinecrest/copyright",
)


def command(run, args, what, timeout=900):
    """Runs a command; logs and returns (status, output)."""
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    output = done.stdout.decode(errors="replace")
    if done.returncode != 0:
        run.log("%s: status %d\n%s" % (what, done.returncode, output[-3000:]))
    return done.returncode, output


def as_root(args):
    return args if os.geteuid() == 0 else ["sudo", "-n"] + args


def is_installed():
    done = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "pinecrest"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL)
    return b"install ok installed" in done.stdout


def build_and_check(run):
    """Builds the package from the tested build tree; returns its path."""
    out = os.path.join(run.work, "deb")
    status, output = command(run, [os.path.join(ROOT, "scripts", "package.sh"), out, "--from", run.game_dir],
                             "scripts/package.sh")
    run.require(status == 0, "scripts/package.sh builds the package")
    deb = output.strip().splitlines()[-1]
    run.require(deb.endswith(".deb") and os.path.isfile(deb), "the package file is written", deb)

    depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], stdout=subprocess.PIPE).stdout.decode()
    names = {re.split(r"[ (]", d.strip())[0] for d in depends.split(",")}
    missing = [lib for lib in RUNTIME if lib not in names]
    run.check(not missing, "Depends names Allegro, AllegroGL, DUMB and GL", "Depends: %s" % depends.strip())

    status, output = command(run, ["lintian", "--tag-display-limit", "0", deb], "lintian")
    errors = [line for line in output.splitlines() if line.startswith("E:")]
    run.check(not errors, "lintian finds no errors", "\n".join(errors))
    for line in output.splitlines():
        if line.startswith("W:"):
            run.log("lintian: " + line)

    unpacked = os.path.join(run.work, "unpacked")
    command(run, ["dpkg-deb", "-x", deb, unpacked], "dpkg-deb -x")
    status, _ = command(run, ["desktop-file-validate",
                              unpacked + "/usr/share/applications/pinecrest.desktop"], "desktop-file-validate")
    run.check(status == 0, "desktop-file-validate accepts the desktop entry")
    status, _ = command(run, ["appstreamcli", "validate", "--no-net",
                              unpacked + "/usr/share/metainfo/org.example.Pinecrest.metainfo.xml"],
                        "appstreamcli validate")
    run.check(status == 0, "appstreamcli validates the metainfo")
    return deb


def play_installed(run):
    """Starts the installed game from a folder of its own, sees the menu, leaves."""
    with run.xserver() as x:
        box = run.sandbox("installed", installed=(PROGRAM, DATA))
        game = run.start_game(box, x, args=["--window"])
        run.require(game.wait_for_menu(), "the installed game shows its menu, started from " + box.home)
        # Leaving by the window's close button (WM_DELETE_WINDOW), as a player
        # of the windowed game does.
        run.require(game.close_window(), "the close request goes to the installed game's window")
        status = game.wait_exit()
        run.check(status == 0, "the window's close button ends the installed game with status 0",
                  "status %r" % status)
        run.check("missing" not in game.stderr().lower(), "the installed game finds all its data",
                  game.stderr()[-2000:])


def scenario(run):
    """The package builds, passes its checks, installs, runs and removes cleanly."""
    run.require(os.geteuid() == 0 or subprocess.run(["sudo", "-n", "true"]).returncode == 0,
                "root (or sudo without a password) to install the package")
    run.require(not is_installed(), "pinecrest is not installed already (the test would remove it)")
    deb = build_and_check(run)
    status, _ = command(run, as_root(["dpkg", "-i", deb]), "dpkg -i")
    try:
        run.require(status == 0, "dpkg installs the package")
        absent = [path for path in INSTALLED_FILES if not os.path.exists(path)]
        run.check(not absent, "the program, data, desktop entry, icons, metainfo and man page are installed",
                  "missing: %s" % absent)
        play_installed(run)
    finally:
        status, _ = command(run, as_root(["dpkg", "-r", "pinecrest"]), "dpkg -r")
    run.check(status == 0 and not is_installed(), "dpkg removes the package")
    left = [path for path in (PROGRAM, DATA, "/usr/share/applications/pinecrest.desktop") if os.path.exists(path)]
    run.check(not left, "nothing of the game is left after removal", "left: %s" % left)


driver.main(scenario)
