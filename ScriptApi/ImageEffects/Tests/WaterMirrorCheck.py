"""Checks planar water's mirror image (WaterMirror.txt.in) in a presented
frame: down the middle column, the stack above the water shows green over
red, and the reflection below it shows red over green (upside down), its
top, its red-green edge and its bottom on the rows where the cubes' mirror
image through the water plane projects, within a few pixels.
Usage: WaterMirrorCheck.py FRAME.png; exit status 0 and
"water mirror: ok" when all hold."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402

# The scene's camera: at height 0.8, 3.5 before the cubes, looking down by
# 15 degrees with the default vertical field of view of 60 degrees.
CAMERA_HEIGHT = 0.8
CAMERA_Z = -3.5
PITCH = math.radians(15)
HALF_FOV_TAN = math.tan(math.radians(30))
# Rows may differ by this much from the projected mirror image: the
# reflection texture's texels and the edges' antialiasing.
TOLERANCE = 4


def row_of(height, y, z):
    """The screen row on which the world point (0, y, z) lies."""
    dy, dz = y - CAMERA_HEIGHT, z - CAMERA_Z
    depth = -dy * math.sin(PITCH) + dz * math.cos(PITCH)
    up = dy * math.cos(PITCH) + dz * math.sin(PITCH)
    return height / 2 - up / (depth * HALF_FOV_TAN) * height / 2


def colour_of(p):
    if p[0] > 60 and p[1] < 30 and p[2] < 30:
        return "red"
    if p[1] > 60 and p[0] < 30 and p[2] < 30:
        return "green"
    return None


def runs(column):
    """The column's runs of one colour, as (colour, first row, last row)."""
    found = []
    for y, p in enumerate(column):
        colour = colour_of(p)
        if colour is None:
            continue
        if found and found[-1][0] == colour and found[-1][2] == y - 1:
            found[-1][2] = y
        else:
            found.append([colour, y, y])
    return [tuple(run) for run in found if run[2] - run[1] >= 3]


def check(path):
    width, height, pixel = load_png(path)
    column = [pixel(width // 2, y) for y in range(height)]
    found = runs(column)
    colours = [run[0] for run in found]
    if colours != ["green", "red", "red", "green"]:
        return "expected green, red, then the reflection red, green down the middle; got %s" % found
    reflected_red, reflected_green = found[2], found[3]
    # The cubes span 0.25..0.75 (red) and 0.75..1.25 (green), 0.5 deep
    # about z = 0; their mirror images span -0.75..-0.25 and -1.25..-0.75.
    expected = {
        "top": (row_of(height, -0.25, 0.25), reflected_red[1]),
        "red-green edge": (row_of(height, -0.75, -0.25), reflected_green[1]),
        "bottom": (row_of(height, -1.25, -0.25), reflected_green[2]),
    }
    for name, (want, got) in expected.items():
        if abs(want - got) > TOLERANCE:
            return "the reflection's %s is on row %d, its mirror image on row %.1f" % (name, got, want)
    return None


def main():
    problem = check(sys.argv[1])
    print("water mirror: " + (problem or "ok"))
    return 1 if problem else 0


if __name__ == "__main__":
    sys.exit(main())
