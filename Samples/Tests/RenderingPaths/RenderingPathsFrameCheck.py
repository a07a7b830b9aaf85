"""Checks a presented frame of the lit floor (Samples/Tests/RenderingPaths,
320 x 480) on any rendering path: the floor shows the red light's pool on
its left and the green light's on its right, and the floor and the cube are
drawn over the camera's dark blue background (a path that draws nothing
leaves only the background). Exit status 0 when all hold; the failing checks
are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

BACKGROUND = (26, 51, 76)  # the camera's clear colour (0.1, 0.2, 0.3)
RED_POOL, GREEN_POOL = (30, 125), (290, 125)
DRAWN = {"the sky above the floor": ((160, 20), True), "the cube": ((160, 210), False),
         "the floor in front": ((160, 400), False)}


def main(path):
    width, height, pixel = load_png(path)
    failures = [] if (width, height) == (320, 480) else [f"size {width} x {height}"]
    r, g, b = pixel(*RED_POOL)
    if not (r >= 150 and g < 100 and b < 100):
        failures.append(f"the red light's pool at {RED_POOL} is {(r, g, b)}")
    r, g, b = pixel(*GREEN_POOL)
    if not (g >= 150 and r < 100 and b < 100):
        failures.append(f"the green light's pool at {GREEN_POOL} is {(r, g, b)}")
    for what, (place, background) in DRAWN.items():
        colour = pixel(*place)
        near = max(abs(c - e) for c, e in zip(colour, BACKGROUND)) <= 4
        if near != background:
            failures.append(f"{what} at {place} is {colour}" + ("" if background else ": not drawn"))
    return report("rendering path frame", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
