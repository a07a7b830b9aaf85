"""Checks a presented frame of the reflection-probe scene (Samples/Tests/Probe,
320 x 480): the mirror sphere (radius 1, 3 in front of the camera, about 147
pixels across its radius on screen) shows, through the realtime probe at its
centre, the wall behind the camera (magenta) at its centre, and the top,
bottom, left and right walls (blue, yellow, green, red) near its rim; the
wall ahead (cyan) fills the frame around it.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

COLOURS = {"magenta": (1, 0, 1), "blue": (0, 0, 1), "yellow": (1, 1, 0), "green": (0, 1, 0),
           "red": (1, 0, 0), "cyan": (0, 1, 1)}
# (x, y) from the frame's centre, y down, and the colour expected there.
SAMPLES = [((0, 0), "magenta"), ((0, -115), "blue"), ((0, 115), "yellow"), ((-115, 0), "green"),
           ((115, 0), "red"), ((-150, -230), "cyan"), ((150, 230), "cyan")]


def matches(rgb, colour):
    return all((c > 200) if want else (c < 40) for c, want in zip(rgb, COLOURS[colour]))


def main(path):
    width, height, pixel = load_png(path)
    failures = [] if (width, height) == (320, 480) else [f"size {width} x {height}"]
    for (dx, dy), colour in SAMPLES:
        x, y = width // 2 + dx, height // 2 + dy
        rgb = pixel(x, y)
        if not matches(rgb, colour):
            failures.append(f"({x}, {y}) should be {colour}, is {rgb}")
    return report("probe frame", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
