"""Checks a presented frame of the two quads of one material in one
lightmap (Samples/Tests/Lightmaps/SharedLightmap.txt, 320 x 480): quad A
shows the lightmap's red quarter and quad B its blue one, each its own
place in the lightmap, though they share their material and pass.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import colour_failures, report  # noqa: E402

QUADS = (("A", (100, 150), (255, 0, 0)), ("B", (220, 150), (0, 0, 255)))
TOLERANCE = 4


def main(path):
    expected = [("quad " + name + " at ", point, colour) for name, point, colour in QUADS]
    return report("shared lightmap frame", colour_failures(path, expected, TOLERANCE))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
