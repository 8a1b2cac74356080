# xserver.py -- X servers of our own (Xvfb, or Xorg with the dummy driver for a
# real full screen) and the screenshots read from them over one connection.
import ctypes
import ctypes.util
import os
import re
import select
import subprocess
import tempfile
import time

from .layout import DISPLAY_H, DISPLAY_W
from .outcome import StepFailed
from .pictures import Shot
from .processes import spawn, stop_process
from .timing import SERVER_START_S, TOOL_TIMEOUT_S, patient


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


class XServer:
    """An X server of our own: Xvfb (default) or Xorg with the dummy driver,
    which can switch video modes as a real full-screen display does. With
    display (as ":5"), a server someone else runs: used, never stopped."""

    def __init__(self, run, width=DISPLAY_W, height=DISPLAY_H, kind="xvfb", display=None, depth=24,
                 virtual=None):
        self.run = run
        self.width, self.height, self.kind = width, height, kind
        # Xorg: the screen's (root window's) size when it is bigger than the
        # first video mode, as (width, height); by default the mode's size.
        self.virtual = virtual or (width, height)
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
                                           "width": self.virtual[0], "height": self.virtual[1]})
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
