#!/usr/bin/env python3
"""Checks a frame of each run the README's commands make (after
run_doc_commands.py ran them), by its pixels on the 320 x 480 screen:

- the quick start (build/MyScene/Frames): the caption's light text at the
  top, the cube drawn in the warm light (red well above green and blue),
  the camera's clear colour in the corner, and the cube turned between the
  first two frames (the script ran);
- the app's first run (build/AppFrames/first-run): its last frame is home,
  each publication's tile in its thumbnail's colour, the camera's
  viewfinder black (no camera);
- the app over recorded frames (build/AppFrames/scan): its last frame shows
  the camera's picture in the viewfinder and the dialog's blue buttons over
  it (the item of the code read is offered for download).

Usage: check_doc_frames.py BUILD
Prints "doc frames: ok" when every check holds, else the failures."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402

CLEAR = (26, 51, 77)                     # the example camera's clear colour (0.1, 0.2, 0.3)
CAPTION = (55, 40, 220, 62)              # the caption's box, from the top left
CUBE_CENTRE = (160, 240)
THUMBNAILS = {(80, 380): (80, 200, 90), (220, 380): (40, 200, 90)}  # the service's tile colours
VIEW_TOP = (10, 80, 310, 125)            # the viewfinder above the dialog
DIALOG_BUTTONS = [(40, 300), (290, 320)]  # inside the dialog's two buttons
BUTTON = (63, 114, 204)


def near(colour, expected, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def count(pixel, box, test):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(pixel(x, y)))


def frames_of(folder, failures):
    names = sorted(n for n in os.listdir(folder) if n.endswith(".png")) if os.path.isdir(folder) else []
    if not names:
        failures.append(f"{folder}: no presented frames")
    return [os.path.join(folder, n) for n in names]


def check_quick_start(build, failures):
    frames = frames_of(os.path.join(build, "MyScene", "Frames"), failures)
    if len(frames) < 2:
        return
    _, _, first = load_png(frames[0])
    _, _, second = load_png(frames[1])
    if count(second, CAPTION, lambda p: min(p) > 150) < 60:
        failures.append("quick start: no caption text at the top of the frame")
    red, green, blue = second(*CUBE_CENTRE)
    if not (red > 100 and red > 1.5 * green and red > 1.5 * blue):
        failures.append(f"quick start: the cube is not in a warm light: {(red, green, blue)}")
    if not near(second(5, 5), CLEAR):
        failures.append(f"quick start: the corner is not the clear colour: {second(5, 5)}")
    turned = sum(1 for y in range(140, 340, 4) for x in range(60, 260, 4) if first(x, y) != second(x, y))
    if turned < 50:
        failures.append("quick start: the cube did not turn between the first two frames")


def last_frame(folder, failures):
    """The pixels of the folder's last frame, or None (a failure) without frames."""
    frames = frames_of(folder, failures)
    return load_png(frames[-1])[2] if frames else None


def check_first_run(build, failures):
    last = last_frame(os.path.join(build, "AppFrames", "first-run"), failures)
    if last is None:
        return
    for place, colour in THUMBNAILS.items():
        if not near(last(*place), colour):
            failures.append(f"app first run: the last frame is not home: {last(*place)} at the tile {place}")
    if count(last, VIEW_TOP, lambda p: sum(p) > 150) > 1000:
        failures.append("app first run: the viewfinder shows a picture without a camera")


def check_scan(build, failures):
    last = last_frame(os.path.join(build, "AppFrames", "scan"), failures)
    if last is None:
        return
    lit = count(last, VIEW_TOP, lambda p: sum(p) > 150)
    if lit < 0.3 * (VIEW_TOP[2] - VIEW_TOP[0]) * (VIEW_TOP[3] - VIEW_TOP[1]):
        failures.append(f"app over recorded frames: the viewfinder shows no camera picture ({lit} lit pixels)")
    for place in DIALOG_BUTTONS:
        if not near(last(*place), BUTTON):
            failures.append(f"app over recorded frames: no dialog button at {place}: {last(*place)}")


def main(build):
    failures = []
    for check in (check_quick_start, check_first_run, check_scan):
        check(build, failures)
    for failure in failures:
        print(failure)
    print("doc frames: " + ("ok" if not failures else "wrong"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
