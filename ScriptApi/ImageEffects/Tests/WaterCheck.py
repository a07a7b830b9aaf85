"""Checks planar water on screen (WaterScreen.txt.in) in two presented
frames, with the water's component enabled and disabled: with it, the red
cube stands above the water and, below it, the water shows the cube's
reflection mixed with the blue cube seen through the surface (purple),
while the blue cube itself never shows unmixed; without it, no purple.
Usage: WaterCheck.py WITH.png WITHOUT.png; exit status 0 and
"water screen: ok" when all hold."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402


def pixels(path):
    width, height, pixel = load_png(path)
    return width, height, [[pixel(x, y) for x in range(width)] for y in range(height)]


def is_red(p):
    return p[0] > 200 and p[1] < 40 and p[2] < 40


def is_blue(p):
    return p[2] > 200 and p[0] < 40 and p[1] < 40


def is_purple(p):
    return p[0] > 80 and p[2] > 80 and p[1] < 40


def rows_where(image, test):
    return [y for y, row in enumerate(image) if any(test(p) for p in row)]


def main(with_water, without_water):
    _, _, image = pixels(with_water)
    red, purple = rows_where(image, is_red), rows_where(image, is_purple)
    if not red:
        print("no red cube in the frame with the water")
        return 1
    if not purple:
        print("no reflection mixed with the refraction below the cube")
        return 1
    # Rows count from the top: the mixed reflection lies below the cube.
    if min(purple) <= min(red):
        print("the mixed reflection (rows %d-%d) is not below the cube (rows %d-%d)" %
              (min(purple), max(purple), min(red), max(red)))
        return 1
    if rows_where(image, is_blue):
        print("the blue cube shows unmixed through the water")
        return 1
    _, _, plain = pixels(without_water)
    if rows_where(plain, is_purple):
        print("the frame without the water's component shows a mixed reflection")
        return 1
    print("water screen: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
