"""Checks a frame the player presented from the label scene (LabelScene.txt)
on its 320 x 480 screen against the label's log: the label's width is its
preferred width; outside the panel the frame is black; on the panel, every
pixel away from the label's rectangle (its outline's 1-pixel reach and one
more of antialiasing) is the panel's colour; inside it there are white glyph
pixels and darker outline pixels.
Usage: LabelCheck.py OUT_FOLDER (with out.txt and frame-0003.png); exit
status 0 when all hold, else what differs is printed."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402

PANEL = (51, 102, 153)
PANEL_RECT = (40, 180, 279, 299)  # PNG columns and rows, inclusive
MARGIN = 2


def near(pixel, colour):
    return all(abs(a - b) <= 1 for a, b in zip(pixel, colour))


def main(folder):
    log = open(os.path.join(folder, "out.txt")).read()
    rects = re.findall(r"label rect (\S+) (\S+) (\S+) (\S+)", log)
    widths = re.findall(r"label width (\S+) preferred (\S+)", log)
    if not rects or not widths:
        print("label: the log holds no label rectangle")
        return 1
    width, preferred = (float(v) for v in widths[-1])
    problems = []
    if abs(width - preferred) > 0.01 or width < 40:
        problems.append(f"the label is {width} wide, its preferred width {preferred}")
    x0, y0, x1, y1 = (float(v) for v in rects[-1])
    frame_width, height, pixel = load_png(os.path.join(folder, "frame-0003.png"))
    # The label in PNG rows (the top row first).
    label = (x0 - MARGIN, height - y1 - MARGIN, x1 + MARGIN, height - y0 + MARGIN)
    white = dark = 0
    wrong = []
    for y in range(height):
        for x in range(frame_width):
            p = pixel(x, y)
            inside_panel = PANEL_RECT[0] <= x <= PANEL_RECT[2] and PANEL_RECT[1] <= y <= PANEL_RECT[3]
            inside_label = label[0] <= x + 0.5 <= label[2] and label[1] <= y + 0.5 <= label[3]
            if inside_label:
                white += all(c >= 200 for c in p)
                dark += all(c < pc - 10 for c, pc in zip(p, PANEL))
            elif inside_panel:
                if not near(p, PANEL):
                    wrong.append((x, y, p, "the panel"))
            elif p != (0, 0, 0):
                wrong.append((x, y, p, "black"))
    for x, y, got, want in wrong[:10]:
        problems.append(f"pixel ({x}, {y}) is {got}, expected {want}")
    if wrong:
        problems.append(f"{len(wrong)} pixels differ")
    if white < 30:
        problems.append(f"only {white} white glyph pixels in the label")
    if dark < 10:
        problems.append(f"only {dark} outline pixels in the label")
    for problem in problems:
        print(problem)
    print(f"label: {white} glyph and {dark} outline pixels in {x0},{y0}-{x1},{y1}")
    print("label: " + ("ok" if not problems else "wrong"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
