"""Checks the frames of the touch-phase scene (Touches/): the screen's
colour, frame by frame, says the first touch's phase (grey: no touch). The
colours must follow none, began, moved, stationary, cancelled, none, began,
ended, none, with the began, moved, cancelled and ended phases each shown in
exactly one frame. Exit status 0 when they do; the colours seen are printed
otherwise."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

PHASES = {(128, 128, 128): "none", (255, 0, 0): "began", (0, 255, 0): "moved", (0, 0, 255): "stationary",
          (255, 255, 0): "ended", (255, 0, 255): "cancelled"}
WANT = ["none", "began", "moved", "stationary", "cancelled", "none", "began", "ended", "none"]
ONE_FRAME = {"began", "moved", "cancelled", "ended"}


def runs(names):
    """The names with repeats collapsed, each with how many frames it lasted."""
    collapsed = []
    for name in names:
        if collapsed and collapsed[-1][0] == name:
            collapsed[-1][1] += 1
        else:
            collapsed.append([name, 1])
    return collapsed


def main(folder):
    names = []
    for frame in sorted(f for f in os.listdir(folder) if f.startswith("frame-")):
        _, _, pixel = load_png(os.path.join(folder, frame))
        names.append(PHASES.get(tuple(pixel(160, 240)[:3]), "other"))
    seen = runs(names)
    failures = []
    if [name for name, _ in seen] != WANT:
        failures.append("phases " + " ".join(f"{name}x{count}" for name, count in seen))
    failures += [f"{name} shown in {count} frames" for name, count in seen if name in ONE_FRAME and count != 1]
    return report("touch phase frames", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
