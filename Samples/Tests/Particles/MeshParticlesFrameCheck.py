"""Checks a frame of the mesh-particle scene (MeshParticles.txt, 320 x 480):
the cube particles' faces (the box below) all show the sheet's tile 1, green,
and none of them the sheet's first tile, red, which a face whose mesh
tangent were read as a sheet blend would take; the billboard particle above
them (the box above) shows tile 1 blended a fifth of the way to tile 2.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

# x0, y0, x1, y1 from the top left, and the least share of the box's pixels
# in the expected colour.
CUBE = ((80, 258, 250, 423), (0, 255, 0), 0.75)
BILLBOARD = ((142, 138, 178, 175), (0, 204, 51), 0.95)
RED = (255, 0, 0)


def near(colour, expected, tolerance=4):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def main(path):
    width, height, pixel = load_png(path)
    if (width, height) != (320, 480):
        return report("mesh particles", [f"size {width} x {height}"])
    failures = []
    for name, ((x0, y0, x1, y1), expected, share) in (("cube", CUBE), ("billboard", BILLBOARD)):
        box = [pixel(x, y) for y in range(y0, y1) for x in range(x0, x1)]
        matching = sum(near(p, expected) for p in box) / len(box)
        if matching < share:
            failures.append(f"{name}: {matching:.2f} of its box in {expected}, want {share} or more")
        red = sum(near(p, RED, 40) for p in box)
        if red:
            failures.append(f"{name}: {red} pixels show the sheet's first tile, red")
    return report("mesh particles", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
