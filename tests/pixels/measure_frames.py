#!/usr/bin/env python3
"""measure_frames.py BEFORE_BUILD AFTER_BUILD REFERENCE [SECONDS]: refreshes the
reference of the scene pixel test. Runs every benchmark scene in both builds
(pinecrest-bench, one tick a frame, every frame's pixels dumped), measures how far
each frame of the second differs from the first, and writes REFERENCE: per frame
the first build's checksum, and where the second draws it differently by at most
MOST_APART per channel, the second's checksum and the difference measured.
Fails (and writes nothing) when a frame differs by more. Needs an X display."""
import os
import subprocess
import sys
import tempfile

SCENES = ("menu", "calm", "chains", "burst")
W, H = 800, 600
FRAME_BYTES = W * H * 3
MOST_APART = 2  # of 255, per channel


def run(build, scene, seconds, tmp):
    sums, pixels = os.path.join(tmp, "sums"), os.path.join(tmp, "pixels")
    env = dict(os.environ, PINECREST_BENCH_SCENE=scene, PINECREST_BENCH_SECONDS=str(seconds),
               PINECREST_BENCH_FRAMES_OUT=sums, PINECREST_BENCH_PIXELS_OUT=pixels)
    subprocess.run([os.path.join(build, "pinecrest-bench")], env=env, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=900)
    with open(sums) as f:
        return [line.split() for line in f], pixels


def main():
    before, after, out = sys.argv[1], sys.argv[2], sys.argv[3]
    seconds = int(sys.argv[4]) if len(sys.argv) > 4 else 6
    lines, worst_all, failed = [], 0, False
    for scene in SCENES:
        with tempfile.TemporaryDirectory() as tb, tempfile.TemporaryDirectory() as ta:
            want, pb = run(before, scene, seconds, tb)
            got, pa = run(after, scene, seconds, ta)
            changed, worst = 0, 0
            with open(pb, "rb") as fb, open(pa, "rb") as fa:
                for w, g in zip(want, got):
                    x, y = fb.read(FRAME_BYTES), fa.read(FRAME_BYTES)
                    if w[1] == g[1]:
                        lines.append(f"{scene} {w[0]} {w[1]}")
                        continue
                    apart = max(abs(p - q) for p, q in zip(x, y))
                    changed += 1
                    worst = max(worst, apart)
                    lines.append(f"{scene} {w[0]} {w[1]} {g[1]} {apart}")
            print(f"{scene}: {len(want)} frames, {changed} drawn differently, at most {worst}/255 apart")
            failed |= worst > MOST_APART or len(want) != len(got)
            worst_all = max(worst_all, worst)
    if failed:
        print(f"frames more than {MOST_APART}/255 apart: reference not written")
        sys.exit(1)
    with open(out, "w") as f:
        f.write("# scene frame checksum [checksum-now apart]: frame checksums (FNV-1a of the RGB frame) of the\n"
                "# benchmark scenes, one tick a frame, from the game before its latest change to drawing;\n"
                "# where the game now draws a frame differently, its checksum now and how far apart the two\n"
                f"# are (of 255, per channel; at most {worst_all}).\n")
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
