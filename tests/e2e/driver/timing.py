# timing.py -- how long the driver holds a press and waits for what it watches,
# stretched on a loaded machine (patience).
import inspect
import os
import time

# A button or key is held 0.1 s: the game sees a press only if a tick polls
# it while it is down, and a loaded machine stretches ticks past 50 ms.
BUTTON_HOLD_S = 0.1
POLL_S = 0.05                        # pause between two polls of a condition
SHOT_POLL_S = 0.2                    # pause between two screenshots while waiting
HOLD_MAX_S = 0.8                     # the longest hold of a press made again (see press_holds)
PATIENCE_MAX = 6.0                   # the most a timeout is stretched (see patience)
SETTLE_S = 3.0                       # watching after a first press before it is made again
ACT_TIMEOUT_S = 120                  # the longest a press is made again
# Bounds on waits for things that normally take a moment: a loaded machine
# starts a process or a server in seconds, not milliseconds.
SERVER_START_S = 90
TOOL_TIMEOUT_S = 60
STDERR_TIMEOUT_S = 90                # a line the game writes on its way
EXIT_TIMEOUT_S = 120                 # from a quit taken to the end: a wipe, the music's fade, shutdown


def press_holds():
    """How long successive tries of one press are held: BUTTON_HOLD_S, then
    twice as long each time, up to HOLD_MAX_S. A longer press is seen even
    when the game's ticks are far apart; HOLD_MAX_S stays well below the
    shortest way to a next screen (a wipe of 107 ticks, 1.8 s), where a key
    still held would be taken again (Escape is read while it is down)."""
    hold = BUTTON_HOLD_S
    while True:
        yield hold
        hold = min(hold * 2, HOLD_MAX_S)


def _takes_argument(function):
    try:
        inspect.signature(function).bind(None)
        return True
    except TypeError:
        return False


def patience():
    """How many times longer than on an idle machine a wait may take now: the
    load average per processor, at least 1 and at most PATIENCE_MAX. Every
    timeout of the driver is multiplied by it (the game loses ticks rather
    than catching up, so on a loaded machine it is slower in everything)."""
    try:
        load = os.getloadavg()[0] / (os.cpu_count() or 1)
    except OSError:
        load = 1.0
    return min(max(load, 1.0), PATIENCE_MAX)


def patient(seconds):
    """A timeout of seconds on an idle machine, stretched by patience()."""
    return seconds * patience()


def wait_until(predicate, timeout, interval=POLL_S):
    """Polls predicate until it returns a true value or timeout seconds
    (stretched by patience()) pass."""
    return _poll_until(predicate, time.monotonic() + patient(timeout), interval)


def _poll_until(predicate, deadline, interval):
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return value
        time.sleep(interval)
