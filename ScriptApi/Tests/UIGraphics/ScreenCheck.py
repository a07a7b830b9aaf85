"""Checks a frame the player presented from the UI screen (Screen.txt) on
its 320 x 480 screen, every pixel of it: the sliced image's 8-pixel border
red and its centre blue, the raw image's left half green and right half
cyan (the middle half of its four stripes), the white image in the canvas
group at alpha 0.5 about 128 grey over the black clear colour, and black
everywhere else. Rectangles are in PNG rows (the top row first).
Usage: ScreenCheck.py FRAME.png; exit status 0 when all hold, else the
first differences are printed."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from FrameRegions import check  # noqa: E402

RED, BLUE, GREEN, CYAN = (255, 0, 0), (0, 0, 255), (0, 255, 0), (0, 255, 255)
GREY = "grey"  # 128, within 1, on every channel

# (x0, y0, x1, y1) inclusive, the later over the earlier.
REGIONS = [
    ((32, 88, 127, 151), RED),     # the sliced image; its border
    ((40, 96, 119, 143), BLUE),    # inside the 8-pixel border
    ((192, 88, 239, 151), GREEN),  # the raw image's left half: stripe 2 of 4
    ((240, 88, 287, 151), CYAN),   # its right half: stripe 3
    ((96, 308, 223, 371), GREY),   # the grouped white image at alpha 0.5
]


def matches(pixel, colour):
    if colour == GREY:
        return all(abs(channel - 128) <= 1 for channel in pixel)
    return pixel == colour


def main(path):
    ok = check(path, REGIONS, matches, rows_from_top=True)
    print("ui screen: " + ("ok" if ok else "wrong"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
