"""Checks what the player made of the looped UI scene (LoopedScreen.txt):
the three frames it was asked for were presented, the third shows both
images (every pixel of it: rectangles in screen pixels from the lower-left
corner, inclusive, black everywhere else), and its output names each of the
two loops it detached once.
Usage: LoopedScreenCheck.py FRAMES_DIR; exit status 0 when all hold, else
what differs is printed."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from FrameRegions import check  # noqa: E402

REGIONS = [((30, 140, 129, 339), (255, 0, 0)), ((190, 140, 289, 339), (0, 255, 0))]
LOOP_DETACHED = "CheckConsistency: Transform is its own ancestor; detached from its parent"


def main(folder):
    ok = True
    for frame in range(1, 4):
        if not os.path.exists(os.path.join(folder, "frame-%04d.png" % frame)):
            print(f"frame {frame} was not presented")
            ok = False
    if ok and not check(os.path.join(folder, "frame-0003.png"), REGIONS):
        print("the UI is drawn wrong")
        ok = False
    with open(os.path.join(folder, "out.txt"), errors="replace") as out:
        detached = sum(line.rstrip("\n") == LOOP_DETACHED for line in out)
    if detached != 2:
        print(f"the output names {detached} detached loops, not 2")
        ok = False
    print("ui looped screen: " + ("ok" if ok else "wrong"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
