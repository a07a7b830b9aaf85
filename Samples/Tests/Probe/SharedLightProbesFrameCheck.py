"""Checks a presented frame of the two spheres of one material in the light
of a red and a green light probe (Samples/Tests/Probe/SharedLightProbes.txt,
320 x 480): sphere A shows the red probe's light and sphere B the green
one's, each its own, though they share their material and pass.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

# (name, centre pixel, the channel lit, 0 red or 1 green).
SPHERES = (("A", (238, 318), 0), ("B", (82, 162), 1))
LIT, DARK = 180, 12


def main(path):
    _, _, pixel = load_png(path)
    failures = []
    for name, point, channel in SPHERES:
        got = pixel(*point)
        if got[channel] < LIT or got[1 - channel] > DARK or got[2] > DARK:
            failures.append(f"sphere {name} at {point}: {got}, expected only channel {channel} lit")
    return report("shared light probes frame", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
