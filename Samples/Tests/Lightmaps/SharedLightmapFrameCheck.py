"""Checks a presented frame of the two quads of one material in one
lightmap (Samples/Tests/Lightmaps/SharedLightmap.txt, 320 x 480): quad A
shows the lightmap's red quarter and quad B its blue one, each its own
place in the lightmap, though they share their material and pass.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

QUADS = (("A", (100, 150), (255, 0, 0)), ("B", (220, 150), (0, 0, 255)))
TOLERANCE = 4


def main(path):
    _, _, pixel = load_png(path)
    failures = []
    for name, point, colour in QUADS:
        got = pixel(*point)
        if max(abs(a - b) for a, b in zip(got, colour)) > TOLERANCE:
            failures.append(f"quad {name} at {point}: {got}, expected {colour}")
    return report("shared lightmap frame", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
