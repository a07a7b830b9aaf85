"""Checks a presented frame of the projector scene (Samples/Tests/Projector,
320 x 480): the camera 10 in front of the white plane with a vertical field
of view of 60 degrees shows the projector's square (x, y in -2..2) as the
screen square of half size 2 / (10 tan 30) x 240 pixels around the centre.
Every sampled pixel more than 6 pixels inside it must be the texture's red,
every one more than 6 pixels outside it the plane's white.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

MARGIN = 6


def main(path):
    width, height, pixel = load_png(path)
    half = 2 / (10 * math.tan(math.radians(30))) * height / 2
    failures = [] if (width, height) == (320, 480) else [f"size {width} x {height}"]
    for y in range(4, height, 12):
        for x in range(4, width, 12):
            # The distance outside the square (negative inside), in pixels.
            outside = max(abs(x + 0.5 - width / 2), abs(y + 0.5 - height / 2)) - half
            r, g, b = pixel(x, y)
            if outside < -MARGIN and not (r > 200 and g < 40 and b < 40):
                failures.append(f"({x}, {y}) inside the projection is {(r, g, b)}")
            elif outside > MARGIN and (r, g, b) != (255, 255, 255):
                failures.append(f"({x}, {y}) outside the projection is {(r, g, b)}")
    return report("projector frame", failures[:20])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
