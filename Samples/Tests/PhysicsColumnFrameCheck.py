#!/usr/bin/env python3
"""Checks the frames of the column scene (Physics/Column): ten white unit
boxes stacked on the grey built-in plane before a dark blue sky, seen from
(0, 5, -16) at about 26.7 pixels a metre.

In the first frame the column stands where it was put: one white strip
about 27 pixels wide and 267 high, centred on the screen's middle column.
The frame at 10 s (frame 300 at 30 frames a second) shows it the same way:
along every row of the first frame's strip, its left and right edges within
2 pixels of where they were, its top within 2 pixels, and no white beside
the strip (a box slid off or fallen). Arguments: the frames folder.
Prints "physics column frames: ok" or what is wrong, and exits 1 then.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

LATER_FRAME = 300
EDGE_TOLERANCE = 2  # pixels
WIDTH_RANGE = (22, 32)  # pixels: one metre
HEIGHT_RANGE = (255, 280)  # pixels: ten metres


def is_white(pixel):
    return min(pixel) > 170


def rows_of_white(path):
    """Per screen row, the leftmost and rightmost white pixel and the count of
    white pixels (or None), and the screen's width."""
    width, height, read = load_png(path)
    rows = []
    for y in range(height):
        xs = [x for x in range(width) if is_white(read(x, y))]
        rows.append((xs[0], xs[-1], len(xs)) if xs else None)
    return rows, width


def main():
    folder = sys.argv[1]
    failures = []
    first_path = os.path.join(folder, "frame-0001.png")
    later_path = os.path.join(folder, "frame-%04d.png" % LATER_FRAME)
    for path in (first_path, later_path):
        if not os.path.exists(path):
            failures.append("missing " + path)
    if failures:
        return report("physics column frames", failures)
    first, width = rows_of_white(first_path)
    later, _ = rows_of_white(later_path)
    strip = [y for y, row in enumerate(first) if row]
    if not strip:
        return report("physics column frames", ["no white column in the first frame"])
    top, bottom = strip[0], strip[-1]
    if not HEIGHT_RANGE[0] <= bottom - top + 1 <= HEIGHT_RANGE[1]:
        failures.append("the first frame's column is %d pixels high" % (bottom - top + 1))
    for y in range(top, bottom + 1):
        row = first[y]
        if not row or not WIDTH_RANGE[0] <= row[1] - row[0] + 1 <= WIDTH_RANGE[1]:
            failures.append("the first frame's row %d is not one strip a metre wide: %s" % (y, row))
            break
        if abs((row[0] + row[1]) / 2 - (width - 1) / 2) > 2:
            failures.append("the first frame's column is off the middle at row %d: %s" % (y, row))
            break
    later_strip = [y for y, row in enumerate(later) if row]
    if not later_strip:
        failures.append("no white column in frame %d" % LATER_FRAME)
        return report("physics column frames", failures)
    if abs(later_strip[0] - top) > EDGE_TOLERANCE:
        failures.append("the column's top moved from row %d to row %d" % (top, later_strip[0]))
    moved = []
    for y in range(top, bottom + 1):
        now, then = later[y], first[y]
        if not now or abs(now[0] - then[0]) > EDGE_TOLERANCE or abs(now[1] - then[1]) > EDGE_TOLERANCE:
            moved.append((y, then, now))
    if moved:
        failures.append("%d rows of the column moved by more than %d pixels, the first: %s"
                        % (len(moved), EDGE_TOLERANCE, moved[0]))
    stray = [y for y in later_strip if y < top - EDGE_TOLERANCE or y > bottom + EDGE_TOLERANCE]
    if stray:
        failures.append("white outside the column's rows in frame %d (rows %d to %d)" % (LATER_FRAME, stray[0], stray[-1]))
    return report("physics column frames", failures)


if __name__ == "__main__":
    sys.exit(main())
