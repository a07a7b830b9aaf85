"""Checks frames the player presented from the mask screen (MaskScreen.txt)
on its 320 x 480 screen, every pixel of them. In the first frame:
- MaskA shows its blue graphic, and its red child, twice as wide, is cut at
  the mask's edge;
- MaskB hides its graphic, so only the part of its green child inside it
  shows;
- of the yellow child under three nested hidden masks only the
  intersection of the three shows;
- MaskD cuts its cyan child to its own 32 x 32;
- MaskE hides its graphic: only its magenta child shows.
The second frame is the one whose update disabled MaskD and MaskE: MaskD's
child shows whole, and MaskE's graphic shows around its child (a mask that
is off hides nothing), the rest as before. Black everywhere else. Rectangles are in screen
pixels from the lower-left corner (the PNG's last row is y 0).
Usage: MaskCheck.py FRAMES_DIR; exit status 0 when all hold, else the first
differences are printed."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from FrameRegions import check  # noqa: E402

RED, BLUE, GREEN, YELLOW, CYAN = (255, 0, 0), (0, 0, 255), (0, 255, 0), (255, 255, 0), (0, 255, 255)
WHITE, MAGENTA = (255, 255, 255), (255, 0, 255)

# (x0, y0, x1, y1) inclusive, the later over the earlier.
COMMON = [
    ((48, 328, 111, 391), BLUE),    # MaskA's graphic
    ((48, 344, 111, 375), RED),     # ChildA inside MaskA (it spans x 16..143)
    ((208, 344, 271, 375), GREEN),  # ChildB inside the hidden MaskB (it spans x 176..303)
    ((80, 180, 95, 195), YELLOW),   # ChildC where Nest1, Nest2 and Nest3 overlap
]
CHILD_E = ((232, 72, 247, 87), MAGENTA)
MASKED = COMMON + [((224, 164, 255, 195), CYAN), CHILD_E]  # ChildD cut to MaskD; MaskE's graphic hidden
WHOLE = COMMON + [((192, 164, 287, 195), CYAN),            # MaskD disabled: ChildD whole
                  ((224, 64, 255, 95), WHITE), CHILD_E]    # MaskE disabled: its graphic shown


def main(folder):
    masked = check(os.path.join(folder, "frame-0001.png"), MASKED)
    whole = check(os.path.join(folder, "frame-0002.png"), WHOLE)
    ok = masked and whole
    print("ui masks: " + ("ok" if ok else "wrong"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
