"""Checks the last frame of the scaled particle scene
(Samples/Tests/Particles/ScaledParticles.txt, 320 x 480): the red
(local-space) and the green (world-space) emitters, both scaled by 2 with a
box 1 unit tall, each show a vertical bar 2 units tall (plus a particle's
size) centred on their emitter. Exit status 0 when all hold; the failing
checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

# One unit at the emitters' depth (10, 60 degrees over 480 rows) in pixels.
UNIT = 240 / (10 * 0.57735)
# The bar: 2 units of box and one particle of size 0.2.
BAR_HEIGHT = 2.2 * UNIT


def bar(width, height, pixel, is_colour):
    points = [(x, y) for y in range(height) for x in range(width) if is_colour(pixel(x, y))]
    if not points:
        return None
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    return (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2, max(ys) - min(ys) + 1


def main(frame):
    width, height, pixel = load_png(frame)
    failures = [] if (width, height) == (320, 480) else [f"size {width} x {height}"]
    emitters = [
        ("the local-space bar", -1.5, lambda c: c[0] > 150 and c[1] < 80 and c[2] < 80),
        ("the world-space bar", 1.5, lambda c: c[1] > 150 and c[0] < 80 and c[2] < 80),
    ]
    for name, x, is_colour in emitters:
        found = bar(width, height, pixel, is_colour)
        if found is None:
            failures.append(f"{name} is not drawn")
            continue
        centre_x, centre_y, rows = found
        if abs(centre_x - (160 + x * UNIT)) > 3 or abs(centre_y - 240) > 3:
            failures.append(f"{name} is centred at ({centre_x}, {centre_y}), not on its emitter")
        if abs(rows - BAR_HEIGHT) > 4:
            failures.append(f"{name} is {rows} rows tall, not {BAR_HEIGHT:.0f} (2 units)")
    return report("scaled particles", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
