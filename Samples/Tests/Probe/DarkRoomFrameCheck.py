"""Checks a presented frame of the unlit room seen through an HDR
reflection probe (Samples/Tests/Probe/DarkRoomScene.txt, 320 x 480): the
matte sphere on the right shows its ambient red, not black, with the room's
blurred reflection on top at its centre; the mirror sphere on the left shows
the red, green and blue walls and has no black texels inside its rim
(everything it mirrors, walls and the probe's clear colour, is lit or
coloured, and its seams and rim read the cube's blurred levels).
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

MATTE_CENTRE = (250, 240)
# The ambient alone gives the matte sphere (255, 42, 42); the rough reflection
# of the room adds 9 to 18 to its green at the centre (how blurred a level
# its read lands on differs between the devices and with the anisotropic
# filtering a quality level forces).
MATTE_REFLECTED_GREEN = 48
MIRROR_CENTRE, MIRROR_RADIUS = (55, 240), 76  # pixels, inside its rim
# Where the mirror shows each wall, and the channel (0 red, 1 green, 2 blue)
# that wall's colour is.
MIRRORED_WALLS = (("red", (1, 220), 0), ("green", (40, 240), 1), ("blue", (115, 240), 2))


def black_in_mirror(width, height, pixel):
    cx, cy = MIRROR_CENTRE
    found = []
    for y in range(cy - MIRROR_RADIUS, cy + MIRROR_RADIUS + 1):
        for x in range(max(0, cx - MIRROR_RADIUS), min(width, cx + MIRROR_RADIUS + 1)):
            if (x - cx) ** 2 + (y - cy) ** 2 <= MIRROR_RADIUS ** 2 and max(pixel(x, y)) < 8:
                found.append((x, y))
    return found


def wall_colour_failures(pixel):
    failures = []
    for name, point, channel in MIRRORED_WALLS:
        colour = pixel(*point)
        others = [c for i, c in enumerate(colour) if i != channel]
        if not (colour[channel] > 200 and max(others) < 60):
            failures.append(f"the mirror at {point} should show the {name} wall, is {colour}")
    return failures


def main(path):
    width, height, pixel = load_png(path)
    if (width, height) != (320, 480):
        return report("dark room frame", [f"size {width} x {height}"])
    failures = []
    r, g, b = pixel(*MATTE_CENTRE)
    if not (r > 200 and g < 120 and b < 120):
        failures.append(f"the matte sphere at {MATTE_CENTRE} should be red, is {(r, g, b)}")
    elif g < MATTE_REFLECTED_GREEN:
        failures.append(f"the matte sphere at {MATTE_CENTRE} shows no reflection of the room, is {(r, g, b)}")
    failures += wall_colour_failures(pixel)
    black = black_in_mirror(width, height, pixel)
    if black:
        failures.append(f"{len(black)} black pixels on the mirror, the first at {black[0]}")
    return report("dark room frame", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
