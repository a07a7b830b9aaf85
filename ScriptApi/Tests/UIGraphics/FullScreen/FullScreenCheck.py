"""Checks frames the player presented from the full-screen scene
(FullScreen.txt) on its 320 x 480 screen, every pixel of them: for each
case, the frame after the one whose update showed it (the log line "case
NAME from frame F" in the folder's out.txt; presented frame F is the game's
frame F + 1). Rectangles are in screen pixels from the lower-left corner,
inclusive; black everywhere else.
Usage: FullScreenCheck.py FRAMES_DIR; exit status 0 when all hold, else the
first differences are printed."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from FrameRegions import check  # noqa: E402

SCREEN = (0, 0, 319, 479)
CASES = {
    "OverlayScreen": [(SCREEN, (255, 0, 0))],
    "OverlayPast": [(SCREEN, (0, 0, 255))],  # its label's text, under the image, shows nowhere
    "CameraScreen": [(SCREEN, (0, 255, 0))],
    "CameraPast": [((60, 0, 259, 479), (255, 255, 0))],
    "LensCamera": [((80, 120, 239, 359), (0, 255, 255))],
    "WorldPast": [(SCREEN, (255, 0, 255))],
}


def shown_frames(folder):
    """Case name -> its first game frame, from the player's output."""
    with open(os.path.join(folder, "out.txt")) as out:
        return {m.group(1): int(m.group(2)) for m in re.finditer(r"^case (\w+) from frame (\d+)$", out.read(), re.M)}


def main(folder):
    frames = shown_frames(folder)
    ok = True
    for name, regions in CASES.items():
        path = os.path.join(folder, "frame-%04d.png" % frames.get(name, 0))
        if name not in frames or not os.path.exists(path):
            print(f"case {name}: not shown in a presented frame")
            ok = False
        elif not check(path, regions):
            print(f"case {name} is drawn wrong")
            ok = False
    print("ui full screen: " + ("ok" if ok else "wrong"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
