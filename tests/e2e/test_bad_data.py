# test_bad_data.py -- the game with every file of its data tree broken in one
# way at a time (missing, empty, cut in half, random bytes, another format
# under the same name, a header claiming a huge size), and with the whole data
# tree gone: each start plays splash, menu, a round and the menu again on the
# fallbacks (green pictures, silence, the plain board), reports every broken
# file it loads on standard error with the right word, and quits cleanly.
import os
import random
import re

import driver

KINDS = ("missing", "empty", "truncated", "random bytes", "other format", "huge header")
SANITIZER = re.compile(r"AddressSanitizer|LeakSanitizer|runtime error:")
WORD = {".tga": "image", ".pcx": "image", ".wav": "sound", ".xm": "music"}
GREEN_SHARE = 0.10          # share of the screen the green placeholders cover, at least
MENU_REPORT = r"(missing|unreadable) image: \./gfx/mainmenu/logo\.tga"
ROUND_REPORT = r"(missing|unreadable) level map, playing the plain board: \./lvl/01\.pcx"
# Only the menu, level 1 and one of the six round tracks are loaded on the way.
NOT_LOADED = re.compile(r"^(lvl/(0[2-9]|10)\.pcx|bgm/0[1-6]\.xm)$")


def data_files(root):
    files = []
    for folder in driver.DATA_DIRS:
        for where, _dirs, names in os.walk(os.path.join(root, folder)):
            files += [os.path.relpath(os.path.join(where, n), root) for n in names]
    return sorted(files)


def other_format(ext, samples):
    """A well-formed file of another kind, for the same name."""
    return samples[{".tga": ".pcx", ".pcx": ".tga", ".wav": ".xm", ".xm": ".wav"}[ext]]


def huge_header(ext, data):
    """The file with a header that claims a huge size: 65535 x 65535 pixels,
    a WAV data chunk of 0xFFFFFFFF bytes, an XM pattern of 0xFFFF rows."""
    data = bytearray(data)
    if ext == ".tga":
        data[12:16] = b"\xff\xff\xff\xff"
    elif ext == ".pcx":
        data[4:12] = b"\0\0\0\0\xfe\xff\xfe\xff"
    elif ext == ".wav":
        at = data.index(b"data") + 4
        data[at:at + 4] = b"\xff\xff\xff\xff"
    else:
        pattern = 60 + int.from_bytes(data[60:64], "little")
        data[pattern + 5:pattern + 7] = b"\xff\xff"
    return bytes(data)


def break_tree(game_dir, kind, rng):
    files = data_files(game_dir)
    samples = {}
    for rel in files:
        with open(os.path.join(game_dir, rel), "rb") as f:
            samples.setdefault(os.path.splitext(rel)[1], f.read())
    for rel in files:
        path = os.path.join(game_dir, rel)
        ext = os.path.splitext(rel)[1]
        if kind == "missing":
            os.remove(path)
            continue
        with open(path, "rb") as f:
            data = f.read()
        data = {"empty": lambda: b"",
                "truncated": lambda: data[:len(data) // 2],
                "random bytes": lambda: rng.randbytes(len(data)),
                "other format": lambda: other_format(ext, samples),
                "huge header": lambda: huge_header(ext, data)}[kind]()
        with open(path, "wb") as f:
            f.write(data)
    return files


def green_share(shot):
    rgb = shot.rgb
    green = sum(1 for i in range(0, len(rgb), 3 * 7) if rgb[i] < 40 and rgb[i + 1] > 215 and rgb[i + 2] < 40)
    return green / (len(rgb) / (3 * 7))


def play_through(run, game, what):
    """Splash, menu, a round of level 1, the menu again, Escape: on placeholders
    only, so each step is seen on standard error (the state's reports)."""
    run.require(game.wait_for_stderr(MENU_REPORT, timeout=120), "%s: the menu is entered" % what)
    run.check(game.watch(lambda s: green_share(s) > GREEN_SHARE, 30, "menu-" + what.replace(" ", "-")),
              "%s: the menu shows the green placeholders" % what)
    started = driver.wait_until(
        lambda: game.click_menu_item(0) or game.wait_for_stderr(ROUND_REPORT, timeout=4),
        timeout=90, interval=0)
    run.require(started, "%s: clicks on Play start a round" % what)
    run.check(game.watch(lambda s: green_share(s) > GREEN_SHARE, 30, "round-" + what.replace(" ", "-")),
              "%s: the round shows the green placeholders" % what)
    back = driver.wait_until(lambda: game.key("Escape") or game.wait_for_stderr(MENU_REPORT, timeout=8, count=2),
                             timeout=90, interval=0)
    run.require(back, "%s: Escape in the round returns to the menu" % what)
    status = [None]

    def escape():  # the logo is a placeholder here: the exit itself shows Escape was taken
        game.key("Escape")
        status[0] = game.wait_exit(timeout=8)
        return status[0] is not None

    driver.wait_until(escape, timeout=90, interval=0)
    run.check(status[0] == 0, "%s: Escape in the menu quits with status 0" % what, "status %r" % status[0])


def check_reports(run, game, what, files, missing):
    err = game.stderr()
    run.check(not SANITIZER.search(err), "%s: no sanitizer report" % what, err[-1500:])
    unreported = []
    for rel in files:
        ext = os.path.splitext(rel)[1]
        word = "level map, playing the plain board" if rel.startswith("lvl/") else WORD[ext]
        found = re.search(r"(missing|unreadable) %s: \./%s" % (word, re.escape(rel)), err)
        if found and found.group(1) != ("missing" if missing else "unreadable"):
            unreported.append(rel + " (as " + found.group(1) + ")")
        elif not found and not NOT_LOADED.match(rel):
            unreported.append(rel)
    run.check(not unreported, "%s: every broken file loaded is reported as %s" %
              (what, "missing" if missing else "unreadable"), "not so: %s" % unreported)
    track = re.search(r"(missing|unreadable) music: \./bgm/0[1-6]\.xm", err)
    run.check(track, "%s: the round's music track is reported" % what)


def broken_files(run, x, kind, rng):
    what = "every file " + kind
    box = run.sandbox("bad-" + kind.replace(" ", "-"))
    files = break_tree(box.game, kind, rng)
    game = run.start_game(box, x)
    play_through(run, game, what)
    check_reports(run, game, what, files, kind == "missing")


def no_data_tree(run, x):
    what = "no data tree"
    box = run.sandbox("no-data", remove=driver.DATA_DIRS)
    game = run.start_game(box, x)
    play_through(run, game, what)
    err = game.stderr()
    place = re.escape(os.path.realpath(box.game))
    line = re.search(r"data missing: no gfx/, snd/, bgm/, lvl/ in %s" % place, err)
    run.check(line, "no data tree: one line says which folders are missing and where the game looked",
              err[:600])
    first_file = re.search(r"missing (image|sound|music|level map)", err)
    run.check(line and first_file and line.start() < first_file.start(),
              "no data tree: that line comes before the per-file lines")
    run.check(len(re.findall(r"data missing:", err)) == 1, "no data tree: the line is given once")
    run.check(not SANITIZER.search(err), "no data tree: no sanitizer report")


def scenario(run):
    """Broken data: every file missing, empty, cut, random, of another format or
    claiming a huge size, and no data tree at all; the game plays on fallbacks."""
    rng = random.Random(9)
    with run.xserver() as x:
        run.run_parts([lambda k=k: broken_files(run, x, k, rng) for k in KINDS] + [lambda: no_data_tree(run, x)])


driver.main(scenario)
