#!/usr/bin/env python3
"""same_frames.py BUILD_DIR [SECONDS]: the pixel test of the sprite batch. Runs
every benchmark scene twice, sprites batched and sprites drawn one at a time,
one tick a frame, and fails unless every frame of the two runs is the same, or,
for a frame whose checksums differ, no channel of any pixel is more than 2/255
apart (without a depth buffer Mesa's fast path rounds a quad with a colour per
vertex and one with a single colour a little differently). Needs an X display
(scripts/virtual-display.sh)."""
import os
import subprocess
import sys
import tempfile

SCENES = ("menu", "calm", "chains", "burst")
FRAME_BYTES = 800 * 600 * 3
MOST_APART = 2  # of 255, per channel


def frames(game, scene, seconds, immediate, out):
    env = dict(os.environ, PINECREST_BENCH_SCENE=scene, PINECREST_BENCH_SECONDS=str(seconds),
               PINECREST_BENCH_FRAMES_OUT=out, PINECREST_BENCH_PIXELS_OUT=out + ".rgb",
               PINECREST_BENCH_IMMEDIATE="1" if immediate else "0")
    subprocess.run([game], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=600)
    with open(out) as f:
        return [line.split() for line in f]


def main():
    build = sys.argv[1]
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else int(os.environ.get("PINECREST_PIXEL_SECONDS", "6"))
    game = os.path.join(build, "pinecrest-bench")
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        for scene in SCENES:
            batched = frames(game, scene, seconds, False, os.path.join(tmp, scene + ".batched"))
            one_by_one = frames(game, scene, seconds, True, os.path.join(tmp, scene + ".immediate"))
            expected = seconds * 60
            differ = [a[0] for a, b in zip(batched, one_by_one) if a != b]
            apart = 0
            with open(os.path.join(tmp, scene + ".batched.rgb"), "rb") as fa, \
                    open(os.path.join(tmp, scene + ".immediate.rgb"), "rb") as fb:
                for a, b in zip(batched, one_by_one):
                    x, y = fa.read(FRAME_BYTES), fb.read(FRAME_BYTES)
                    if a != b:
                        apart = max(apart, max(abs(p - q) for p, q in zip(x, y)))
            ok = len(batched) == len(one_by_one) == expected and apart <= MOST_APART
            print(f"{scene}: {len(batched)} frames batched, {len(one_by_one)} one by one, "
                  f"{len(differ)} differ{' (first: frame ' + differ[0] + ')' if differ else ''}, "
                  f"at most {apart}/255 apart: {'same' if ok else 'NOT THE SAME'}")
            failed |= not ok
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
