# driver.py -- drives the real pinecrest executable for the whole-game tests:
# its own X server, a sandbox copy of the game, real mouse and key input, and
# checks of what a player sees (screenshots), hears (captured sound) and keeps.
"""Whole-game test driver (python3, standard library only).

A scenario file looks like this:

    import driver
    def scenario(run):
        with run.xserver() as x:
            box = run.sandbox()
            game = run.start_game(box, x)
            run.require(game.wait_for_menu(), "the menu comes up")
    driver.main(scenario)

Every wait polls a condition (a screenshot, standard error, a file, the
process) with a generous bound, stretched on a loaded machine (patience);
the only fixed pause is how long a button or key is held, timed by xdotool
itself (a shorter press can fall between two polls of the game's 60 Hz loop). A press that a loaded machine still misses
is made again, held longer, only where the first press that is taken changes
what the driver watches, so none is taken twice (act_until).

Each run starts its own X servers (their numbers chosen by the server through
-displayfd) and sandboxes, so scenarios can run side by side. Screenshots are
read over one X connection kept open (RootGrabber), not by starting a program
each time. Scripts outside tests/e2e (scripts/headless_tour.py) import this
file by its path and drive a display they are given with
run.xserver(display=...).
"""

import argparse
import atexit
import ctypes
import ctypes.util
import inspect
import math
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback

DATA_DIRS = ("gfx", "snd", "bgm", "lvl")
EXECUTABLE = "pinecrest"
SAVE_FILE = ".pinecrest_unlocked"

DISPLAY_W, DISPLAY_H = 800, 600      # the game's OpenGL display, in pixels
LOGICAL_H = 600.0                    # height of the logical screen in units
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

LEFT, RIGHT = 1, 3                   # xdotool button numbers

# Colours the game uses for text and placeholders (red, green, blue bytes).
WHITE = (255, 255, 255)
RED = (255, 0, 0)
GREEN = (0, 255, 0)

# Fixed places on the screens, in logical units (see the game's modules).
SPLASH_Y, SPLASH_SIZE = 44, 512
LOGO_Y, LOGO_W, LOGO_H = 40, 360, 180
MENU_ROW_Y = (256, 292, 328, 364)    # Play, difficulty, level, Exit
MENU_TEXT_SIZE, MENU_TEXT_SPACING = 32, -8
MENU_HIT_HALF_WIDTH = 256
BOARD_Y, BOARD_SIZE, CELL = 48, 512, 32
BOARD_CELL_INSET = 16
LEVEL_CAPTION = (32, 564, 18, -4)    # x, y, size, spacing of "Level %d"
CLOCK_TEXT = (-184, 290, 24, -6)     # x from the right edge, y, size, spacing
BANNER_Y, BANNER_H = 236, 128
WIN_BANNER_W, LOSS_BANNER_W = 512, 256

_live_processes = []                 # every process we started, for cleanup


# ---------------------------------------------------------------------------
# Outcome bookkeeping


class StepFailed(Exception):
    """A required step failed; the scenario cannot go on."""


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


# ---------------------------------------------------------------------------
# Processes: every one we start is stopped again by its id.


def spawn(args, **kwargs):
    proc = subprocess.Popen(args, **kwargs)
    _live_processes.append(proc)
    return proc


def stop_process(proc, grace=3.0):
    if proc.poll() is None:
        try:
            proc.terminate()
            proc.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        except ProcessLookupError:
            pass
    if proc in _live_processes:
        _live_processes.remove(proc)


def stop_all_processes():
    # The game first, the X servers last (they were started first).
    for proc in reversed(list(_live_processes)):
        stop_process(proc)


def _on_signal(signum, _frame):
    stop_all_processes()
    sys.exit(128 + signum)


atexit.register(stop_all_processes)
signal.signal(signal.SIGTERM, _on_signal)
signal.signal(signal.SIGINT, _on_signal)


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


# ---------------------------------------------------------------------------
# X servers


class _XImage(ctypes.Structure):
    """Xlib's XImage, as far as the driver reads it (Xlib.h)."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong), ("obdata", ctypes.c_void_p),
                ("create_image", ctypes.c_void_p), ("destroy_image", ctypes.c_void_p),
                ("get_pixel", ctypes.c_void_p), ("put_pixel", ctypes.c_void_p),
                ("sub_image", ctypes.c_void_p), ("add_pixel", ctypes.c_void_p)]


_DESTROY_IMAGE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(_XImage))
_Z_PIXMAP, _LSB_FIRST = 2, 0
_ALL_PLANES = (1 << (8 * ctypes.sizeof(ctypes.c_ulong))) - 1


def _load_xlib():
    name = ctypes.util.find_library("X11")
    if not name:
        return None
    try:
        lib = ctypes.CDLL(name)
    except OSError:
        return None
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XDisplayWidth.argtypes = lib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.XGetImage.restype = ctypes.POINTER(_XImage)
    lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    return lib


_xlib = _load_xlib()


class RootGrabber:
    """Reads the root window's pixels over one X connection kept open (no
    process started per screenshot: a loaded machine takes seconds to start
    one). Returns None where the picture is not 24-bit true colour in 32-bit
    pixels, or Xlib is not there; the caller then falls back to import."""

    def __init__(self, display):
        self.conn = None
        if _xlib is not None:
            self.conn = _xlib.XOpenDisplay(display.encode())

    def grab(self):
        if not self.conn:
            return None
        width = _xlib.XDisplayWidth(self.conn, 0)
        height = _xlib.XDisplayHeight(self.conn, 0)
        image = _xlib.XGetImage(self.conn, _xlib.XDefaultRootWindow(self.conn), 0, 0, width, height,
                                _ALL_PLANES, _Z_PIXMAP)
        if not image:
            return None
        try:
            im = image.contents
            if (im.bits_per_pixel != 32 or im.red_mask != 0xFF0000 or im.green_mask != 0xFF00
                    or im.blue_mask != 0xFF):
                return None
            raw = ctypes.string_at(im.data, im.bytes_per_line * height)
            if im.bytes_per_line != width * 4:
                raw = b"".join(raw[row * im.bytes_per_line:row * im.bytes_per_line + width * 4]
                               for row in range(height))
            r, g, b = (2, 1, 0) if im.byte_order == _LSB_FIRST else (1, 2, 3)
            rgb = bytearray(width * height * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = raw[r::4], raw[g::4], raw[b::4]
            return Shot(width, height, bytes(rgb))
        finally:
            _DESTROY_IMAGE(image.contents.destroy_image)(image)

    def close(self):
        if self.conn:
            _xlib.XCloseDisplay(self.conn)
            self.conn = None


XORG_DUMMY_CONF = """\
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AllowEmptyInput" "true"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "%(mode)s" %(others)s
        Virtual %(width)d %(height)d
    EndSubSection
EndSection
"""


# ---------------------------------------------------------------------------
# The window's close request (what a window manager sends for the close button)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33


def send_close_request(server, window):
    """Sends the window WM_DELETE_WINDOW, as a window manager does for the
    close button or Alt+F4. True when the message went out."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_XEvent)]
    xlib.XFlush.argtypes = xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(server.display.encode())
    if not display:
        return False
    event = _XEvent()
    event.xclient.type = _CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    sent = xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    xlib.XFlush(display)
    xlib.XCloseDisplay(display)
    return bool(sent)


def game_window(server):
    """The id of the window whose X class is the game's, or None."""
    try:
        ids = server.tool("xdotool", "search", "--class", "Pinecrest").split()
    except RuntimeError:  # xdotool search fails when it finds nothing
        return None
    for window in ids:
        props = server.tool("xprop", "-id", window, "WM_CLASS", "WM_NAME", "WM_PROTOCOLS")
        if "WM_DELETE_WINDOW" in props:
            return int(window)
    return None


class OtherWindow:
    """A small window of a second X client, mapped on the server: a place
    the input focus can be moved to, as alt-tab to another program does."""

    def __init__(self, server):
        xlib = self.xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
        xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                             ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                             ctypes.c_ulong]
        xlib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = xlib.XOpenDisplay(server.display.encode())
        if not self.display:
            raise StepFailed("cannot open %s for a second window" % server.display)
        root = xlib.XDefaultRootWindow(self.display)
        self.window = xlib.XCreateSimpleWindow(self.display, root, 0, 0, 40, 40, 0, 0, 0)
        xlib.XMapWindow(self.display, self.window)
        xlib.XSync(self.display, 0)

    def focus(self, window=None):
        """Gives the input focus to window (by default this one)."""
        revert_to_parent, current_time = 2, 0
        self.xlib.XSetInputFocus(self.display, window or self.window, revert_to_parent, current_time)
        self.xlib.XSync(self.display, 0)

    def close(self):
        if self.display:
            self.xlib.XCloseDisplay(self.display)
            self.display = None


class XServer:
    """An X server of our own: Xvfb (default) or Xorg with the dummy driver,
    which can switch video modes as a real full-screen display does. With
    display (as ":5"), a server someone else runs: used, never stopped."""

    def __init__(self, run, width=DISPLAY_W, height=DISPLAY_H, kind="xvfb", display=None, depth=24):
        self.run = run
        self.width, self.height, self.kind = width, height, kind
        self.depth = depth               # bits a pixel of an Xvfb screen
        self.proc = None
        self.display = display
        self._grabber = None
        self.folder = tempfile.mkdtemp(prefix="x-", dir=run.work)
        self.log_path = os.path.join(self.folder, kind + ".log")

    def __enter__(self):
        if self.proc is None and self.display is None:
            self.start()
        return self

    def __exit__(self, *_exc):
        self.stop()

    def start(self):
        read_fd, write_fd = os.pipe()
        if self.kind == "xvfb":
            args = ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                    "%dx%dx%d" % (self.width, self.height, self.depth), "-nolisten", "tcp", "-noreset"]
        else:
            conf = os.path.join(self.folder, "xorg.conf")
            mode = "%dx%d" % (self.width, self.height)
            others = " ".join('"%s"' % m for m in ("1920x1080", "1024x768", "800x600") if m != mode)
            with open(conf, "w") as f:
                f.write(XORG_DUMMY_CONF % {"mode": mode, "others": others,
                                           "width": self.width, "height": self.height})
            args = ["Xorg", "-displayfd", str(write_fd), "-config", conf, "-noreset",
                    "-nolisten", "tcp", "-logfile", self.log_path]
        with open(os.path.join(self.folder, "server.out"), "w") as out:
            self.proc = spawn(args, stdout=out, stderr=subprocess.STDOUT, pass_fds=(write_fd,))
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + patient(SERVER_START_S)
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_fd], [], [], 0.2)
            if ready:
                chunk = os.read(read_fd, 64)
                if not chunk:
                    break
                number += chunk
            elif self.proc.poll() is not None:
                break
        os.close(read_fd)
        if not number.strip():
            with open(os.path.join(self.folder, "server.out")) as f:
                out = f.read()
            raise StepFailed("%s did not start (status %s): %s" % (self.kind, self.proc.poll(), out[-2000:]))
        self.display = ":" + number.decode().strip()
        self.run.log("%s %dx%d running on %s" % (self.kind, self.width, self.height, self.display))

    def stop(self):
        if self._grabber is not None:
            self._grabber.close()
            self._grabber = None
        if self.proc is not None:
            stop_process(self.proc)
            self.proc = None

    def size(self):
        """The root window's width and height in pixels."""
        match = re.search(r"dimensions:\s+(\d+)x(\d+) pixels", self.tool("xdpyinfo"))
        return int(match.group(1)), int(match.group(2))

    def alive(self):
        """The server runs (or is someone else's)."""
        return self.display is not None and (self.proc is None or self.proc.poll() is None)

    def tool(self, *args, timeout=TOOL_TIMEOUT_S):
        """Runs an X client tool on this display; returns its stdout as text."""
        env = dict(os.environ, DISPLAY=self.display)
        done = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=patient(timeout))
        if done.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(args), done.stderr.decode(errors="replace")))
        return done.stdout.decode(errors="replace")

    def screenshot(self):
        if not self.alive():
            raise RuntimeError("no screenshot: the X server on %s has ended" % self.display)
        if self._grabber is None:
            self._grabber = RootGrabber(self.display)
        shot = self._grabber.grab()
        if shot is not None:
            return shot
        env = dict(os.environ, DISPLAY=self.display)
        done = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=patient(TOOL_TIMEOUT_S))
        if done.returncode != 0:
            raise RuntimeError("import failed: " + done.stderr.decode(errors="replace"))
        return Shot.from_ppm(done.stdout)

    def video_mode(self):
        """The current video mode (width, height) as XF86VidMode reports it."""
        text = self.tool("xdpyinfo", "-ext", "XFree86-VidModeExtension")
        match = re.search(r"Current Video Mode Setting:\s*\n\s*[\d.]+\s+(\d+)\s+\d+\s+\d+\s+\d+\s+(\d+)", text)
        if not match:
            return None
        return int(match.group(1)), int(match.group(2))


# ---------------------------------------------------------------------------
# Screenshots and pictures


class Shot:
    """An RGB picture: a screenshot, or an image file of the data tree."""

    def __init__(self, width, height, rgb, alpha=None):
        self.width, self.height = width, height
        self.rgb = rgb          # bytes, 3 per pixel, rows top to bottom
        self.alpha = alpha      # bytes, 1 per pixel, or None (opaque)

    @staticmethod
    def from_ppm(data):
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        pos += 1
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise ValueError("not an 8-bit binary PPM")
        width, height = int(fields[1]), int(fields[2])
        return Shot(width, height, data[pos:pos + width * height * 3])

    def pixel(self, x, y):
        i = (int(y) * self.width + int(x)) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def alpha_at(self, x, y):
        return 255 if self.alpha is None else self.alpha[int(y) * self.width + int(x)]

    def save_png(self, path, palette=False):
        """Writes a PNG; with palette, 256 colours (a third of the size)."""
        header = b"P6\n%d %d\n255\n" % (self.width, self.height)
        target = ["-colors", "256", "png8:" + path] if palette else ["png:" + path]
        subprocess.run(["convert", "ppm:-", "-strip"] + target, input=header + self.rgb,
                       check=True, timeout=60)


def read_tga(path):
    """Reads an uncompressed or run-length TGA (24 or 32 bits) into a Shot."""
    with open(path, "rb") as f:
        data = f.read()
    id_len, cmap_type, kind = data[0], data[1], data[2]
    width, height, bpp, desc = struct.unpack("<HHBB", data[12:18])
    if cmap_type != 0 or kind not in (2, 10) or bpp not in (24, 32):
        raise ValueError("%s: unsupported TGA (type %d, %d bits)" % (path, kind, bpp))
    size = bpp // 8
    pos = 18 + id_len
    count = width * height
    if kind == 2:
        pixels = data[pos:pos + count * size]
    else:
        out = bytearray()
        while len(out) < count * size:
            head = data[pos]
            pos += 1
            n = (head & 0x7F) + 1
            if head & 0x80:
                out += data[pos:pos + size] * n
                pos += size
            else:
                out += data[pos:pos + n * size]
                pos += n * size
        pixels = bytes(out)
    rgb = bytearray(count * 3)
    alpha = bytearray(count) if size == 4 else None
    top_down = bool(desc & 0x20)
    for row in range(height):
        src_row = row if top_down else height - 1 - row
        for x in range(width):
            s = (src_row * width + x) * size
            d = row * width + x
            rgb[d * 3:d * 3 + 3] = bytes((pixels[s + 2], pixels[s + 1], pixels[s]))
            if alpha is not None:
                alpha[d] = pixels[s + 3]
    return Shot(width, height, bytes(rgb), bytes(alpha) if alpha is not None else None)


def placeholder_picture():
    """The one-pixel green texture the game shows for a missing image."""
    return Shot(1, 1, bytes(GREEN), None)


def write_pcx24(path, rows):
    """Writes rows of (r, g, b) tuples as a run-length 24-bit PCX file."""
    height, width = len(rows), len(rows[0])
    line = width + (width & 1)
    header = struct.pack("<BBBBHHHHHH48sBBHHHH54s", 10, 5, 1, 8, 0, 0, width - 1, height - 1,
                         72, 72, bytes(48), 0, 3, line, 1, 0, 0, bytes(54))
    body = bytearray()
    for row in rows:
        for plane in range(3):
            values = [row[x][plane] for x in range(width)] + [0] * (line - width)
            i = 0
            while i < len(values):
                run = 1
                while i + run < len(values) and values[i + run] == values[i] and run < 63:
                    run += 1
                if run > 1 or values[i] >= 0xC0:
                    body += bytes((0xC0 | run, values[i]))
                else:
                    body.append(values[i])
                i += run
    with open(path, "wb") as f:
        f.write(header + bytes(body))


LEVEL_COLOURS = {"#": (0, 0, 0), ".": (255, 255, 255), "S": (255, 0, 0), "E": (0, 255, 0)}


def level_map(lines):
    """Turns a 15x15 character grid (# wall, . open, S start, E exit) into the
    15x17 pixel rows of a level map; the two monster rows are white."""
    assert len(lines) == 15 and all(len(line) == 15 for line in lines)
    rows = [[LEVEL_COLOURS[c] for c in line] for line in lines]
    rows += [[LEVEL_COLOURS["."]] * 15 for _ in range(2)]
    return rows


def _one_click_level():
    """A level won by one left click. Gems and walls alternate like a
    chessboard, so no two gems ever touch: nothing can match, nothing falls,
    and the board is at rest whenever the player clicks. The princess (S) is
    the top-left cell of the only free 2x2 block; a counter-clockwise turn
    puts her right above the exit (E). Without clicks she never moves."""
    rows = [["." if (x + y) % 2 == 0 else "#" for x in range(15)] for y in range(15)]
    for x, y in ((4, 3), (3, 4), (4, 4)):
        rows[y][x] = "."
    for x, y in ((5, 3), (2, 4), (4, 2)):   # no third gem in line with the block
        rows[y][x] = "#"
    rows[3][3] = "S"
    rows[5][3] = "E"
    return ["".join(row) for row in rows]


ONE_CLICK_LEVEL = _one_click_level()
ONE_CLICK_BLOCK = (4, 4)   # lower-right cell of the block to turn
ONE_CLICK_START = (3, 3)   # the princess's start cell
ONE_CLICK_END = (3, 4)     # her cell after the turn, right above the exit


# ---------------------------------------------------------------------------
# Captured sound


class Capture:
    """A WAV file that ALSA's file plugin is writing (16-bit stereo). The
    header's sizes are not trusted: the data runs to the end of the file."""

    FRAME = 4               # bytes of one stereo 16-bit frame
    WINDOW = 4410           # frames in a window of 0.1 s at 44100 Hz

    def __init__(self, path):
        self.path = path

    def data_span(self):
        """(offset of the first sample, number of whole windows) so far."""
        try:
            with open(self.path, "rb") as f:
                head = f.read(4096)
                size = os.fstat(f.fileno()).st_size
        except FileNotFoundError:
            return None, 0
        at = head.find(b"data")
        if head[:4] != b"RIFF" or at < 0:
            return None, 0
        start = at + 8
        return start, max(0, (size - start) // (self.FRAME * self.WINDOW))

    def window_rms(self, index):
        """Root mean square level of window index, over both channels."""
        start, count = self.data_span()
        if start is None or index >= count:
            return 0.0
        with open(self.path, "rb") as f:
            f.seek(start + index * self.FRAME * self.WINDOW)
            raw = f.read(self.FRAME * self.WINDOW)
        samples = struct.unpack("<%dh" % (len(raw) // 2), raw)
        return (sum(v * v for v in samples) / max(len(samples), 1)) ** 0.5

    def levels(self, first, last):
        return [self.window_rms(i) for i in range(max(first, 0), last)]

    def sampled_levels(self, limit=300):
        """Levels of up to limit windows spread evenly over the whole capture."""
        _, count = self.data_span()
        stride = max(1, count // limit)
        return [self.window_rms(i) for i in range(0, count, stride)]


# ---------------------------------------------------------------------------
# Where things are drawn, and what they should look like


class Screen:
    """The logical screen of one game run: 600 units high and W units wide,
    mapped onto the 800x600 pixels of the display."""

    def __init__(self, logical_width=800.0):
        self.W = float(logical_width)
        self.sx = DISPLAY_W / self.W   # pixels per logical unit across
        self._cache = {}

    def px(self, lx, ly):
        """Display pixel of a logical point."""
        return lx * self.sx, ly

    def board_rest_x(self):
        aspect = self.W / LOGICAL_H
        return int(80.0 * aspect)

    def cell_corner(self, cx, cy, board_x=None):
        bx = self.board_rest_x() if board_x is None else board_x
        return bx + BOARD_CELL_INSET + CELL * cx, BOARD_Y + BOARD_CELL_INSET + CELL * cy

    def sprite_points(self, picture, rect, blended=True, step=6):
        """Display pixels inside a sprite drawn at the logical rect (x, y, w, h)
        whose colour is certain: the texels around them are alike (so filtering
        cannot change them) and, for a blended sprite, opaque. Returns
        (px, py, rgb) triples."""
        key = (id(picture), tuple(rect), blended, step)
        if key not in self._cache:
            self._cache[key] = self._sprite_points(picture, rect, blended, step)
        return self._cache[key]

    def _sprite_points(self, picture, rect, blended, step):
        x, y, w, h = rect
        scale_u = picture.width / (w * self.sx)   # texels per display pixel
        scale_v = picture.height / float(h)
        # Mipmapped sampling blends about scale texels around the centre.
        radius_u = max(1, int(round(scale_u)))
        radius_v = max(1, int(round(scale_v)))
        points = []
        px0, px1 = int(x * self.sx) + 1, int((x + w) * self.sx) - 1
        for py in range(int(y) + 1, int(y + h) - 1, step):
            for px in range(max(px0, 0), min(px1, DISPLAY_W), step):
                if not 0 <= py < DISPLAY_H:
                    continue
                u = ((px + 0.5) / self.sx - x) / w * picture.width
                v = ((py + 0.5) - y) / h * picture.height
                ok, rgb = _uniform_texels(picture, u, v, radius_u, radius_v, blended)
                if ok:
                    points.append((px, py, rgb))
        return points

    def text_points(self, font, text, x, y, size, spacing, coverage=False):
        """Display pixels that the bitmap font certainly inks for this text
        (opaque white texels in the middle of strokes); with coverage, every
        pixel that the text touches at all, edges included. Worked out once
        for each text and place (a wait tests them on every screenshot)."""
        key = (id(font), text, x, y, size, spacing, coverage)
        if key not in self._cache:
            self._cache[key] = self._text_points(font, text, x, y, size, spacing, coverage)
        return self._cache[key]

    def _text_points(self, font, text, x, y, size, spacing, coverage):
        cell_w, cell_h = font.width / 16.0, font.height / 8.0
        advance = size + spacing
        quads = []
        for i, ch in enumerate(text):
            m = ord(ch) - 32
            quads.append((x + i * advance, (m % 16) * cell_w, (m // 16) * cell_h))
        # The font is sampled with plain linear filtering: 2x2 texels a pixel.
        radius_u = radius_v = 1
        points = []
        left, right = x, x + (len(text) - 1) * advance + size
        for py in range(int(y), int(y + size)):
            for px in range(int(left * self.sx), int(right * self.sx) + 1):
                lx = (px + 0.5) / self.sx
                ink = False
                for qx, cu, cv in quads:
                    if qx <= lx < qx + size:
                        u = cu + (lx - qx) / size * cell_w
                        v = cv + (py + 0.5 - y) / size * cell_h
                        if coverage:
                            ink = ink or _any_alpha(font, u, v, 1)
                        else:
                            ok, rgb = _uniform_texels(font, u, v, radius_u, radius_v, True)
                            ink = ink or (ok and min(rgb) > 200)
                if ink:
                    points.append((px, py))
        return points


def _any_alpha(picture, u, v, radius):
    cu, cv = int(u), int(v)
    for ty in range(max(cv - radius, 0), min(cv + radius + 1, picture.height)):
        for tx in range(max(cu - radius, 0), min(cu + radius + 1, picture.width)):
            if picture.alpha_at(tx, ty) > 16:
                return True
    return False


def _uniform_texels(picture, u, v, radius_u, radius_v, need_opaque):
    cu, cv = int(u), int(v)
    if not (0 <= cu - radius_u and cu + radius_u < picture.width
            and 0 <= cv - radius_v and cv + radius_v < picture.height):
        if picture.width == 1 and picture.height == 1:
            return True, picture.pixel(0, 0)
        return False, None
    ref = picture.pixel(cu, cv)
    for ty in range(cv - radius_v, cv + radius_v + 1):
        for tx in range(cu - radius_u, cu + radius_u + 1):
            if need_opaque and picture.alpha_at(tx, ty) < 250:
                return False, None
            p = picture.pixel(tx, ty)
            if max(abs(p[0] - ref[0]), abs(p[1] - ref[1]), abs(p[2] - ref[2])) > 10:
                return False, None
    return True, ref


def match_fraction(shot, points, tolerance=40):
    """Share of (px, py, rgb) points whose screenshot colour is within
    tolerance of the expected colour."""
    if not points:
        return 0.0
    good = 0
    for px, py, rgb in points:
        p = shot.pixel(px, py)
        if max(abs(p[0] - rgb[0]), abs(p[1] - rgb[1]), abs(p[2] - rgb[2])) <= tolerance:
            good += 1
    return good / len(points)


def red_fraction(shot, points, least=185):
    """Share of points whose red channel is at least least."""
    if not points:
        return 0.0
    return sum(1 for px, py in points if shot.pixel(px, py)[0] >= least) / len(points)


def ink_fraction(shot, points, colour=WHITE, tolerance=70):
    """Share of text ink points shown in the given colour."""
    if not points:
        return 0.0
    good = 0
    for px, py in points:
        p = shot.pixel(px, py)
        if max(abs(p[0] - colour[0]), abs(p[1] - colour[1]), abs(p[2] - colour[2])) <= tolerance:
            good += 1
    return good / len(points)


# ---------------------------------------------------------------------------
# The sandbox: a private copy of the game


ALSA_NULL = """\
pcm.!default { type null }
ctl.!default { type hw card 0 }
"""

# What the game plays goes through a plug (format conversion) into a file PCM
# that writes a WAV named by an environment variable, and on to the null device.
ALSA_CAPTURE = """\
pcm.!default {
    type plug
    slave {
        pcm "pinecrest_capture"
        format S16_LE
        rate 44100
        channels 2
    }
}
pcm.pinecrest_capture {
    type file
    slave.pcm "pinecrest_null"
    file {
        @func getenv
        vars [ PINECREST_CAPTURE_WAV ]
        default "/dev/null"
    }
    format "wav"
}
pcm.pinecrest_null { type null }
ctl.!default { type hw card 0 }
"""


class Sandbox:
    """A folder with a copy of the executable and its data tree, and a home
    folder of its own (where the save file goes). With installed=(program,
    data folder), an installed game is run instead and nothing is copied."""

    def __init__(self, run, root, remove=(), save=None, installed=None):
        self.run = run
        self.root = root
        self.game = os.path.join(root, "game")
        self.home = os.path.join(root, "home")
        self.program = os.path.join(self.game, EXECUTABLE)
        self._pictures = {}
        os.makedirs(self.home)
        if installed:
            self.program, self.game = installed
        else:
            os.makedirs(self.game)
            shutil.copy2(os.path.join(run.game_dir, EXECUTABLE), self.game)
            for name in DATA_DIRS:
                src = os.path.join(run.game_dir, name)
                if name not in remove and os.path.isdir(src):
                    shutil.copytree(src, os.path.join(self.game, name))
        if save is not None:
            self.write_save(save)

    @property
    def save_path(self):
        return os.path.join(self.home, SAVE_FILE)

    def write_save(self, values):
        with open(self.save_path, "wb") as f:
            f.write(bytes(values))

    def read_save(self):
        try:
            with open(self.save_path, "rb") as f:
                return list(f.read())
        except FileNotFoundError:
            return None

    def write_level(self, number, lines):
        os.makedirs(os.path.join(self.game, "lvl"), exist_ok=True)
        write_pcx24(os.path.join(self.game, "lvl", "%02d.pcx" % number), level_map(lines))

    def picture(self, relative):
        """An image of the sandbox's data tree, or the green placeholder the
        game shows when it is missing."""
        if relative not in self._pictures:
            path = os.path.join(self.game, relative)
            self._pictures[relative] = read_tga(path) if os.path.exists(path) else placeholder_picture()
        return self._pictures[relative]


# ---------------------------------------------------------------------------
# The game


class Game:
    """The real pinecrest running in a sandbox on an X server."""

    def __init__(self, run, sandbox, server, logical_width=800.0, capture_wav=None, extra_env=None,
                 alsa_conf=None, args=()):
        self.run = run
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

    # -- process ----------------------------------------------------------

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
        self.proc = spawn([self.box.program] + self.args, cwd=self.box.home, env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self._stderr)
        self.run.log("started %s (pid %d)" % (" ".join([self.box.program] + self.args), self.proc.pid))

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

    # -- input ------------------------------------------------------------

    def _pointer_args(self, lx, ly):
        px, py = self.screen.px(lx, ly)
        return ["mousemove", str(int(round(px))), str(int(round(py)))]

    def move_to(self, lx, ly):
        """Moves the pointer to a point of the logical screen."""
        self.x.tool("xdotool", *self._pointer_args(lx, ly))

    def click(self, lx, ly, button=LEFT, hold=BUTTON_HOLD_S):
        """Moves the pointer and holds a button for hold seconds, all in one
        xdotool run (xdotool's own sleep times the hold, so a slow start of
        a process on a loaded machine cannot stretch or split it)."""
        self.x.tool("xdotool", *self._pointer_args(lx, ly), "mousedown", str(button),
                    "sleep", "%.3f" % hold, "mouseup", str(button))

    def key(self, name, hold=BUTTON_HOLD_S):
        """Holds a key for hold seconds with the pointer over the game's
        window (without a window manager, keys go to the window under the
        pointer)."""
        self.x.tool("xdotool", *self._pointer_args(self.screen.W - 8, 592), "keydown", name,
                    "sleep", "%.3f" % hold, "keyup", name)

    def close_window(self):
        """Presses the window's close button: sends WM_DELETE_WINDOW to the
        game's window. True when the message went out."""
        window = game_window(self.x)
        return window is not None and send_close_request(self.x, window)

    def window_id(self):
        """The id of the game's visible window, found by its name or class,
        or None."""
        for how in ("--name", "--class"):
            try:
                ids = self.x.tool("xdotool", "search", "--onlyvisible", how, EXECUTABLE).split()
            except RuntimeError:   # xdotool search fails when it finds nothing
                ids = []
            if ids:
                return ids[-1]
        return None

    # -- looking ----------------------------------------------------------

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

    # Screens and their parts, each as a test on one screenshot.

    def splash_points(self):
        W = self.screen.W
        return self.screen.sprite_points(self.box.picture("gfx/splash/splash.tga"),
                                         ((W - SPLASH_SIZE) / 2, SPLASH_Y, SPLASH_SIZE, SPLASH_SIZE),
                                         blended=False)

    def logo_points(self):
        W = self.screen.W
        return self.screen.sprite_points(self.box.picture("gfx/mainmenu/logo.tga"),
                                         ((W - LOGO_W) / 2, LOGO_Y, LOGO_W, LOGO_H))

    def board_points(self, board_x=None):
        bx = self.screen.board_rest_x() if board_x is None else board_x
        return self.screen.sprite_points(self.box.picture("gfx/puzzle/puzzle-border.tga"),
                                         (bx, BOARD_Y, BOARD_SIZE, BOARD_SIZE), step=4)

    def banner_points(self, won):
        W = self.screen.W
        width = WIN_BANNER_W if won else LOSS_BANNER_W
        # Where the banner comes to rest: right of centre, but clear of the
        # hourglass and its time (CLOCK_TEXT's distance from the right edge).
        centre = min(W / 2 + (width + W) / 80.0, W + CLOCK_TEXT[0] - width / 2)
        name = "gfx/round/win.tga" if won else "gfx/round/loss.tga"
        return self.screen.sprite_points(self.box.picture(name),
                                         (centre - width / 2, BANNER_Y, width, BANNER_H), step=4)

    def menu_text_points(self, row, text):
        W = self.screen.W
        width = len(text) * (MENU_TEXT_SIZE + MENU_TEXT_SPACING)
        return self.screen.text_points(self.font(), text, (W - width) / 2, MENU_ROW_Y[row],
                                       MENU_TEXT_SIZE, MENU_TEXT_SPACING)

    def exclusive_ink(self, text, other, x, y, size, spacing, left_limit=None, right_limit=None):
        """Ink points of text that other (drawn at the same place) leaves dark:
        lit on screen only while text, not other, is shown. The limits (in
        logical units) keep out the neighbours' glyphs."""
        font = self.font()
        mine = self.screen.text_points(font, text, x, y, size, spacing)
        theirs = set(self.screen.text_points(font, other, x, y, size, spacing, coverage=True))
        lo = -1 if left_limit is None else left_limit * self.screen.sx
        hi = DISPLAY_W * 4 if right_limit is None else right_limit * self.screen.sx
        return [p for p in mine if p not in theirs and lo <= p[0] < hi]

    def glyph_ink(self, text, index, x, y, size, spacing):
        """Ink of character index of text alone, in the band of its quad that
        neither neighbouring glyph reaches (text drawn at x, y)."""
        advance = size + spacing
        left = x + index * advance
        band = (left + size - advance, left + advance)
        return self.exclusive_ink(text[index], " ", left, y, size, spacing, *band)

    def caption_points(self, level, against=None):
        """Ink of the last digit of the round's caption "Level <level>"; with
        against, only the ink that the caption "Level <against>" leaves dark."""
        x, y, size, spacing = LEVEL_CAPTION
        text = "Level %d" % level
        if against is None:
            return self.glyph_ink(text, len(text) - 1, x, y, size, spacing)
        index = len(text) - 1
        advance = size + spacing
        left = x + index * advance
        return self.exclusive_ink(text[index], ("%d" % against)[-1], left, y, size, spacing,
                                  left + size - advance, left + advance)

    def clock_glyphs(self, text):
        """For each digit of the clock's text (as "30.0"), the ink that only
        that digit shows at its place and the ink that each other digit would
        add there: [(own points, [other digit's extra points, ...]), ...]."""
        key = (text, self.screen.W)
        if key not in self._clock_cache:
            dx, y, size, spacing = CLOCK_TEXT
            advance = size + spacing
            glyphs = []
            for i, ch in enumerate(text):
                if not ch.isdigit():
                    continue
                x = self.screen.W + dx + i * advance
                # Only the band that neither neighbour's glyph reaches.
                left, right = x + size - advance, x + advance
                own = self.glyph_ink(ch, 0, x, y, size, spacing)
                others = [self.exclusive_ink(d, ch, x, y, size, spacing, left, right)
                          for d in "0123456789" if d != ch]
                glyphs.append((own, [o for o in others if o]))
            self._clock_cache[key] = glyphs
        return self._clock_cache[key]

    def clock_shows(self, shot, text):
        """The round clock shows text ("30.0") before " sec.". The clock is
        drawn at alpha 192 in white, pale red or red: its ink has a red
        channel of at least 191 whatever lies under it, which the dark or
        violet sky under it rarely reaches."""
        for own, others in self.clock_glyphs(text):
            if red_fraction(shot, own) < 0.85:
                return False
            if any(red_fraction(shot, extra) > 0.6 for extra in others):
                return False
        return True

    def clock_is_red(self, shot):
        """The clock's text is drawn red (5.0 seconds or less left)."""
        dx, y, size, _ = CLOCK_TEXT
        x0 = int((self.screen.W + dx) * self.screen.sx)
        red = 0
        for py in range(y, y + size):
            for px in range(x0, min(x0 + int(150 * self.screen.sx), DISPLAY_W)):
                r, g, b = shot.pixel(px, py)
                if r >= 150 and g <= 110 and b <= 110:
                    red += 1
        return red > 40

    # Waits for what a player sees.

    def wait_for_splash(self, timeout=120):
        points = self.splash_points()
        return self.watch(lambda s: match_fraction(s, points) > 0.9, timeout, "no-splash")

    def wait_for_menu(self, timeout=120):
        """The menu's logo fully shown (no wipe over it)."""
        points = self.logo_points()
        return self.watch(lambda s: match_fraction(s, points) > 0.9, timeout, "no-menu")

    def text_shown(self, shot, text, x, y, size, spacing, colour=WHITE, unlike=()):
        """Text drawn at logical (x, y) in colour; for each text of unlike
        (drawn at the same place), the ink where the two differ must show
        text, not that one."""
        if ink_fraction(shot, self.screen.text_points(self.font(), text, x, y, size, spacing), colour) <= 0.9:
            return False
        for other in unlike:
            mine = self.exclusive_ink(text, other, x, y, size, spacing)
            theirs = self.exclusive_ink(other, text, x, y, size, spacing)
            if ink_fraction(shot, mine, colour) <= 0.85 or ink_fraction(shot, theirs, colour) >= 0.3:
                return False
        return True

    def menu_text_shown(self, shot, row, text, colour=WHITE, unlike=None):
        """Menu row shows text in colour; with unlike (a text of the same
        length), the ink where the two differ must show text, not unlike."""
        x = (self.screen.W - len(text) * (MENU_TEXT_SIZE + MENU_TEXT_SPACING)) / 2
        return self.text_shown(shot, text, x, MENU_ROW_Y[row], MENU_TEXT_SIZE, MENU_TEXT_SPACING, colour,
                               () if unlike is None else (unlike,))

    def act_until(self, action, test, label, timeout=ACT_TIMEOUT_S, settle=SETTLE_S):
        """Repeats action until test(screenshot) holds, watching after each
        try: a press that falls between two of the game's ticks on a loaded
        machine is simply made again. Each try holds the press longer (action
        is given the hold in seconds, if it takes an argument; see
        press_holds) and watches twice as long as the one before (settle
        seconds first), so a slow game is not pressed again while it is still
        taking the first press. Only for actions whose first success changes
        what test sees, so none is taken twice."""
        deadline = time.monotonic() + patient(timeout)
        last = [None]
        takes_hold = _takes_argument(action)

        def look():
            last[0] = self.shot()
            return test(last[0])

        holds = press_holds()
        watch = patient(settle)
        while time.monotonic() < deadline and self.running():
            hold = next(holds)
            action(hold) if takes_hold else action()
            if _poll_until(look, min(time.monotonic() + watch, deadline), SHOT_POLL_S):
                return True
            watch *= 2
        if last[0] is not None:
            self.run.log("  screenshot of the failed action: %s" % self.save_shot(label, last[0]))
        return False

    def click_until(self, lx, ly, test, label, button=LEFT, **kwargs):
        return self.act_until(lambda hold: self.click(lx, ly, button, hold), test, label, **kwargs)

    def open_menu_items(self, timeout=ACT_TIMEOUT_S):
        """Clicks away the title ("Click To Start!") until the item list shows
        "Play". Clicks land below the items, where the list has no item."""
        play = self.menu_text_points(0, "Play")
        return self.click_until(self.screen.W / 2, 520, lambda s: ink_fraction(s, play) > 0.9,
                                "no-menu-items", timeout=timeout, settle=1.5)

    def click_menu_item(self, row, button=LEFT, hold=BUTTON_HOLD_S):
        self.click(self.screen.W / 2, MENU_ROW_Y[row] + 16, button, hold)

    def choose_menu_item(self, row, test, label, button=LEFT, x=None):
        """Clicks menu row until test(screenshot) holds (at logical x, or the
        centre)."""
        lx = self.screen.W / 2 if x is None else x
        return self.click_until(lx, MENU_ROW_Y[row] + 16, test, label, button)

    def start_round(self):
        """From the item list: clicks Play until the menu starts to go, then
        waits for the board at rest in its place."""
        logo = self.logo_points()
        if not self.choose_menu_item(0, lambda s: match_fraction(s, logo) < 0.6, "play-not-taken"):
            return False
        return self.wait_for_board()

    def escape_round(self):
        """Presses Escape during a round until the board starts to be wiped
        away, then waits for the menu."""
        board = self.board_points()
        if not self.act_until(lambda hold: self.key("Escape", hold), lambda s: match_fraction(s, board) < 0.6,
                              "escape-not-taken"):
            return False
        return self.wait_for_menu()

    def press_until_exit(self, press, timeout=EXIT_TIMEOUT_S):
        """Makes press(hold) until the game ends, each time held longer and
        waited on twice as long (as act_until); returns the exit status, None
        if it runs on. The end of the process is the only sign watched: a
        wipe on the screen can be the menu's opening one (or, with pictures
        missing, the splash's), which would pass for a quit taken. Only for
        presses that quit: one made again while the game is already on its
        way out changes nothing."""
        deadline = time.monotonic() + patient(timeout)
        holds = press_holds()
        watch = patient(SETTLE_S)
        while self.running() and time.monotonic() < deadline:
            press(next(holds))
            _poll_until(lambda: not self.running(), min(time.monotonic() + watch, deadline), POLL_S)
            watch *= 2
        return self.wait_exit(0) if not self.running() else None

    def escape_menu(self, timeout=EXIT_TIMEOUT_S):
        """Presses Escape in the menu until the game ends; returns the exit
        status, None if it runs on."""
        return self.press_until_exit(lambda hold: self.key("Escape", hold), timeout)

    def exit_from_menu(self, timeout=EXIT_TIMEOUT_S):
        """Clicks Exit until the game ends; returns the exit status, None if
        it runs on."""
        lx, ly = self.screen.W / 2, MENU_ROW_Y[3] + 16
        return self.press_until_exit(lambda hold: self.click(lx, ly, LEFT, hold), timeout)

    def dismiss_banner(self, won, button=LEFT):
        """Clicks the round end display until its banner goes away."""
        banner = self.banner_points(won)
        return self.click_until(self.screen.W / 2, 500, lambda s: match_fraction(s, banner) < 0.5,
                                "banner-stays", button)

    def wait_for_board(self, timeout=120):
        """The board's frame at rest in its playing place."""
        points = self.board_points()
        return self.watch(lambda s: match_fraction(s, points) > 0.85, timeout, "no-board")

    def wait_for_next_board(self, timeout=120):
        """The board slides out of its place and a board slides back in."""
        points = self.board_points()
        if not self.watch(lambda s: match_fraction(s, points) < 0.5, timeout, "board-stays"):
            return False
        return self.wait_for_board(timeout)

    def wait_for_play(self, timeout=180):
        """Waits until the round clock runs: first "30.0" is seen whole (the
        countdown), then, in two screenshots in a row, something else. Glows
        drawn over the clock only brighten it; two shots in a row keep a
        passing one from looking like a change."""
        if not self.watch(lambda s: self.clock_shows(s, "30.0"), timeout, "no-full-clock"):
            return False
        changed = [0]

        def running(shot):
            changed[0] = changed[0] + 1 if not self.clock_shows(shot, "30.0") else 0
            return changed[0] >= 2

        return self.watch(running, timeout, "clock-not-running")

    def princess_at(self, shot, cx, cy, share=0.9):
        """The princess (any frame of her idle loop) stands on cell (cx, cy):
        at least share of her certain pixels are seen (less where the reticle
        or glows may cross her)."""
        lx, ly = self.screen.cell_corner(cx, cy)
        for frame in range(1, 25):
            picture = self.box.picture("gfx/hero/idle%02d.tga" % frame)
            points = self.screen.sprite_points(picture, (lx, ly - 28, CELL, 2 * CELL), step=1)
            if len(points) >= 10 and match_fraction(shot, points) > share:
                return True
        return False

    def park_pointer(self):
        """Moves the pointer off the board (bottom right): the reticle then
        waits in the board's far corner, away from the princess."""
        self.move_to(self.screen.W - 40, 580)

    def win_by_clicking(self, block, start, timeout=180, settle=SETTLE_S):
        """Left-clicks the block with lower-right cell block while the
        princess still stands on her start cell, until the win banner shows;
        each click is held longer and waited on twice as long as the one
        before (settle seconds first), as act_until does. Clicks during the
        countdown are ignored by the game; once she has moved no click
        follows, so none can be taken for the click that continues."""
        deadline = time.monotonic() + patient(timeout)
        banner = self.banner_points(True)
        self.park_pointer()
        if not self.watch(lambda s: self.princess_at(s, *start), 60, "no-princess-at-start"):
            return False
        last_click = None
        holds = press_holds()
        watch = patient(settle) / 2
        while time.monotonic() < deadline and self.running():
            shot = self.shot()
            if match_fraction(shot, banner) > 0.85:
                return True
            waited = last_click is None or time.monotonic() - last_click > watch
            if waited and self.princess_at(shot, *start):
                self.click_cell_corner(*block, hold=next(holds))
                self.park_pointer()
                last_click = time.monotonic()
                watch *= 2
            time.sleep(SHOT_POLL_S)
        self.save_shot("no-win")
        return False

    def wait_for_banner(self, won, timeout=90, interval=SHOT_POLL_S):
        points = self.banner_points(won)
        return self.watch(lambda s: match_fraction(s, points) > 0.85, timeout,
                          "no-win-banner" if won else "no-loss-banner", interval)

    def shot_shows_banner(self, won, shot=None):
        return match_fraction(shot or self.shot(), self.banner_points(won)) > 0.85

    def caption_shown(self, shot, level, other):
        """The "Level <level>" caption of a round is shown, not "Level <other>"."""
        return (ink_fraction(shot, self.caption_points(level)) > 0.9
                and ink_fraction(shot, self.caption_points(other, against=level)) < 0.5)

    def clear_time_shown(self, shot):
        """The win's "Clear Time: " line, centred for a time of 1 or 2 digits
        before the point."""
        W = self.screen.W
        for length in (len("Clear Time: 0.0 sec."), len("Clear Time: 00.0 sec.")):
            points = self.screen.text_points(self.font(), "Clear Time:", (W - 20 * length) / 2, 392, 28, -8)
            if ink_fraction(shot, points) > 0.9:
                return True
        return False

    def cell_points(self, picture, cx, cy, top_skip=0, board_x=None):
        """Certain pixels of a 32x32 picture drawn on cell (cx, cy), leaving
        out its top rows (where the exit sign may hang)."""
        lx, ly = self.screen.cell_corner(cx, cy, board_x)
        points = self.screen.sprite_points(self.box.picture(picture), (lx, ly, CELL, CELL), step=2)
        return [p for p in points if p[1] >= ly + top_skip]

    def cell_shows_gem(self, shot, cx, cy, colours=4):
        """Cell (cx, cy) shows one of the gem pictures of the first colours."""
        for number in range(1, colours + 1):
            points = self.cell_points("gfx/puzzle/%02d.tga" % number, cx, cy)
            if points and match_fraction(shot, points) > 0.85:
                return True
        return False

    def click_cell_corner(self, cx, cy, button=LEFT, hold=BUTTON_HOLD_S):
        """Clicks the grid corner at the top-left of cell (cx, cy): the reticle
        then frames the block whose lower-right cell is (cx, cy)."""
        lx, ly = self.screen.cell_corner(cx, cy)
        self.click(lx, ly, button, hold)
