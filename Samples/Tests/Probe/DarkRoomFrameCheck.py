"""Checks a presented frame of the unlit room seen through an HDR
reflection probe (Samples/Tests/Probe/DarkRoomScene.txt, 320 x 480): the
matte sphere on the right shows its ambient red, not black, and the mirror
sphere on the left has no black texels inside its rim (everything it mirrors,
walls and the probe's clear colour, is lit or coloured). With --no-speckle-check
only the matte sphere's colour is checked.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

MATTE_CENTRE = (250, 240)
MIRROR_CENTRE, MIRROR_RADIUS = (55, 240), 76  # pixels, inside its rim


def black_in_mirror(width, height, pixel):
    cx, cy = MIRROR_CENTRE
    found = []
    for y in range(cy - MIRROR_RADIUS, cy + MIRROR_RADIUS + 1):
        for x in range(max(0, cx - MIRROR_RADIUS), min(width, cx + MIRROR_RADIUS + 1)):
            if (x - cx) ** 2 + (y - cy) ** 2 <= MIRROR_RADIUS ** 2 and max(pixel(x, y)) < 8:
                found.append((x, y))
    return found


def main(path, speckles=True):
    width, height, pixel = load_png(path)
    if (width, height) != (320, 480):
        return report("dark room frame", [f"size {width} x {height}"])
    failures = []
    r, g, b = pixel(*MATTE_CENTRE)
    if not (r > 200 and g < 120 and b < 120):
        failures.append(f"the matte sphere at {MATTE_CENTRE} should be red, is {(r, g, b)}")
    if speckles:
        black = black_in_mirror(width, height, pixel)
        if black:
            failures.append(f"{len(black)} black pixels on the mirror, the first at {black[0]}")
    return report("dark room frame", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], "--no-speckle-check" not in sys.argv[2:]))
