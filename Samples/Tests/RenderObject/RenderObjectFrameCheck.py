"""Checks a frame of the render-object scene (Samples/Tests/RenderObject;
the presented PNG, first argument): the middle half of the screen holds the
red square its script drew from OnRenderObject, the border around it keeps
the camera's clear colour.
Exit status 0 when both hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402


def is_red(p):
    return p[0] > 200 and p[1] < 40 and p[2] < 40


def main(path):
    width, height, pixel = load_png(path)
    failures = []
    inside = [(width // 2, height // 2), (width * 3 // 10, height * 3 // 10), (width * 7 // 10, height * 7 // 10)]
    outside = [(4, 4), (width - 5, height - 5), (width // 2, height // 10), (width // 10, height // 2)]
    for x, y in inside:
        if not is_red(pixel(x, y)):
            failures.append("(%d, %d) is %s, not the square's red" % (x, y, pixel(x, y)))
    for x, y in outside:
        if is_red(pixel(x, y)):
            failures.append("(%d, %d) outside the square is red" % (x, y))
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print("render object frame: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
