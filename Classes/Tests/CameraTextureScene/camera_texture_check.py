"""Checks a presented frame of the camera texture scene:
camera_texture_check.py FRAME
FRAME: a presented frame (320 x 480) with the synthetic camera's 352 x 288
picture stretched over it, whose red is the picture's row from the top and
whose blue is its column (each modulo 256). Down one column of the screen,
red must follow the picture's rows from the top (upright, not upside down),
and along one row blue must follow its columns from the left (not mirrored).
Prints "camera texture: ok" and exits 0 when both hold."""
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from LitSceneFrameCheck import load_png  # noqa: E402

PICTURE = (352, 288)
TOLERANCE = 12  # levels: the stretch samples between rows and columns


def check(path):
    width, height, pixel = load_png(path)
    failures = []
    for y in (40, 120, 240, 360):
        row = int((y + 0.5) * PICTURE[1] / height)
        red = pixel(width // 3, y)[0]
        if abs(red - (row & 0xFF)) > TOLERANCE:
            failures.append(f"screen row {y}: red {red}, expected the picture's row {row} from the top")
    for x in (20, 100, 200):
        column = int((x + 0.5) * PICTURE[0] / width)
        blue = pixel(x, height // 2)[2]
        if abs(blue - (column & 0xFF)) > TOLERANCE:
            failures.append(f"screen column {x}: blue {blue}, expected the picture's column {column}")
    return failures


failures = check(sys.argv[1])
if failures:
    sys.exit("camera texture: failed\n" + "\n".join(failures))
print("camera texture: ok")
