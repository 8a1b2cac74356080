# outcome.py -- how a scenario step fails, and the game's reports on standard
# error as patterns to wait for.


class StepFailed(Exception):
    """A required step failed; the scenario cannot go on."""


def report_pattern(module, function, message, red=False):
    """Regular expression of one report on standard error: the header naming
    src/<module>.cpp, the function and a line, then the message."""
    if red:
        head = r"\n\x1b\[31msrc/%s\.cpp, %s\(\), line \d+\x1b\[0m: " % (module, function)
    else:
        head = r"\nsrc/%s\.cpp, %s\(\), line \d+: " % (module, function)
    return head + message


# The main menu's report, on each entry, that the save file could not be read
# (there is none yet, or it is damaged).
SAVE_READ_PROBLEM = report_pattern("unlocks", "UNLOCKED_load", r"encountered a problem reading savegame\.")
