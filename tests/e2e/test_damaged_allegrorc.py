# test_damaged_allegrorc.py -- a damaged ~/.allegrorc (Allegro's own configuration
# file in the player's home) does not stop the game: 4 MB of random bytes, and
# a short file ending in a broken six-byte UTF-8 sequence (which loops
# Allegro's reader for ever) are each skipped with one line naming the file,
# the game reaches its menu and quits, and the file is left as it was.
import hashlib
import os
import random
import re

import driver

SAVE = [2, 2, 2]
HANG_TAIL = b"\xfd\x95\xa0\xa3\x8c\xb9"   # loops Allegro 4.4's configuration reader
SEED = 20

CASES = (
    # label, content, the reason the line gives
    ("random-4MB", random.Random(SEED).randbytes(4 << 20) + HANG_TAIL,
     r"it is 4194310 bytes, more than the 1048576 a configuration may have"),
    ("broken-utf8", b"[system]\nkeyboard = us\n" + HANG_TAIL, r"it is not text: byte 0xFD at offset 23"),
)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def scenario(run):
    """A damaged ~/.allegrorc is skipped with one line; the game plays."""
    with run.xserver() as x:
        for label, content, reason in CASES:
            try:
                box = run.sandbox(label, save=SAVE)
                rc = os.path.join(box.home, ".allegrorc")
                with open(rc, "wb") as f:
                    f.write(content)
                before = digest(rc)
                game = run.start_game(box, x)
                line = driver.report_pattern(
                    "common", "COMMON_choose_allegro_config",
                    r"Allegro's configuration file %s is skipped: %s; the game starts without it\."
                    % (re.escape(rc), reason), red=True)
                run.require(game.wait_for_stderr(line), "%s: one line names the file and why it is skipped" % label,
                            repr(game.stderr()[-400:]))
                run.require(game.wait_for_menu(), "%s: the menu comes up" % label)
                status = game.escape_menu()
                run.check(status == 0, "%s: Escape in the menu quits with status 0" % label, "status %r" % status)
                run.check(game.stderr().count(".allegrorc") == 1, "%s: the file is named once" % label)
                run.check(digest(rc) == before, "%s: the file is left as it was" % label)
                run.check(box.read_save() == SAVE, "%s: the save file is untouched" % label)
            except driver.StepFailed as failure:
                run.log("this case stopped: %s" % failure)
            run.stop_games()


driver.main(scenario)
