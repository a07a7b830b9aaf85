"""Checks presented frames of the texture-preview scene (Samples/Tests/Cameras,
320 x 480): the overlay canvas's 200 x 200 raw image at the centre shows the
render texture's picture, the green clear with the red cube over its middle
0.19 (1 unit at 4.5 from a 60 degree camera). Outside the image nothing
clears the screen, so it is not checked, nor pixels within 3 of an edge.
Arguments: one or more frames.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

MARGIN = 3
GREEN, RED = (0, 255, 0), (255, 0, 0)


def expected(x, y):
    """The colour at (x, y), or None where it is not checked."""
    cube = 100 * 0.5 / (4.5 * math.tan(math.radians(30)))  # the cube's half size in pixels
    image = max(abs(x - 160), abs(y - 240))
    if image > 100 - MARGIN:
        return None
    if abs(image - cube) <= MARGIN:
        return None
    return RED if image < cube else GREEN


def main(paths):
    failures = []
    for path in paths:
        width, height, pixel = load_png(path)
        if (width, height) != (320, 480):
            failures.append(f"{path}: size {width} x {height}")
            continue
        for y in range(0, height, 6):
            for x in range(0, width, 6):
                colour = expected(x, y)
                if colour is not None and pixel(x, y) != colour:
                    failures.append(f"{os.path.basename(path)} ({x}, {y}) is {pixel(x, y)}, not {colour}")
    return report("texture preview frame", failures[:20])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
