"""Checks frame 60 of the simulation-space and sorting scene
(Samples/Tests/Particles/ParticleSpaces.txt, 320 x 480), two seconds in:
the local-space emitter, now at x = 3, keeps its red column above it and
nothing where it was half a second ago; the world-space emitter has left a
green trail that rose half a unit behind it at x = 1.5 and nothing above it
at that height; the particles drawn by distance show their nearer, greener
ones on top on their emitter's spot, those drawn as emitted their youngest,
red. Exit status 0 when all hold; the failing checks are printed
otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

# One unit at the emitters' depth (10, 60 degrees over 480 rows) in pixels.
UNIT = 240 / (10 * 0.57735)


def screen(x, y):
    return round(160 + x * UNIT), round(240 - y * UNIT)


def lit(c):
    return max(c[:3]) > 150


def dark(c):
    return max(c[:3]) < 30


def redder(c):
    return c[0] > c[1] + 100


def greener(c):
    return c[1] > c[0] + 50


# What, where (world x, y at depth 10) and the test its pixel must pass.
EXPECTED = [
    ("the local-space column above its emitter", (3, 2.5), lit),
    ("the local-space column where its emitter was", (1.5, 2.5), dark),
    ("the world-space trail behind its emitter", (1.5, -1.5), lit),
    ("the world-space trail above its emitter", (3, -1.5), dark),
    ("the particles drawn by distance", (1.5, 0), greener),
    ("the particles drawn as emitted", (-1.5, 0), redder),
]


def main(frame):
    width, height, pixel = load_png(frame)
    if (width, height) != (320, 480):
        return report("particle spaces", [f"size {width} x {height}"])
    failures = []
    for name, (x, y), holds in EXPECTED:
        colour = pixel(*screen(x, y))
        if not holds(colour):
            failures.append(f"{name}: {colour[:3]} at {screen(x, y)} fails {holds.__name__}")
    return report("particle spaces", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
