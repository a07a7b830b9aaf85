"""Checks a presented frame of the camera-layers scene (Samples/Tests/Cameras,
320 x 480, rows from the top). The main camera (60 degrees, 10 from the
quads) shows the 4 x 4 red quad as the square of half size
2 / (10 tan 30) x 240 pixels around the centre over blue; the overlay camera
over the top-right quarter (orthographic, size 1: 120 pixels a unit) adds the
green unit quad at that quarter's centre through its copying image effect
and leaves the main picture around it; the corner camera clears the
bottom-left 80 x 120 pixels to magenta; the texture camera's picture (the red
quad over yellow, 0.3464 of its half height) shows on the picture quad,
x 1.5..3.5 and y -5..-3 at 41.57 pixels a unit.
Pixels within 3 of an edge are not checked.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

MARGIN = 3
RED, GREEN, BLUE, MAGENTA, YELLOW = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 0, 255), (255, 255, 0)


def inside(x, y, left, top, right, bottom):
    """-1 outside the box by more than the margin, 1 inside by more, else 0."""
    distance = min(x - left, right - x, y - top, bottom - y)
    return 1 if distance > MARGIN else (-1 if distance < -MARGIN else 0)


def expected(x, y):
    """The colour the frame must show at (x, y), or None near an edge."""
    half = 2 / (10 * math.tan(math.radians(30))) * 240
    unit = 240 / (10 * math.tan(math.radians(30)))
    left, right = 160 + 1.5 * unit, 160 + 3.5 * unit
    top, bottom = 240 + 3 * unit, 240 + 5 * unit
    middle, quarter = (left + right) / 2, (right - left) / 2 * 2 / (10 * math.tan(math.radians(30)))
    centre = (top + bottom) / 2
    layers = [
        (inside(x, y, 0, 360, 80, 480), MAGENTA),
        (inside(x, y, middle - quarter, centre - quarter, middle + quarter, centre + quarter), RED),
        (inside(x, y, left, top, right, bottom), YELLOW),
        (inside(x, y, 180, 60, 300, 180), GREEN),
        (inside(x, y, 160 - half, 240 - half, 160 + half, 240 + half), RED),
    ]
    for where, colour in layers:
        if where == 0:
            return None
        if where == 1:
            return colour
    return BLUE


def main(path):
    width, height, pixel = load_png(path)
    failures = [] if (width, height) == (320, 480) else [f"size {width} x {height}"]
    for y in range(2, height, 6):
        for x in range(2, width, 6):
            want = expected(x + 0.5, y + 0.5)
            if want is not None and pixel(x, y) != want:
                failures.append(f"({x}, {y}) is {pixel(x, y)}, not {want}")
    return report("camera layers frame", failures[:20])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
