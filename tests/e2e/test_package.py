# test_package.py -- the README's install route, run as written from a fresh
# copy of the committed tree: build dependencies (root), the Debian packages
# built by a throwaway normal user, their checks (lintian, Depends,
# desktop-file-validate, appstreamcli), apt install, the installed game
# started from another folder on Xvfb, apt remove with nothing left; then
# `cmake --install` and its uninstall line. With PINECREST_PACKAGE_TWICE=1 the
# packages are built a second time, as root in another folder, and must be
# byte-identical to the first ones.
import glob
import os
import pwd
import re
import shutil
import subprocess
import time

import driver

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAM = "/usr/games/pinecrest"
DATA = "/usr/share/games/pinecrest"
PACKAGES = ("pinecrest", "pinecrest-data")
# Runtime libraries the program's package must name: Allegro 4, AllegroGL,
# DUMB and its Allegro glue, OpenGL.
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
    "/usr/share/doc/pinecrest/README.gz",   # debhelper compresses documents over 4 KiB, as Debian asks
    "/usr/share/doc/pinecrest-data/copyright",
)
# Bounds for the slow steps on a loaded machine (stretched by patience); the
# whole test is meant to stay within about eight minutes on two cores.
BUILD_TIMEOUT_S = 900
STEP_TIMEOUT_S = 300
BUILDER = "pinecrest-builder"


def stream(run, args, what, timeout, cwd=None, answer=None):
    """Runs a command, showing its output line by line as progress; returns
    (status, output). answer is typed in when the command asks (apt's "Do you
    want to continue?"). A command past its bound is ended."""
    run.log("$ %s  (%s)" % (" ".join(args), what))
    proc = subprocess.Popen(args, cwd=cwd, stdin=subprocess.PIPE if answer else subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
    if answer:
        proc.stdin.write(answer.encode())
        proc.stdin.close()
    deadline = time.monotonic() + timeout
    lines = []
    for raw in proc.stdout:
        line = raw.decode(errors="replace").rstrip("\n")
        lines.append(line)
        # CMake's and make's own progress lines, not the compiler's long commands.
        if not line.startswith("/usr/bin/c++") and len(line) < 300:
            print("    " + line, flush=True)
        if time.monotonic() > deadline:
            os.killpg(proc.pid, 9)
            break
    status = proc.wait()
    output = "\n".join(lines)
    if status != 0:
        run.log("%s: status %d\n%s" % (what, status, output[-4000:]))
    return status, output


def quiet(args, cwd=None, timeout=STEP_TIMEOUT_S):
    done = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    return done.returncode, done.stdout.decode(errors="replace")


def readme_block(heading):
    """The prompts and commands ("#" root, "$" user) of the first console
    block under the README's heading."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        text = f.read()
    part = text[text.index(heading):]
    block = re.search(r"```console\n(.*?)```", part, re.S).group(1)
    return [(line[0], line[2:]) for line in block.splitlines() if line[:2] in ("# ", "$ ")]


def fresh_copy(run, name, owner):
    """The committed tree (git archive of HEAD) in a new folder of the given user."""
    dest = os.path.join(run.work, name)
    os.makedirs(dest)
    archive = subprocess.Popen(["git", "-C", ROOT, "archive", "--format=tar", "HEAD"], stdout=subprocess.PIPE)
    subprocess.run(["tar", "-x", "-C", dest], stdin=archive.stdout, check=True)
    archive.wait()
    run.require(archive.returncode == 0 and os.path.isfile(os.path.join(dest, "debian", "rules")),
                "a fresh copy of the committed tree is made in " + dest)
    if owner != "root":
        subprocess.run(["chown", "-R", owner + ":" + owner, run.work], check=True)
    return dest


def as_user(user, command, cwd):
    """The command line as the user types it in cwd: a login shell of the user."""
    if user == "root":
        return ["bash", "-c", command], cwd
    return ["runuser", "-l", user, "-c", "cd '%s' && %s" % (cwd, command)], None


def build_packages(run, user, src, command):
    status, _ = stream(run, as_user(user, command, src)[0], "the packages built by " + user, patient(BUILD_TIMEOUT_S),
                       cwd=as_user(user, command, src)[1])
    run.require(status == 0, "`%s` builds the packages as %s" % (command, user))
    debs = sorted(glob.glob(os.path.join(src, "build-deb", "*.deb")))
    names = sorted(os.path.basename(d).split("_")[0] for d in debs)
    run.require(names == ["pinecrest", "pinecrest-data", "pinecrest-dbgsym"],
                "the program's, the data's and the debug symbols' packages are written", str(debs))
    return {os.path.basename(d): d for d in debs}


def patient(seconds):
    return driver.patient(seconds)


def check_packages(run, src, debs):
    """Control fields, compression, lintian, the desktop entry and metainfo."""
    def field(name, deb):
        return quiet(["dpkg-deb", "-f", debs[deb], name])[1].strip()
    program = next(d for d in debs if d.startswith("pinecrest_"))
    data = next(d for d in debs if d.startswith("pinecrest-data_"))
    version = field("Version", program)
    depends = field("Depends", program)
    names = {re.split(r"[ (]", d.strip())[0] for d in depends.split(",")}
    missing = [lib for lib in RUNTIME if lib not in names]
    run.check(not missing, "Depends names Allegro, AllegroGL, DUMB and GL", "Depends: " + depends)
    run.check("pinecrest-data (= %s)" % version in depends, "pinecrest depends on the same version of its data",
              depends)
    run.check(field("Architecture", data) == "all" and field("Multi-Arch", data) == "foreign",
              "pinecrest-data is Architecture: all, Multi-Arch: foreign")
    for deb, path in sorted(debs.items()):
        members = quiet(["ar", "t", path])[1].split()
        run.check("data.tar.xz" in members, "%s is compressed with xz" % deb, str(members))
        run.log("%s: %d bytes, Installed-Size %s KiB" % (deb, os.path.getsize(path), field("Installed-Size", deb)))

    status, output = quiet(["dpkg-checkbuilddeps"], cwd=src)
    run.check(status == 0, "dpkg-checkbuilddeps finds every Build-Depends installed", output)
    changes = glob.glob(os.path.join(src, "build-deb", "*.changes"))
    run.require(len(changes) == 1, "the .changes file is written", str(changes))
    status, output = stream(run, ["lintian", "--pedantic", "-I", "--tag-display-limit", "0", changes[0]],
                            "lintian on the source and every binary package", patient(STEP_TIMEOUT_S))
    bad = [line for line in output.splitlines() if re.match(r"[EWP]: ", line)]
    run.check(status == 0 and not bad, "lintian --pedantic finds no error, warning or pedantic tag",
              "\n".join(bad))

    unpacked = os.path.join(run.work, "unpacked")
    quiet(["dpkg-deb", "-x", debs[program], unpacked])
    status, output = quiet(["desktop-file-validate", unpacked + "/usr/share/applications/pinecrest.desktop"])
    run.check(status == 0 and not output.strip(), "desktop-file-validate accepts the desktop entry", output)
    with open(unpacked + "/usr/share/applications/pinecrest.desktop", encoding="utf-8") as f:
        entry = f.read()
    run.check(re.search(r"\[Desktop Action window\]\nName=Play in a window\nExec=pinecrest --window\n", entry),
              "the desktop entry offers \"Play in a window\"", entry)
    status, output = quiet(["appstreamcli", "validate", "--no-net",
                            unpacked + "/usr/share/metainfo/org.example.Pinecrest.metainfo.xml"])
    run.check(status == 0, "appstreamcli validates the metainfo", output)


def play_installed(run, command):
    """`pinecrest --window` from the README: the installed game, started from a
    folder of its own, shows its menu and its window's icon and process id,
    and leaves by the window's close button."""
    run.log("$ %s  (as the player, by the test's driver)" % command)
    run.require(command == "pinecrest --window", "the README plays with `pinecrest --window`", command)
    with run.xserver() as x:
        box = run.sandbox("installed", installed=(PROGRAM, DATA))
        game = run.start_game(box, x, args=["--window"])
        run.require(game.wait_for_menu(), "the installed game shows its menu, started from " + box.home)
        window = driver.game_window(x)
        props = x.tool("xprop", "-id", str(window), "_NET_WM_PID", "_NET_WM_ICON") if window else ""
        run.check(re.search(r"_NET_WM_PID\(CARDINAL\) = %d\b" % game.proc.pid, props),
                  "the window names the game's process (_NET_WM_PID)", props[:300])
        run.check(re.search(r"_NET_WM_ICON\(CARDINAL\) = ", props), "the window has its icon (_NET_WM_ICON)",
                  props[:300])
        run.require(game.close_window(), "the close request goes to the installed game's window")
        status = game.wait_exit()
        run.check(status == 0, "the window's close button ends the installed game with status 0",
                  "status %r" % status)
        run.check("missing" not in game.stderr().lower(), "the installed game finds all its data",
                  game.stderr()[-2000:])


def installed_files():
    files = []
    for package in PACKAGES:
        status, output = quiet(["dpkg-query", "-L", package])
        if status == 0:
            files += [p for p in output.splitlines() if p.startswith("/") and os.path.isfile(p)]
    return files


def is_installed(package):
    done = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL)
    return b"install ok installed" in done.stdout


def add_builder(run):
    """A throwaway normal user who builds the packages."""
    try:
        pwd.getpwnam(BUILDER)
    except KeyError:
        status, output = quiet(["useradd", "--create-home", "--shell", "/bin/bash", BUILDER])
        run.require(status == 0, "the throwaway user %s is made" % BUILDER, output)


def remove_builder():
    subprocess.run(["userdel", "--remove", BUILDER], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def readme_route(run):
    """Runs the README's install block line by line from a fresh copy."""
    steps = readme_block("## Installing the game")
    run.require([p for p, _ in steps] == ["#", "$", "#", "$", "#"],
                "the README's install route: root, user, root, user, root", str(steps))
    src = fresh_copy(run, "src", BUILDER)
    debs = None
    files = []
    try:
        for prompt, command in steps:
            if command.startswith("pinecrest"):
                play_installed(run, command)
            elif prompt == "$":
                debs = build_packages(run, BUILDER, src, command)
                check_packages(run, src, debs)
            else:
                # The player answers apt's question with "y".
                status, _ = stream(run, ["bash", "-c", command], "as root", patient(STEP_TIMEOUT_S), cwd=src,
                                   answer="y\n")
                run.require(status == 0, "`%s` succeeds as root" % command)
                if command.startswith("apt install"):
                    run.require(all(is_installed(p) for p in PACKAGES), "apt installs both packages")
                    absent = [path for path in INSTALLED_FILES if not os.path.exists(path)]
                    run.check(not absent, "the program, data, desktop entry, icons, metainfo, man page "
                              "and README are installed", "missing: %s" % absent)
                    files = installed_files()
    finally:
        for package in PACKAGES:
            if is_installed(package):
                quiet(["dpkg", "--purge", "pinecrest", "pinecrest-data"])
    run.check(not any(is_installed(p) for p in PACKAGES), "apt removes both packages")
    left = [p for p in files + [DATA] if os.path.exists(p)]
    run.check(files and not left, "nothing of the game is left after removal (%d files)" % len(files),
              "left: %s" % left[:10])
    return src, debs


def reproducible(run, first):
    """A second build, as root, in another folder and later: the same bytes."""
    src = fresh_copy(run, "again/pinecrest-source", "root")
    debs = build_packages(run, "root", src, "scripts/package.sh")
    differ = [name for name in sorted(first)
              if name not in debs or open(first[name], "rb").read() != open(debs[name], "rb").read()]
    run.check(sorted(first) == sorted(debs) and not differ,
              "two builds in different folders at different times give byte-identical packages",
              "differ: %s" % differ)


def cmake_install(run):
    """The README's `cmake --install` and its uninstall line, on the tested
    build tree, under a prefix of the test's own."""
    steps = readme_block("On other systems")
    prefix = os.path.join(run.work, "prefix")
    run.require(len(steps) == 3 and steps[0][1].startswith("cmake -S . -B build"),
                "the README configures and builds in build/, installs, uninstalls", str(steps))
    for _, command in steps[1:]:
        # The tested build tree stands for build/; the prefix is the test's.
        line = re.sub(r"(?<![\w/.-])build(?=/|\s|$)", "'%s'" % run.game_dir, command)
        if "cmake --install" in line:
            line += " --prefix '%s'" % prefix
        status, output = quiet(["bash", "-c", line])
        run.check(status == 0, "`%s` succeeds (as `%s`)" % (command, line), output)
        if "cmake --install" in command:
            run.check(os.path.isfile(os.path.join(prefix, "games", "pinecrest")) and
                      os.path.isfile(os.path.join(prefix, "share", "doc", "pinecrest", "README")),
                      "cmake --install lays out the program and its README under the prefix")
    left = [os.path.join(d, f) for d, _, names in os.walk(prefix) for f in names]
    run.check(os.path.isdir(prefix) and not left, "the install manifest removes every installed file",
              str(left[:5]))


def scenario(run):
    """The README's install route works as written, from a fresh copy."""
    run.require(os.geteuid() == 0, "root (the route installs packages and makes a throwaway user)")
    run.require(not any(is_installed(p) for p in PACKAGES),
                "pinecrest is not installed already (the test would remove it)")
    add_builder(run)
    try:
        _, debs = readme_route(run)
        if os.environ.get("PINECREST_PACKAGE_TWICE") == "1" and debs:
            reproducible(run, debs)
        else:
            run.log("second build for reproducibility skipped (PINECREST_PACKAGE_TWICE=1 runs it)")
    finally:
        remove_builder()
    cmake_install(run)


driver.main(scenario)
