"""Checks a run of the bundle-scripts scene (BundleScripts.txt): the drift
bundle's red cube, placed at x = -1, has been moved by its script (a class
of the scene's assembly, with the step the bundle stores) to the centre in
the last presented frame, and the place it started from shows the
background.
Usage: BundleScriptsCheck.py FRAMES_FOLDER
Prints each failure, then "bundle scripts: ok" or "bundle scripts: wrong"."""
import glob
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

BACKGROUND = (26, 51, 76)  # the camera's clear colour 0.1 0.2 0.3
RED = (255, 0, 0)
# From the top left of the 320 x 480 frame: the centre, where the cube ends,
# and x = -1 at the cube's depth (139 pixels a unit at 3 units), where it began.
PLACES = [((160, 240), RED), ((21, 240), BACKGROUND)]


def main(folder):
    failures = []
    frames = sorted(glob.glob(os.path.join(folder, "frame-*.png")))
    if not frames:
        failures.append("no frame presented")
    else:
        _, _, pixel = load_png(frames[-1])
        for place, expected in PLACES:
            if pixel(*place) != expected:
                failures.append(f"{os.path.basename(frames[-1])}: {pixel(*place)} at {place}, expected {expected}")
    return report("bundle scripts", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
