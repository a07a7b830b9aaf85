"""Checks frame 105 of the texture-sheet scene
(Samples/Tests/Particles/SheetRows.txt, 320 x 480), three and a half
seconds in: the top-row billboard shows its last tile, green, three
quarters of the way to its row's first, red, and not to the row below's
blue; the whole-sheet billboard its last tile, white, half way to the
sheet's first, red, and not to a colour off the sheet's edge. Exit status 0
when both hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

# Each billboard's centre on the screen and its blended colour.
EXPECTED = [
    ("the top row's last tile", (98, 240), (191, 64, 0)),
    ("the whole sheet's last tile", (222, 240), (255, 128, 128)),
]


def main(frame):
    width, height, pixel = load_png(frame)
    if (width, height) != (320, 480):
        return report("sheet rows", [f"size {width} x {height}"])
    failures = []
    for name, (x, y), expected in EXPECTED:
        colour = pixel(x, y)[:3]
        if any(abs(a - b) > 8 for a, b in zip(colour, expected)):
            failures.append(f"{name}: {colour} at ({x}, {y}), want about {expected}")
    return report("sheet rows", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
