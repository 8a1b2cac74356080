# run.py -- one scenario run: its checks and their tally, its temporary folders,
# X servers, sandboxes and games, and the command line that runs it.
import argparse
import os
import shutil
import sys
import tempfile
import time
import traceback

from .game import Game
from .outcome import StepFailed
from .processes import stop_all_processes
from .sandbox import Sandbox
from .xserver import XServer


class Run:
    """One scenario run: its checks, its temporary folders and its processes."""

    def __init__(self, game_dir, keep=False):
        self.game_dir = os.path.abspath(game_dir)
        self.keep = keep
        self.passed = 0
        self.failed = 0
        self.started = time.monotonic()
        self.work = tempfile.mkdtemp(prefix="pinecrest-e2e-")
        self._servers = []
        self._games = []

    def log(self, text):
        print("[%6.1fs] %s" % (time.monotonic() - self.started, text), flush=True)

    def check(self, ok, what, detail=""):
        """Records one check; returns ok so callers can branch on it."""
        if ok:
            self.passed += 1
            self.log("PASS %s" % what)
        else:
            self.failed += 1
            self.log("FAIL %s%s" % (what, (": " + detail) if detail else ""))
        return bool(ok)

    def require(self, ok, what, detail=""):
        """Like check, but a failure ends the scenario."""
        if not self.check(ok, what, detail):
            raise StepFailed(what)

    def xserver(self, **kwargs):
        server = XServer(self, **kwargs)
        self._servers.append(server)
        return server

    def sandbox(self, name="sandbox", **kwargs):
        return Sandbox(self, os.path.join(self.work, name), **kwargs)

    def start_game(self, sandbox, server, **kwargs):
        game = Game(self, sandbox, server, **kwargs)
        game.start()
        self._games.append(game)
        return game

    def start_at_menu_items(self, sandbox, server, what=None, **kwargs):
        """Starts the game and waits for its menu with the item list open (the
        title clicked away); either step failing ends the scenario. what, if
        given, heads the two checks (as "no bgm/: the menu comes up")."""
        game = self.start_game(sandbox, server, **kwargs)
        head = what + ": " if what else ""
        self.require(game.wait_for_menu(), head + "the menu comes up")
        self.require(game.open_menu_items(), head + "the item list opens")
        return game

    def run_parts(self, parts):
        """Runs each part (a function of no arguments) in turn: a required step
        that fails ends only its own part, and the games a part leaves running
        are stopped before the next one."""
        for part in parts:
            try:
                part()
            except StepFailed as failure:
                self.log("this part stopped: %s" % failure)
            self.stop_games()

    def stop_games(self):
        """Stops every game of this run that is still running."""
        for game in self._games:
            if game.running():
                self.log("stopping pinecrest (pid %d), still running" % game.proc.pid)
                game.stop()

    def finish(self):
        self.stop_games()
        stop_all_processes()
        for server in self._servers:
            server.stop()
        if self.failed or self.keep:
            self.log("kept the sandbox for inspection: %s" % self.work)
        else:
            shutil.rmtree(self.work, ignore_errors=True)


def main(scenario):
    """Runs scenario(run) and exits with the outcome ("N passed, N failed")."""
    parser = argparse.ArgumentParser(description=scenario.__doc__)
    parser.add_argument("--game", required=True, help="build folder with pinecrest and its data tree")
    parser.add_argument("--keep", action="store_true", help="keep the sandbox even when everything passed")
    args = parser.parse_args()
    run = Run(args.game, keep=args.keep)
    try:
        scenario(run)
    except StepFailed as failure:
        run.log("stopped: a required step failed (%s)" % failure)
    except Exception:  # a fault of the test itself still counts as a failure
        run.failed += 1
        run.log("FAIL the scenario raised:\n" + traceback.format_exc())
    finally:
        run.finish()
    elapsed = time.monotonic() - run.started
    print("%d passed, %d failed (%.1f s)" % (run.passed, run.failed, elapsed), flush=True)
    sys.exit(1 if run.failed or not run.passed else 0)

