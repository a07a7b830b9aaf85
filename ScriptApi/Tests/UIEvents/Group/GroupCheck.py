"""Checks the run of the group scene (GroupScene.txt): neither button under
the forbidding group was clicked or takes input, and in the last frame both
show the disabled tint (white at 0.784 and half alpha over black, 100).
Usage: GroupCheck.py OUT_FOLDER (with out.txt and the frames); exit status 0
when all hold, else what differs is printed and "ui group: wrong"."""
import glob
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

BUTTONS = {"Described": (60, 35), "Moved": (200, 35)}  # a point inside each, from the top left
DISABLED = 100


def main(folder):
    log = open(os.path.join(folder, "out.txt")).read()
    problems = [f"{name} was clicked" for name in BUTTONS if f"clicked {name}" in log]
    if "interactable described False moved False" not in log:
        problems.append("a button under the group takes input")
    frames = sorted(glob.glob(os.path.join(folder, "frame-*.png")))
    if not frames:
        problems.append("no frame presented")
    else:
        _, _, pixel = load_png(frames[-1])
        for name, (x, y) in BUTTONS.items():
            if any(abs(c - DISABLED) > 3 for c in pixel(x, y)):
                problems.append(f"{name} is drawn {pixel(x, y)}, not the disabled tint")
    return report("ui group", problems)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
