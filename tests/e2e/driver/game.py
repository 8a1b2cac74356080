# game.py -- the real pinecrest running in a sandbox on an X server: its
# process, its standard error, and screenshots watched until a test holds.
import os
import re
import subprocess

from .actions import GameActions
from .input import GameInput
from .processes import _live_processes, spawn, stop_process
from .screen import Screen
from .screens import GameScreens
from .sound import ALSA_CAPTURE, ALSA_NULL
from .text import GameText
from .timing import EXIT_TIMEOUT_S, SHOT_POLL_S, STDERR_TIMEOUT_S, patient, wait_until


class Game(GameInput, GameText, GameScreens, GameActions):
    """The real pinecrest running in a sandbox on an X server. Its input,
    text reading, screens and the player's actions come from the classes it
    is made of (input, text, screens and actions modules)."""

    def __init__(self, run, sandbox, server, logical_width=800.0, capture_wav=None, extra_env=None,
                 alsa_conf=None, args=(), prefix=()):
        self.run = run
        self.prefix = list(prefix)          # a command the game is started under (as unshare ...)
        self.extra_env = extra_env or {}    # more environment for the game (LD_PRELOAD, ...)
        self.alsa_conf = alsa_conf          # ALSA configuration text instead of the null device
        self.args = list(args)              # command-line options for the game
        self.box = sandbox
        self.x = server
        self.screen = Screen(logical_width)
        self.capture_wav = capture_wav
        self.proc = None
        self.stderr_path = os.path.join(sandbox.root, "stderr.txt")
        self.shots = os.path.join(sandbox.root, "shots")
        os.makedirs(self.shots, exist_ok=True)
        self._font = None
        self._clock_cache = {}
        self._shot_count = 0

    def start(self):
        alsa = os.path.join(self.box.root, "asound.conf")
        with open(alsa, "w") as f:
            f.write(self.alsa_conf or (ALSA_CAPTURE if self.capture_wav else ALSA_NULL))
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.x.display,
            "HOME": self.box.home,
            "ALSA_CONFIG_PATH": "/usr/share/alsa/alsa.conf:" + alsa,
            "LANG": "C",
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        if self.capture_wav:
            env["PINECREST_CAPTURE_WAV"] = self.capture_wav
        env.update(self.extra_env)
        # Started from the home folder: the game must find its data by itself.
        self._stderr = open(self.stderr_path, "wb")
        command = self.prefix + [self.box.program] + self.args
        self.proc = spawn(command, cwd=self.box.home, env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self._stderr)
        self.run.log("started %s (pid %d)" % (" ".join(command), self.proc.pid))

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=EXIT_TIMEOUT_S):
        try:
            status = self.proc.wait(timeout=patient(timeout))
        except subprocess.TimeoutExpired:
            return None
        self._stderr.close()
        if self.proc in _live_processes:
            _live_processes.remove(self.proc)
        return status

    def stop(self):
        stop_process(self.proc)

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def wait_for_stderr(self, pattern, timeout=STDERR_TIMEOUT_S, count=1):
        """Waits until pattern (a regular expression) has appeared count times."""
        regex = re.compile(pattern)
        return wait_until(lambda: len(regex.findall(self.stderr())) >= count, timeout)

    def shot(self):
        return self.x.screenshot()

    def save_shot(self, label, shot=None):
        shot = shot or self.shot()
        self._shot_count += 1
        path = os.path.join(self.shots, "%02d-%s.png" % (self._shot_count, label))
        shot.save_png(path)
        return path

    def font(self):
        if self._font is None:
            self._font = self.box.picture("gfx/font/gamefont.tga")
        return self._font

    def watch(self, test, timeout, label, interval=SHOT_POLL_S):
        """Takes screenshots until test(shot) is true or timeout seconds pass.
        On a timeout the last screenshot is saved under label (unless label
        is None: a wait that is meant to run out)."""
        last = [None]

        def poll():
            if not self.running():
                return True  # nothing more will change; test the last frame
            last[0] = self.shot()
            return test(last[0])

        wait_until(poll, timeout, interval)
        ok = last[0] is not None and self.running() and test(last[0])
        if not ok and last[0] is not None and label is not None:
            self.run.log("  screenshot of the failed wait: %s" % self.save_shot(label, last[0]))
        return ok
