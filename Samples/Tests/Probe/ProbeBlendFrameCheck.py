"""Checks a presented frame of the three mirror spheres between a red and a
blue probe (Samples/Tests/Probe/ProbeBlend.txt, 320 x 480): each sphere's
centre shows the two probes' cubes by its share in each box, 0.7 red at the
top, half and half in the middle, 0.3 red at the bottom; a sphere that took
only the probe it overlaps most would be all red or all blue.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import colour_failures, report  # noqa: E402

# (centre pixel, expected colour): 255 x the red share, 255 x the blue share.
SPHERES = (((139, 115), (179, 0, 76)), ((160, 240), (128, 0, 128)), ((181, 365), (76, 0, 179)))
TOLERANCE = 6


def main(path):
    expected = [("sphere at ", point, colour) for point, colour in SPHERES]
    return report("probe blend frame", colour_failures(path, expected, TOLERANCE))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
