"""Checks a presented frame of the quarter-tap scene (Samples/Tests/Cameras,
320 x 480, rows from the top): inside the camera's top-right quarter (x
160..320, rows 0..240) the "Drawn" texture covers x 220..260, rows 90..150 in
orange and the "Aside" texture x 168..184, rows 204..228 in green; the rest
of the quarter shows the camera's blue. Pixels within 2 of an edge are not
checked. Exit status 0 when all hold; the failing checks are printed
otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

MARGIN = 2


def where(x, y, left, top, right, bottom):
    """1 inside the box by more than the margin, -1 outside by more, else 0."""
    distance = min(x - left, right - x, y - top, bottom - y)
    return 1 if distance > MARGIN else (-1 if distance < -MARGIN else 0)


def looks(colour, want):
    r, g, b = colour
    return {"orange": r > 200 and 90 < g < 170 and b < 40,
            "green": r < 80 and g > 120 and b < 100,
            "blue": (r, g, b) == (0, 0, 255)}[want]


def main(path):
    width, height, pixel = load_png(path)
    failures = [] if (width, height) == (320, 480) else [f"size {width} x {height}"]
    for y in range(1, 240, 3):
        for x in range(161, 320, 3):
            cx, cy = x + 0.5, y + 0.5
            drawn, aside = where(cx, cy, 220, 90, 260, 150), where(cx, cy, 168, 204, 184, 228)
            if 0 in (drawn, aside):
                continue
            want = "orange" if drawn == 1 else "green" if aside == 1 else "blue"
            if not looks(pixel(x, y), want):
                failures.append(f"({x}, {y}) is {pixel(x, y)}, not {want}")
    return report("quarter tap frame", failures[:20])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
