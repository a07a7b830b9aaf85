"""Checks a presented frame of the sky scene (Samples/Tests/Sky/SkyScene.txt,
320 x 480): in the left half the six-sided sky shows face 0's colour (red)
around the half's centre, the camera looking along +z; in the right half the
gradient sky shows its horizon colour (1, 0.5, 0) on the middle row, and
rows above it lie between the horizon and sky (blue) colours, rows below
between the horizon and ground (green) colours, further from the horizon
colour the further they are from the middle.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

HORIZON = (255, 128, 0)


def near(colour, expected, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def main(path):
    width, height, pixel = load_png(path)
    failures = [] if (width, height) == (320, 480) else [f"size {width} x {height}"]
    for x, y in [(80, 240), (60, 220), (100, 260)]:
        if not near(pixel(x, y), (255, 0, 0)):
            failures.append(f"six-sided sky at ({x}, {y}) is {pixel(x, y)}, not face 0's red")
    middle = height // 2
    for x in (170, 240, 310):
        if not near(pixel(x, middle), HORIZON):
            failures.append(f"gradient sky's middle row at x {x} is {pixel(x, middle)}, not the horizon colour")
    previous_up, previous_down = 0, 0
    for offset in (60, 120, 180, 235):
        (ur, ug, ub), (dr, dg, db) = pixel(240, middle - offset), pixel(240, middle + offset)
        # Towards the sky red and green fall and blue rises; towards the ground red falls and green rises.
        if not (ur < 255 and ub > previous_up and ug <= 128):
            failures.append(f"gradient sky {offset} rows up is {(ur, ug, ub)}")
        if not (dr < 255 and dg > max(previous_down, 128) and db <= 3):
            failures.append(f"gradient sky {offset} rows down is {(dr, dg, db)}")
        previous_up, previous_down = ub, dg
    return report("sky frame", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
