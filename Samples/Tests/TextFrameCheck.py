"""Checks the text scene's presented frames (Samples/Tests/TextScene) against
the glyph places its probe logged (the player's output, first argument; the
frames folder, second argument).

The probe lays every text out with the built-in font from its top-left
corner in font pixels; this check places those glyph boxes on the screen as
the two components do:
- the 3D text at the origin, anchor middle centre, 0.1 units a font pixel,
  seen by an orthographic camera of 20 screen pixels a unit centred on the
  origin: x = 160 + 2 (gx - w / 2), row = 240 - h + 2 gy;
- the screen text, pixel correct, anchor middle centre, at whole pixel
  t = (160, 408) (y up): x = 160 + gx + floor(-w / 2 + 0.5), row = 480 - 408
  - floor(h / 2 + 0.5) + gy.
The run draws its first presented frame after two Updates and the probe
gives the 3D text its new text in the third, so frame 1 shows "Hello" and
frame 3 the new two lines. In each frame every glyph box holds pixels of its
text's colour, and every pixel away from all boxes (by a margin for
filtering and the 3D text's unrounded line height) keeps the clear colour,
the rows between the lines included.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402

BACKGROUND = (26, 51, 76)  # the camera's clear colour 0.1 0.2 0.3
SIZE = (320, 480)
MARGIN = 3  # screen pixels around a box that may hold its glyph's edges
SAMPLE_FRAMES = {1: "mesh", 3: "changed"}


def is_yellow(p):
    return p[0] > 180 and p[1] > 180 and p[2] < 90


def is_cyan(p):
    return p[0] < 90 and p[1] > 180 and p[2] > 180


def read_layouts(output):
    layouts = {}
    changed = False
    for line in open(output, errors="replace"):
        words = line.split()
        if len(words) == 4 and words[0] == "layout":
            layouts[words[1]] = {"size": (float(words[2]), float(words[3])), "glyphs": []}
        elif len(words) == 6 and words[0] == "glyph":
            layouts[words[1]]["glyphs"].append(tuple(float(w) for w in words[2:]))
        elif len(words) == 2 and words[0] == "changed":
            changed = True
    return layouts, changed


def mesh_boxes(layout):
    w, h = layout["size"]
    return [(160 + 2 * (x0 - w / 2), 240 - h + 2 * y0, 160 + 2 * (x1 - w / 2), 240 - h + 2 * y1)
            for x0, y0, x1, y1 in layout["glyphs"]]


def screen_boxes(layout):
    w, h = layout["size"]
    left, top = 160 + math.floor(-w / 2 + 0.5), 480 - 408 - math.floor(h / 2 + 0.5)
    return [(left + x0, top + y0, left + x1, top + y1) for x0, y0, x1, y1 in layout["glyphs"]]


def check_frame(folder, number, boxes, failures):
    width, height, pixel = load_png(os.path.join(folder, "frame-%04d.png" % number))
    if (width, height) != SIZE:
        failures.append(f"frame {number}: size {width} x {height}")
        return
    for colour, test, glyphs in boxes:
        for x0, y0, x1, y1 in glyphs:
            inside = [pixel(x, y) for y in range(int(y0), int(math.ceil(y1))) for x in range(int(x0), int(math.ceil(x1)))
                      if 0 <= x < width and 0 <= y < height]
            if not any(test(p) for p in inside):
                failures.append(f"frame {number}: no {colour} pixel in the glyph box {(x0, y0, x1, y1)}")
    near = [box for _, _, glyphs in boxes for box in glyphs]
    stray = 0
    for y in range(height):
        for x in range(width):
            if any(x0 - MARGIN <= x <= x1 + MARGIN and y0 - MARGIN <= y <= y1 + MARGIN for x0, y0, x1, y1 in near):
                continue
            if any(abs(a - b) > 1 for a, b in zip(pixel(x, y), BACKGROUND)):
                if stray < 5:
                    failures.append(f"frame {number}: {pixel(x, y)} at {(x, y)}, away from every glyph")
                stray += 1
    if stray >= 5:
        failures.append(f"frame {number}: {stray} pixels away from every glyph are not the clear colour")


def main(output, folder):
    layouts, changed = read_layouts(output)
    failures = []
    for label in ("mesh", "changed", "screen"):
        if not layouts.get(label, {}).get("glyphs"):
            failures.append(f"the probe logged no glyphs for {label}")
    if not changed:
        failures.append("the probe did not change the 3D text")
    if not failures:
        lines = sorted({y0 for _, y0, _, _ in layouts["changed"]["glyphs"]})
        if lines[-1] - lines[0] < 10:
            failures.append("the new text is not two lines")
        for number, mesh in SAMPLE_FRAMES.items():
            boxes = [("yellow", is_yellow, mesh_boxes(layouts[mesh])), ("cyan", is_cyan, screen_boxes(layouts["screen"]))]
            check_frame(folder, number, boxes, failures)
    for failure in failures:
        print(failure)
    print("text frames: " + ("ok" if not failures else "wrong"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
