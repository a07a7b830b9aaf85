"""Checks the second frame the player presented from the physical-size scene
(PhysicalSizeScene.txt): the red square at the top left corner is 80 pixels
a side (60 points at the fallback 96 dots per inch), black beyond it.
Usage: PhysicalSizeCheck.py OUT_FOLDER; exit status 0 when it holds, else
what differs is printed and "ui physical size: wrong"."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

SIDE = 80  # pixels


def red(pixel):
    return pixel[0] > 200 and pixel[1] < 50 and pixel[2] < 50


def main(folder):
    width, height, pixel = load_png(os.path.join(folder, "frame-0002.png"))
    across = sum(1 for x in range(width) if red(pixel(x, SIDE // 2)))
    down = sum(1 for y in range(height) if red(pixel(SIDE // 2, y)))
    problems = []
    if (across, down) != (SIDE, SIDE):
        problems.append(f"the square is {across} x {down} pixels, not {SIDE} x {SIDE}")
    if not red(pixel(0, 0)) or not red(pixel(SIDE - 1, SIDE - 1)) or red(pixel(SIDE, SIDE)):
        problems.append("the square does not fill the top left corner to its side")
    return report("ui physical size", problems)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
