#!/usr/bin/env python3
"""bench.py BUILD_DIR OUT_DIR [BEFORE_BUILD_DIR]: the frame-time benchmark
(scripts/bench.sh runs it on a virtual display). Each scene of the game
(pinecrest-bench) runs right after a run of the floor program (pinecrest-floor
filling the whole screen once a frame), all under the frame logger; then again
with one core kept busy by another process. With BEFORE_BUILD_DIR, that build's
game runs beside this one's, scene by scene, so the two are compared in the same
minutes. The figures are printed with each as a ratio to the floor's, and OUT_DIR
gets figures.txt and frametimes.png (frame time over time, one panel a scene).
PINECREST_BENCH_SECONDS (default 14) sets a run's length; the first
PINECREST_BENCH_SKIP seconds (default 4: the board slides in, the countdown) are
left out of the figures but not out of the plot. PINECREST_BENCH_SCENES (default
"menu calm chains burst") names the scenes to run; PINECREST_BENCH_STARTS (default 7)
sets how many times each program is launched for the time to its first frame.
PINECREST_BENCH_ROUNDS (default 1) runs each scene that many times, the floor
and the builds in turn each time, and reports each figure's median over the
runs (the CPU of every run is listed too): one run's CPU figures can move by a
fifth on a shared machine.
Last, each scene (and the floor) runs once more with the logger counting the
fragments drawn in every frame: the screens' worth of pixels a frame writes,
which is what a software renderer pays for (that run is not timed)."""
import contextlib
import os
import re
import struct
import subprocess
import sys
import time
import zlib

SCENES = tuple(os.environ.get("PINECREST_BENCH_SCENES", "menu calm chains burst").split())
SECONDS = int(os.environ.get("PINECREST_BENCH_SECONDS", "14"))
SKIP_S = float(os.environ.get("PINECREST_BENCH_SKIP", "4"))
STARTS = int(os.environ.get("PINECREST_BENCH_STARTS", "7"))
ROUNDS = max(1, int(os.environ.get("PINECREST_BENCH_ROUNDS", "1")))
BUDGET_MS = 1000.0 / 60
SCREEN_W, SCREEN_H = 800, 600  # the display the game and the floor open


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run(cmd, env_extra, log, until_first_frame=False):
    """Runs cmd under the frame logger; returns (exec time ns, peak RSS KiB)."""
    if os.path.exists(log):
        os.remove(log)  # the logger appends: a log from an earlier run would read as this one's
    env = dict(os.environ, FRAMESHIM_LOG=log, **env_extra)
    env["LD_PRELOAD"] = env_extra["LD_PRELOAD"]
    start = time.monotonic_ns()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    while proc.poll() is None:
        peak = max(peak, rss_kib(proc.pid))
        if until_first_frame and os.path.exists(log) and os.path.getsize(log) > 0:
            proc.terminate()
            break
        time.sleep(0.1)
    proc.wait(timeout=120)
    return start, peak


def frames(log):
    """(swap end ns, draws, thread cpu ns, process cpu ns, mallocs main, mallocs all) per frame."""
    out = []
    with open(log) as f:
        for line in f:
            a = line.split()
            if len(a) >= 11:
                out.append((int(a[2]), int(a[5]), int(a[6]), int(a[7]), int(a[8]), int(a[9])))
    return out


def median_of_runs(runs):
    """One set of figures from several runs of a program: each figure's median
    (the plot's series from the first run), with every run's CPU kept in
    "cpu_runs"; None when no run logged frames."""
    runs = [r for r in runs if r]
    if not runs:
        return None
    out = dict(runs[0])
    for k, v in runs[0].items():
        if isinstance(v, (int, float)):
            out[k] = median([r[k] for r in runs])
    out["cpu_runs"] = [r["cpu"] for r in runs]
    return out


def screens_drawn(log):
    """Median fragments a frame, in screens (one screen = a full-screen fill),
    over the frames after the first SKIP_S seconds; None without counts."""
    counts = []
    with open(log) as f:
        for line in f:
            a = line.split()
            if len(a) >= 12 and a[0] == "S" and int(a[11]) >= 0:
                counts.append((int(a[2]), int(a[11])))
    if not counts:
        return None
    t0 = counts[0][0] + int(SKIP_S * 1e9)
    win = [n for t, n in counts if t >= t0] or [n for _, n in counts]
    return median(win) / (SCREEN_W * SCREEN_H)


def median(values):
    s = sorted(values)
    mid = len(s) // 2
    return s[mid] if len(s) % 2 else (s[mid - 1] + s[mid]) / 2


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p * (len(s) - 1))))] if s else 0.0


def figures(log, start_ns, peak_kib):
    fr = frames(log)
    if len(fr) < 3:
        return None
    t0 = fr[0][0] + int(SKIP_S * 1e9)
    win = [f for f in fr if f[0] >= t0] or fr
    if len(win) < 3:
        win = fr
    iv = [(b[0] - a[0]) / 1e6 for a, b in zip(win, win[1:])]
    n = len(win) - 1
    cpu = [(b[3] - a[3]) / 1e6 for a, b in zip(win, win[1:])]
    return {
        "fps": n / ((win[-1][0] - win[0][0]) / 1e9),
        "p50": percentile(iv, 0.5),
        "p99": percentile(iv, 0.99),
        "max": max(iv),
        "cpu": sum(cpu) / n,
        "cpu_p99": percentile(cpu, 0.99),
        "draws": sum(f[1] for f in win[1:]) / n,
        "allocs_main": (win[-1][4] - win[0][4]) / n,
        "allocs": (win[-1][5] - win[0][5]) / n,
        "rss": peak_kib / 1024.0,
        "first": (fr[0][0] - start_ns) / 1e6,
        "series": [((b[0] - fr[0][0]) / 1e9, (b[0] - a[0]) / 1e6) for a, b in zip(fr, fr[1:])],
    }


# ---- a small PNG plot, without any plotting library ----------------------------------

FONT = {  # 3x5 digits and a few letters for the axis labels
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001001001001",
    "8": "111101111101111", "9": "111101111001111", "m": "000000111111101", "s": "000011110011110",
    " ": "000000000000000", ".": "000000000000010", "a": "000110011101111", "c": "000111100100111",
    "e": "000111111100111", "f": "011100110100100", "h": "100100111101101", "i": "010000010010010",
    "l": "110010010010111", "n": "000110101101101", "o": "000111101101111", "r": "000111100100100",
    "t": "010111010010011", "u": "000101101101111", "b": "100100111101111", "x": "000101010101101",
    "y": "000101111001111", "d": "001001111101111", "g": "000111101111001", "k": "100101110101101",
    "p": "000111101111100", "w": "000101101111111", "v": "000101101101010",
}


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(b"\xff" * (w * h * 3))

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            self.px[i:i + 3] = bytes(c)

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for k in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * k / steps), round(y0 + (y1 - y0) * k / steps), c)

    def text(self, x, y, s, c=(0, 0, 0), scale=2):
        for ch in s.lower():
            glyph = FONT.get(ch, FONT[" "])
            for k, bit in enumerate(glyph):
                if bit == "1":
                    for dx in range(scale):
                        for dy in range(scale):
                            self.dot(x + (k % 3) * scale + dx, y + (k // 3) * scale + dy, c)
            x += 4 * scale

    def save(self, path):
        raw = b"".join(b"\x00" + bytes(self.px[y * self.w * 3:(y + 1) * self.w * 3]) for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def plot(panels, path):
    """panels: (title, [(series, colour), ...]) one panel each."""
    panel_w, panel_h, margin = 900, 120, 50
    cv = Canvas(panel_w + 2 * margin, len(panels) * (panel_h + margin) + margin)
    top_ms = 100.0
    for row, (title, lines) in enumerate(panels):
        y0 = margin + row * (panel_h + margin)
        cv.text(margin, y0 - 20, title)
        for ms in (0, BUDGET_MS, 50, 100):
            y = y0 + panel_h - round(panel_h * ms / top_ms)
            colour = (220, 60, 60) if ms == BUDGET_MS else (200, 200, 200)
            cv.line(margin, y, margin + panel_w, y, colour)
            cv.text(4, y - 5, f"{ms:.0f}", scale=1)
        for series, colour in lines:
            prev = None
            for t, ms in series:
                x = margin + round(panel_w * min(t, SECONDS) / SECONDS)
                y = y0 + panel_h - round(panel_h * min(ms, top_ms) / top_ms)
                if prev:
                    cv.line(prev[0], prev[1], x, y, colour)
                prev = (x, y)
    cv.save(path)


def image_size(path):
    """(width, height) from a TGA or PCX header, or None."""
    with open(path, "rb") as f:
        d = f.read(128)
    if path.endswith(".tga") and len(d) >= 18:
        return struct.unpack("<HH", d[12:16])
    if path.endswith(".pcx") and len(d) >= 12:
        x0, y0, x1, y1 = struct.unpack("<HHHH", d[4:12])
        return x1 - x0 + 1, y1 - y0 + 1
    return None


# Pictures loaded with their full-size level only (no mipmaps): the galaxies.
FULL_SIZE_ONLY = re.compile(r"bgscroll\d+\.tga$")
# Galaxies are uploaded when first shown, and the game shows only the first two.
NEVER_UPLOADED = re.compile(r"bgscroll[3-6]\.tga$")


def grey_with_alpha(path):
    """True for a 32-bit TGA whose texels are all grey (the game keeps such a
    picture as luminance and alpha, two bytes a texel)."""
    if not path.endswith(".tga"):
        return False
    with open(path, "rb") as f:
        d = f.read(18)
        if len(d) < 18 or d[16] != 32 or d[2] not in (2, 10):
            return False
        d += f.read()
    w, h = struct.unpack("<HH", d[12:16])
    i, texels = 18 + d[0], bytearray()
    if d[2] == 2:
        texels = d[i:i + w * h * 4]
    while d[2] == 10 and len(texels) < w * h * 4 and i < len(d):
        count = (d[i] & 0x7F) + 1
        if d[i] & 0x80:
            texels += d[i + 1:i + 5] * count
            i += 5
        else:
            texels += d[i + 1:i + 1 + 4 * count]
            i += 1 + 4 * count
    return texels[0::4] == texels[1::4] == texels[2::4]


def texture_memory(build):
    """Texture memory by picture folder (the module that loads it), as the
    renderer holds it: four bytes a texel (two for a grey picture with alpha),
    a third more for the mipmap levels where the game makes them."""
    totals = {}
    gfx = os.path.join(build, "gfx")
    for folder, _, files in os.walk(gfx):
        for name in files:
            size = image_size(os.path.join(folder, name))
            if size and not NEVER_UPLOADED.search(name):
                key = os.path.relpath(folder, gfx).split(os.sep)[0]
                levels = 1 if FULL_SIZE_ONLY.search(name) else 4 / 3
                texel = 2 if grey_with_alpha(os.path.join(folder, name)) else 4
                totals[key] = totals.get(key, 0) + size[0] * size[1] * texel * levels
    rows = sorted(totals.items(), key=lambda kv: -kv[1])
    return ["texture memory by picture folder (MiB): " +
            ", ".join(f"{k} {v / 2**20:.1f}" for k, v in rows) + f"; all {sum(totals.values()) / 2**20:.1f}"]


class Busy:
    """Another process keeping one core busy while it lives."""

    def __enter__(self):
        self.proc = subprocess.Popen(["sh", "-c", "while :; do :; done"])
        return self

    def __exit__(self, *exc):
        self.proc.kill()
        self.proc.wait()


def copy_cost(log, copies_path):
    """(copies, frames, CPU ms of a frame with a copy, CPU ms of the others), or None."""
    if not os.path.exists(copies_path):
        return None
    with open(copies_path) as f:
        times = sorted(int(line) for line in f if line.strip())
    fr = frames(log)
    t0 = fr[0][0] + int(SKIP_S * 1e9) if fr else 0
    with_copy, without = [], []
    k = 0
    for a, b in zip(fr, fr[1:]):
        copied = False
        while k < len(times) and times[k] <= b[0]:
            copied = copied or times[k] > a[0]
            k += 1
        if b[0] < t0:
            continue
        (with_copy if copied else without).append((b[3] - a[3]) / 1e6)
    if not with_copy or not without:
        return (len(with_copy), len(with_copy) + len(without), 0.0, 0.0)
    return (len(with_copy), len(with_copy) + len(without), sum(with_copy) / len(with_copy),
            sum(without) / len(without))


def main():
    # A desktop always has clients (its window manager, its panel): one idle
    # client stays connected here too, or the bare server would start over each
    # time a program leaves it (Xvfb resets when its last client goes, 0.3-0.5 s
    # that the next program's start would wait for).
    desktop_client = subprocess.Popen(["xprop", "-root", "-spy"], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
    try:
        measure()
    finally:
        desktop_client.terminate()
        desktop_client.wait()


def measure():
    # Absolute: the game works in its own data folder.
    build, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    before = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    os.makedirs(out, exist_ok=True)
    shim = os.path.join(out, "frameshim.so")
    subprocess.run(["gcc", "-O2", "-shared", "-fPIC", "-o", shim,
                    os.path.join(os.path.dirname(os.path.abspath(__file__)), "frameshim.c"), "-ldl"], check=True)
    env = {"LD_PRELOAD": shim, "PINECREST_BENCH_SECONDS": str(SECONDS)}
    floor_cmd = [os.path.join(build, "pinecrest-floor")]
    games = [("after", build)] + ([("before", before)] if before else [])
    floors, results, copies = {}, {}, None
    for busy in (False, True):
        for scene in SCENES:
            key = scene + (" busy" if busy else "")
            floor_runs, game_runs = [], {name: [] for name, _ in games}
            with (Busy() if busy else contextlib.nullcontext()):
                for round_ in range(ROUNDS):
                    log = os.path.join(out, f"floor-{scene}{'-busy' if busy else ''}.log")
                    floor_runs.append(figures(log, *run(floor_cmd, dict(env, PINECREST_FLOOR_FILL="1"), log)))
                    for name, game in games:
                        log = os.path.join(out, f"{name}-{scene}{'-busy' if busy else ''}.log")
                        copies_path = os.path.join(out, f"{name}-{scene}-copies.txt")
                        if os.path.exists(copies_path):
                            os.remove(copies_path)
                        game_runs[name].append(figures(log, *run(
                            [os.path.join(game, "pinecrest-bench")],
                            dict(env, PINECREST_BENCH_SCENE=scene, PINECREST_BENCH_COPIES_OUT=copies_path), log)))
                        if name == "after" and scene == "chains" and not busy and round_ == 0:
                            copies = copy_cost(log, copies_path)
            floors[key] = median_of_runs(floor_runs)
            for name, _ in games:
                results[(name, key)] = median_of_runs(game_runs[name])
    # Time to the first frame of the game itself (its splash), against the floor's.
    # One launch varies by a factor of two on a loaded machine, so each program is
    # launched STARTS times, in turn with the others, and the medians are compared.
    # The floor opens a window, and so does the game with --window. Asked for
    # the full screen, the game is first refused it by Xvfb (no mode switching)
    # and then makes its window: that launch is timed as well.
    starters = [("floor", floor_cmd, {"PINECREST_FLOOR_FILL": "1"})]
    for name, game in games:
        starters.append((name, [os.path.join(game, "pinecrest"), "--window"], {}))
        starters.append((name + " (full screen asked)", [os.path.join(game, "pinecrest")], {}))
    starts = {name: [] for name, _, _ in starters}
    for _ in range(STARTS):
        for name, cmd, extra in starters:
            log = os.path.join(out, f"{name}-start.log")
            st = figures(log, *run(cmd, dict(env, **extra), log, until_first_frame=True))
            if st:
                starts[name].append(st["first"])

    # What each frame draws: counted in a run of its own (reading the count
    # waits for the frame, so these runs are not the timed ones above).
    drawn = {}
    counting = dict(env, FRAMESHIM_FRAGMENTS="1")
    log = os.path.join(out, "floor-fragments.log")
    run(floor_cmd, dict(counting, PINECREST_FLOOR_FILL="1"), log)
    drawn["floor"] = screens_drawn(log)
    for scene in SCENES:
        for name, game in games:
            log = os.path.join(out, f"{name}-{scene}-fragments.log")
            run([os.path.join(game, "pinecrest-bench")], dict(counting, PINECREST_BENCH_SCENE=scene), log)
            drawn[(name, scene)] = screens_drawn(log)

    keys = list(SCENES) + [s + " busy" for s in SCENES]
    load = os.getloadavg()
    lines = [f"load average at the end: {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}; "
             f"{SECONDS} s a run, the first {SKIP_S:.0f} s left out; floor = one full-screen fill a frame, "
             "run just before each scene; ratios are to that floor"
             + (f"; each figure the median of {ROUNDS} runs, the floor and the builds in turn" if ROUNDS > 1 else ""),
             "scene          build   fps     p50 ms  p99 ms  max ms   CPU ms/frame (x floor)  CPU p99  "
             "draws  allocs/frame [main] (x floor)  RSS MiB (x floor)"]
    for key in keys:
        f = floors.get(key)
        if f:
            lines.append(f"{key:14s} floor  {f['fps']:5.1f}  {f['p50']:6.1f}  {f['p99']:6.1f}  {f['max']:6.1f}   "
                         f"{f['cpu']:6.2f}                  {f['cpu_p99']:6.2f}  {f['draws']:5.0f}  "
                         f"{f['allocs']:6.0f} [{f['allocs_main']:.0f}]                {f['rss']:5.0f}")
        for name, _ in games:
            r = results.get((name, key))
            if not r or not f:
                lines.append(f"{key:14s} {name}: no frames logged")
                continue
            lines.append(f"{key:14s} {name:6s} {r['fps']:5.1f}  {r['p50']:6.1f}  {r['p99']:6.1f}  {r['max']:6.1f}   "
                         f"{r['cpu']:6.2f} ({r['cpu'] / f['cpu']:5.2f}x)         {r['cpu_p99']:6.2f}  "
                         f"{r['draws']:5.0f}  {r['allocs']:6.0f} [{r['allocs_main']:.0f}] "
                         f"({r['allocs'] / max(f['allocs'], 1e-9):5.2f}x)      {r['rss']:5.0f} ({r['rss'] / f['rss']:.2f}x)")
    if ROUNDS > 1:
        for key in keys:
            runs = [("floor", floors.get(key))] + [(name, results.get((name, key))) for name, _ in games]
            lines.append(f"{key}: CPU ms a frame of each run: " + "; ".join(
                f"{name} " + " ".join(f"{c:.2f}" for c in r["cpu_runs"]) for name, r in runs if r))
    if starts["floor"]:
        floor_first = median(starts["floor"])
        for name, _, _ in starters[1:]:
            if starts[name]:
                first = median(starts[name])
                lines.append(f"{name}: exec to first frame (splash), median of {len(starts[name])} launches "
                             f"{first:.0f} ms ({min(starts[name]):.0f}-{max(starts[name]):.0f}), "
                             f"{first / floor_first:.2f}x the floor's {floor_first:.0f} ms "
                             f"({min(starts['floor']):.0f}-{max(starts['floor']):.0f}), launched in turn")
    if copies:
        lines.append(f"board copies in chains (after): {copies[0]} frames with a copy of {copies[1]}; "
                     f"CPU a frame with a copy {copies[2]:.2f} ms, without {copies[3]:.2f} ms")
    if drawn.get("floor"):
        parts = [f"floor {drawn['floor']:.2f}"]
        for scene in SCENES:
            for name, _ in games:
                if drawn.get((name, scene)) is not None:
                    parts.append(f"{scene} {name} {drawn[(name, scene)]:.2f}")
        lines.append("pixels drawn a frame, in screens (median, a pixel drawn twice counts twice): " + ", ".join(parts))
    lines += texture_memory(build)
    text = "\n".join(lines)
    print(text)
    with open(os.path.join(out, "figures.txt"), "w") as fh:
        fh.write(text + "\n")
    colours = {"after": (30, 80, 200), "before": (230, 140, 30)}
    panels = []
    for key in keys:
        lines_ = [(floors[key]["series"], (120, 120, 120))] if floors.get(key) else []
        for name, _ in games:
            if results.get((name, key)):
                lines_.append((results[(name, key)]["series"], colours[name]))
        panels.append((f"{key} frame ms over {SECONDS} s grey floor blue after orange before", lines_))
    plot(panels, os.path.join(out, "frametimes.png"))
    print(f"plot: {os.path.join(out, 'frametimes.png')}")


if __name__ == "__main__":
    main()
