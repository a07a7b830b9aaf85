"""Checks the last frame in a folder of the drag scene's frames (320 x 480, rows from the top):
the white square the drag moved is 20 x 20 pixels centred on the finger's
last place, (100, 220) from the top left, so it covers x 90..109 and rows
210..229, and no other pixel is white. Exit status 0 when it is there; the
failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

WHITE = (255, 255, 255)
SQUARE = (90, 210, 109, 229)  # left, top, right, bottom, inclusive


def main(folder):
    last = sorted(name for name in os.listdir(folder) if name.startswith("frame-"))[-1]
    width, height, pixel = load_png(os.path.join(folder, last))
    if (width, height) != (320, 480):
        return report("gui drag frame", [f"size {width} x {height}"])
    white = [(x, y) for y in range(height) for x in range(width) if tuple(pixel(x, y)[:3]) == WHITE]
    if not white:
        return report("gui drag frame", ["no white square in the frame"])
    box = (min(x for x, _ in white), min(y for _, y in white), max(x for x, _ in white), max(y for _, y in white))
    failures = [] if box == SQUARE else [f"the square covers {box}, not {SQUARE}"]
    return report("gui drag frame", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
