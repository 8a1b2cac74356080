#!/usr/bin/env python3
"""frames_unchanged.py BUILD_DIR REFERENCE: the pixel test of the drawing's
shortcuts (the board's copy strip by strip, hidden galaxy, no depth buffer,
glows drawn where they show, pictures kept at the level they are drawn from,
announcements in one pass, glyphs and sand drawn as the part of their
pictures that shows, pictures drawn at one size kept as drawn at it, the
banners filtered nearest on whole pixels). Runs every benchmark scene one tick a frame with
the same random numbers and fails unless every frame's checksum equals the one
in REFERENCE (lines "scene frame checksum", taken from the game before its
latest change to drawing), or the one measured to differ from it by at most
2/255 a channel ("... checksum-now apart", written by measure_frames.py).
Needs an X display (scripts/virtual-display.sh)."""
import os
import subprocess
import sys
import tempfile

SCENES = ("menu", "calm", "chains", "burst")
MOST_APART = 2  # of 255, per channel


def reference(path):
    sums = {}
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.split()
            scene, frame = fields[0], fields[1]
            accepted = {fields[2]} | ({fields[3]} if len(fields) >= 5 and int(fields[4]) <= MOST_APART else set())
            sums.setdefault(scene, []).append((frame, accepted))
    return sums


def frames(game, scene, seconds, out):
    env = dict(os.environ, PINECREST_BENCH_SCENE=scene, PINECREST_BENCH_SECONDS=str(seconds),
               PINECREST_BENCH_FRAMES_OUT=out)
    subprocess.run([game], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=600)
    with open(out) as f:
        return [tuple(line.split()) for line in f]


def main():
    build, ref_path = sys.argv[1], sys.argv[2]
    game = os.path.join(build, "pinecrest-bench")
    expected = reference(ref_path)
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        for scene in SCENES:
            want = expected.get(scene, [])
            seconds = len(want) // 60
            got = frames(game, scene, seconds, os.path.join(tmp, scene + ".sums"))
            differ = [w[0] for w, g in zip(want, got) if w[0] != g[0] or g[1] not in w[1]]
            ok = len(want) > 0 and len(got) == len(want) and not differ
            print(f"{scene}: {len(got)} frames, {len(want)} expected, {len(differ)} differ"
                  f"{' (first: frame ' + differ[0] + ')' if differ else ''}: {'same' if ok else 'NOT THE SAME'}")
            failed |= not ok
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
