#!/usr/bin/env python3
"""same_frames.py BUILD_DIR [SECONDS]: the pixel test of the sprite batch. Runs
every benchmark scene twice, sprites batched and sprites drawn one at a time,
one tick a frame, and fails unless every frame of the two runs is the same.
Needs an X display (scripts/virtual-display.sh)."""
import os
import subprocess
import sys
import tempfile

SCENES = ("menu", "calm", "chains", "burst")


def frames(game, scene, seconds, immediate, out):
    env = dict(os.environ, PINECREST_BENCH_SCENE=scene, PINECREST_BENCH_SECONDS=str(seconds),
               PINECREST_BENCH_FRAMES_OUT=out, PINECREST_BENCH_IMMEDIATE="1" if immediate else "0")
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
            ok = len(batched) == len(one_by_one) == expected and not differ
            print(f"{scene}: {len(batched)} frames batched, {len(one_by_one)} one by one, "
                  f"{len(differ)} differ{' (first: frame ' + differ[0] + ')' if differ else ''}: "
                  f"{'same' if ok else 'NOT THE SAME'}")
            failed |= not ok
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
