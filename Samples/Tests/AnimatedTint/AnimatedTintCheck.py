#!/usr/bin/env python3
"""Checks the frames of the animated tint (AnimatedTint.txt): the cube's
middle pixel has the clip's red and the material's own green and blue.

frame-k.png follows Update k + 1, when the Animator's clock reads 0.04 s +
(k - 1) / 30 s (the first frame's 0.02 s step, then one frame a thirtieth
of a second, 0.02 s ahead of the game time), so the red is 255 times that
over the clip's 2 s, held at 255 after its end, within 3 for the device's
rounding. Green and blue stay 153 and 255 in every frame.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

FRAMES = (1, 15, 30, 45, 60)
GREEN, BLUE = 153, 255  # the material's tint, 0.6 and 1
LENGTH = 2.0


def expected_red(frame):
    clip_time = 0.04 + (frame - 1) / 30.0
    return round(255 * min(1.0, clip_time / LENGTH))


def check(folder):
    failures = []
    for frame in FRAMES:
        path = os.path.join(folder, "frame-%04d.png" % frame)
        if not os.path.exists(path):
            failures.append("no " + path)
            continue
        _, _, pixel = load_png(path)
        r, g, b = pixel(160, 240)
        red = expected_red(frame)
        if abs(r - red) > 3 or abs(g - GREEN) > 3 or abs(b - BLUE) > 3:
            failures.append("frame %d: the cube is %s, the clip and the material give %s"
                            % (frame, (r, g, b), (red, GREEN, BLUE)))
    return failures


if __name__ == "__main__":
    sys.exit(report("animated tint", check(sys.argv[1])))
