"""Checks the drag on the scroll scene (ScrollScene.txt, drag.txt) from the
run's log (out.txt) and its presented frames:
- while the finger moves the rows follow it, 30 px a frame, and at the lift
  they have moved by the finger's 300 px less the first step of 30, the
  one in which the drag crossed the 5 px threshold and began;
- after the lift they keep moving, pass the end (600: 900 of rows in a view
  of 300) and spring back to it, where the position is 0;
- no frame (of every third, and the last) shows a row outside the view (pixels just above and below it
  are the black clear colour), the view's top shows row 0 first and row 20
  last (a row's red is 40 + 7 x its index);
- the scrollbar's white handle is at the top of its track first and at the
  bottom last.
Usage: ScrollCheck.py RUN_FOLDER (holding out.txt and the frames); exit
status 0 when all hold, else the failing checks are printed."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

STEP, TRAVEL, END = 30.0, 300.0, 600.0
BLACK, HANDLE, TRACK = (0, 0, 0), (255, 255, 255), (51, 51, 51)
# Pixels (x, y from the top): just above and below the view, its top row, and the scrollbar track's two ends.
ABOVE, BELOW, VIEW_TOP = (150, 85), (150, 395), (150, 95)
TRACK_TOP, TRACK_BOTTOM = (250, 100), (250, 380)


def near(colour, expected, tolerance=2):
    return all(abs(c - e) <= tolerance for c, e in zip(colour, expected))


def row_of(colour):
    return round((colour[0] - 40) / 7)


def check_log(text, failures):
    contents = {int(f): float(c) for f, c in re.findall(r"^frame (\d+) position \S+ content (\S+)$", text, re.MULTILINE)}
    positions = [float(p) for p in re.findall(r"^frame \d+ position (\S+) content", text, re.MULTILINE)]
    moved = [int(f) for f in re.findall(r"^touch Moved in frame (\d+)$", text, re.MULTILINE)]
    ended = re.search(r"^touch Ended in frame (\d+)$", text, re.MULTILINE)
    if len(moved) != 10 or not ended or not contents:
        failures.append(f"drag: {len(moved)} frames of a moving finger, the lift {'found' if ended else 'missing'}")
        return
    lift = int(ended.group(1))
    # From the first move to the lift: one frame begins the drag, nine follow the finger.
    steps = [contents[f] - contents[f - 1] for f in range(moved[0], lift + 1)]
    following = [step for step in steps if abs(step) > 1e-3]
    if len(following) != 9 or any(abs(step - STEP) > 0.5 for step in following):
        failures.append(f"drag: the rows moved {steps} in the frames of the drag, expected nine steps of {STEP}")
    at_lift = contents[lift]
    if abs(at_lift - (TRAVEL - STEP)) > 0.5:
        failures.append(f"drag: at the lift the rows moved {at_lift}, expected {TRAVEL - STEP}")
    after = [contents[f] for f in sorted(contents) if f > lift]
    if len(after) < 6 or any(b <= a for a, b in zip([at_lift] + after[:5], after[:6])):
        failures.append(f"drag: the rows did not keep moving after the lift: {after[:6]}")
    if max(after, default=0) <= END + 1:
        failures.append(f"drag: the rows never passed the end {END}: at most {max(after, default=0)}")
    if abs(after[-1] - END) > 0.01 or abs(positions[-1]) > 1e-4:
        failures.append(f"drag: the rows came to rest at {after[-1]} (position {positions[-1]}), expected {END} (0)")


def check_frames(folder, failures):
    names = sorted(name for name in os.listdir(folder) if re.fullmatch(r"frame-\d{4}\.png", name))
    if not names:
        failures.append("drag: no frames presented")
        return
    # Every third frame and the last: reading a frame takes a while.
    names = names[::3] + ([names[-1]] if (len(names) - 1) % 3 else [])
    pixels = [load_png(os.path.join(folder, name))[2] for name in names]
    shown = [name for name, pixel in zip(names, pixels) if not near(pixel(*ABOVE), BLACK) or not near(pixel(*BELOW), BLACK)]
    if shown:
        failures.append(f"drag: rows outside the view are drawn in {shown[:5]}")
    first, last = pixels[0], pixels[-1]
    if row_of(first(*VIEW_TOP)) != 0 or row_of(last(*VIEW_TOP)) != 20:
        failures.append(f"drag: the view's top shows {first(*VIEW_TOP)} first and {last(*VIEW_TOP)} last, expected rows 0 and 20")
    if not (near(first(*TRACK_TOP), HANDLE) and near(first(*TRACK_BOTTOM), TRACK)):
        failures.append(f"drag: the handle is not at the track's top first: {first(*TRACK_TOP)} {first(*TRACK_BOTTOM)}")
    if not (near(last(*TRACK_BOTTOM), HANDLE) and near(last(*TRACK_TOP), TRACK)):
        failures.append(f"drag: the handle is not at the track's bottom last: {last(*TRACK_TOP)} {last(*TRACK_BOTTOM)}")


def main(folder):
    failures = []
    check_log(open(os.path.join(folder, "out.txt")).read(), failures)
    check_frames(folder, failures)
    return report("ui drag", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
