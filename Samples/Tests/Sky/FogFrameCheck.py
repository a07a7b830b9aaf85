"""Checks a presented frame of the fog scene (Samples/Tests/Sky/FogScene.txt,
320 x 480, a white plane at depth 15 filling the view): with "fog" (linear
fog from 10 to 20, colour (0.2, 0.4, 0.6)) every sampled pixel is the mix of
white and the fog colour for a depth of 15 +- 2, that is 50 +- 20 % white;
with "clear" (fog off) every sampled pixel is white.
Arguments: the frame, then "fog" or "clear".
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

FOG = (51, 102, 153)
START, END = 10.0, 20.0


def mix(depth):
    """The colour at a depth: the fog colour plus the visible share of white."""
    visible = min(max((END - depth) / (END - START), 0.0), 1.0)
    return tuple(f + (255 - f) * visible for f in FOG)


def main(path, expected):
    width, height, pixel = load_png(path)
    failures = [] if (width, height) == (320, 480) else [f"size {width} x {height}"]
    far, near = mix(17.0), mix(13.0)
    for y in range(8, height, 48):
        for x in range(8, width, 48):
            colour = pixel(x, y)
            if expected == "clear":
                if colour != (255, 255, 255):
                    failures.append(f"({x}, {y}) is {colour} without fog, not white")
            elif not all(lo - 1 <= c <= hi + 1 for c, lo, hi in zip(colour, far, near)):
                failures.append(f"({x}, {y}) is {colour}, not the mix at depth 15 +- 2 ({far} to {near})")
    return report("fog frame (" + expected + ")", failures[:20])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
