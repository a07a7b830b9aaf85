"""Checks a presented frame of the mirror floor under a box-projected probe
(Samples/Tests/Probe/BoxProjectedFloor.txt, 320 x 480): down the middle
column the floor mirrors the cyan wall to about row 306 and the blue
ceiling below it, as the room's geometry puts them; a floor that mirrored
the cube as far surroundings would turn blue from row 200.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import colour_failures, report  # noqa: E402

CYAN, BLUE = (0, 255, 255), (0, 0, 255)
# (point, colour): the cyan wall itself above row 200, its reflection in the
# floor below, across the floor's width, then the ceiling's reflection.
EXPECTED = (((160, 150), CYAN), ((160, 240), CYAN), ((160, 290), CYAN), ((40, 260), CYAN),
            ((280, 260), CYAN), ((160, 330), BLUE), ((160, 420), BLUE))
TOLERANCE = 12


def main(path):
    expected = [("", point, colour) for point, colour in EXPECTED]
    return report("box projection frame", colour_failures(path, expected, TOLERANCE))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
