#!/usr/bin/env python3
# compare-pictures.py -- compares the decoded pixels of every TGA picture in two
# data trees (say, one written raw and one run-length coded):
#   scripts/compare-pictures.py OLD_TREE NEW_TREE
# Prints the pictures, their coding and sizes; exits 1 if any pixel differs
# or a picture is missing from either tree.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import driver  # noqa: E402  (read_tga: raw and run-length TGA)


def pictures(tree):
    found = set()
    for folder, _, names in os.walk(os.path.join(tree, "gfx")):
        for name in names:
            if name.endswith(".tga"):
                found.add(os.path.relpath(os.path.join(folder, name), tree))
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__ or "usage: compare-pictures.py OLD_TREE NEW_TREE")
    old, new = sys.argv[1:]
    a, b = pictures(old), pictures(new)
    bad = 0
    for name in sorted(a ^ b):
        print("only in %s: %s" % (old if name in a else new, name))
        bad += 1
    old_bytes = new_bytes = 0
    for name in sorted(a & b):
        x, y = driver.read_tga(os.path.join(old, name)), driver.read_tga(os.path.join(new, name))
        same = (x.width, x.height, x.rgb, x.alpha) == (y.width, y.height, y.rgb, y.alpha)
        size_a, size_b = os.path.getsize(os.path.join(old, name)), os.path.getsize(os.path.join(new, name))
        old_bytes += size_a
        new_bytes += size_b
        print("%s %-40s %4dx%-4d %9d -> %9d bytes" % ("same" if same else "DIFF", name, x.width, x.height,
                                                       size_a, size_b))
        bad += not same
    print("%d pictures in both, %d differ or are missing; %d -> %d bytes" % (len(a & b), bad, old_bytes,
                                                                            new_bytes))
    sys.exit(1 if bad else 0)


main()
