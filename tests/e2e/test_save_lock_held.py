# test_save_lock_held.py -- another copy of the game holds the save lock: the
# game's picture goes on, its save waits (never written without the lock) and
# follows once the lock is free; a game ended while the lock is still held
# says the save was not made. Prints the longest frame while the lock is held.
import fcntl
import os
import re
import subprocess
import time

import driver

PENDING = r"another copy of the game is saving in this folder; the save waits for it and follows"
NOT_MADE = r"this save could not be made before the game ended"
FRAMES_WHILE_HELD = 180  # three seconds of frames at 60 Hz shown while the lock is held


class FolderLocks:
    """The locks another copy of the game takes on the folders it saves in."""

    def __init__(self, folders):
        self.fds = [os.open(f, os.O_RDONLY | os.O_DIRECTORY) for f in folders]
        for fd in self.fds:
            fcntl.flock(fd, fcntl.LOCK_EX)

    def release(self):
        for fd in self.fds:
            os.close(fd)  # closing drops the lock
        self.fds = []


def frame_starts(log_path):
    """Start times (s) of every frame the game has presented, from the frame logger."""
    if not os.path.exists(log_path):
        return []
    with open(log_path) as f:
        return [int(line.split()[1]) / 1e9 for line in f if line.startswith("S ")]


def longest_gap(starts, begin, end):
    inside = [t for t in starts if begin <= t <= end]
    return max((b - a for a, b in zip(inside, inside[1:])), default=0.0), len(inside)


def scenario(run):
    """The lock held by another process: no frozen picture, no unlocked write."""
    shim = os.path.join(run.work, "frameshim.so")
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "frameshim.c")
    subprocess.run(["gcc", "-O2", "-shared", "-fPIC", "-o", shim, source, "-ldl"], check=True)
    log_path = os.path.join(run.work, "frames.log")
    with run.xserver() as x:
        box = run.sandbox()
        config = os.path.join(box.home, ".config", "pinecrest")
        os.makedirs(config)
        settings = os.path.join(config, "settings")
        locks = FolderLocks([box.home, config])
        game = run.start_at_menu_items(box, x, extra_env={"LD_PRELOAD": shim, "FRAMESHIM_LOG": log_path})
        held_from = time.monotonic()

        game.key("m")  # sound off: a save of the settings
        run.require(game.wait_for_stderr(PENDING), "the save says it waits for the other copy")
        count = len(frame_starts(log_path))
        run.check(driver.wait_until(lambda: len(frame_starts(log_path)) >= count + FRAMES_WHILE_HELD,
                                    driver.patient(120)),
                  "frames go on being shown while the lock is held")
        run.check(not os.path.exists(settings), "nothing is written without the lock")
        held_until = time.monotonic()
        locks.release()
        run.check(driver.wait_until(lambda: os.path.exists(settings) and
                                    "muted=yes\n" in open(settings).read(), driver.patient(60)),
                  "the waiting save follows once the lock is free")
        gap, frames = longest_gap(frame_starts(log_path), held_from, held_until)
        run.log("figure: lock held %.1f s: %d frames shown, the longest frame %.0f ms (load %.1f)"
                % (held_until - held_from, frames, gap * 1000, os.getloadavg()[0]))

        # Ended while a save still waits: the game ends all the same and says so.
        locks = FolderLocks([config])
        game.key("m")  # sound on again
        run.require(game.wait_for_stderr(PENDING, count=2), "the second save waits too")
        status = game.exit_from_menu()
        run.check(status == 0, "the game ends as Exit does while the save waits", "status %r" % status)
        run.check(re.search(NOT_MADE, game.stderr()) is not None, "it says the save was not made")
        run.check("muted=yes\n" in open(settings).read(), "still nothing written without the lock")
        locks.release()


driver.main(scenario)
