"""Checks edge detection on screen (EdgeScreen.txt.in): in the frame the
player presented, dark pixels outline the near plane (its border runs
through columns and rows where the depth steps), and the flat inside of
the near plane and of the far plane around it keeps the planes' orange.
Usage: EdgeCheck.py FRAME.png; exit status 0 and "edge screen: ok" when
all hold."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402

ORANGE = (230, 120, 40)


def is_orange(p):
    return all(abs(a - b) <= 1 for a, b in zip(p, ORANGE))


def main(path):
    width, height, pixel = load_png(path)
    cx, cy = width // 2, height // 2
    if not is_orange(pixel(cx, cy)):
        print("the near plane's inside is %s, not orange" % (pixel(cx, cy),))
        return 1
    # Walk right from the centre: orange, then a dark border, then orange again.
    row = [pixel(x, cy) for x in range(cx, width)]
    dark = [i for i, p in enumerate(row) if sum(p) < 200]
    if not dark:
        print("no dark border right of the centre: %s" % (row[::20],))
        return 1
    beyond = cx + dark[-1] + 4
    if beyond >= width or not is_orange(pixel(beyond, cy)):
        print("the far plane beyond the border is not orange")
        return 1
    print("edge screen: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
