"""Compares a presented frame with coloured rectangles over black, every
pixel of it, for the UI screen checks: regions are ((x0, y0, x1, y1),
colour) in screen pixels, inclusive, the later over the earlier; y counts
from the lower-left corner (the PNG's last row is y 0) unless the check is
told its rows count from the top."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402

BLACK = (0, 0, 0)
SCREEN_SIZE = (320, 480)


def expected(regions, x, y):
    colour = BLACK
    for (x0, y0, x1, y1), region in regions:
        if x0 <= x <= x1 and y0 <= y <= y1:
            colour = region
    return colour


def check(path, regions, matches=lambda pixel, colour: pixel == colour, rows_from_top=False):
    """True when the frame at path is the screen's size and each pixel
    matches its region's colour (by default exactly); else prints the first
    differences and their count."""
    width, height, pixel = load_png(path)
    if (width, height) != SCREEN_SIZE:
        print(f"{path}: the frame is {width} x {height}, not {SCREEN_SIZE[0]} x {SCREEN_SIZE[1]}")
        return False
    wrong = []
    for y in range(height):
        for x in range(width):
            got = pixel(x, y if rows_from_top else height - 1 - y)
            want = expected(regions, x, y)
            if not matches(got, want):
                wrong.append((x, y, got, want))
    for x, y, got, want in wrong[:10]:
        print(f"{os.path.basename(path)}: pixel ({x}, {y}) is {got}, expected {want}")
    if wrong:
        print(f"{os.path.basename(path)}: {len(wrong)} pixels differ")
    return not wrong
