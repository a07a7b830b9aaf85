#!/usr/bin/env python3
"""Checks the frames of the column scenes (Physics/Column, Physics/TallColumn,
Physics2D/Column): white boxes stacked on the grey built-in plane before a
dark blue sky, ten of them each about 26.7 pixels wide on screen unless told
otherwise.

In the first frame the column stands where it was put: one white strip a
box wide and the boxes high, centred on the screen's middle column
(the thin dark lines between 2D boxes, where their skins keep them apart,
belong to it). The frame at 10 s (frame 300 at 30 frames a second) shows
it the same way: along every white row of its strip, the left and right
edges within 2 pixels of the first frame's, its top within 2 pixels (2D
boxes may push the top up by the given number of pixels while their skins
separate to their resting gap), no more dark rows inside the strip than a gap
between each pair of boxes, and no white beside the strip (a box slid off
or fallen). Arguments: the frames folder; for 2D boxes, the rise in
pixels the top may make; --boxes and --box-pixels for a column of another
count or size on screen. Prints "physics column frames: ok" or what is
wrong, and exits 1 then.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

LATER_FRAME = 300
EDGE_TOLERANCE = 2  # pixels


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
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("rise", nargs="?", type=int, default=0)
    parser.add_argument("--boxes", type=int, default=10)
    parser.add_argument("--box-pixels", type=float, default=26.7, help="a box's width on screen")
    args = parser.parse_args()
    folder, rise = args.folder, args.rise
    # One box wide, the boxes high (a box's pixels give or take a fifth, the
    # column's height give or take a twentieth); two rows between each pair.
    width_range = (round(0.82 * args.box_pixels), round(1.2 * args.box_pixels))
    column = args.boxes * args.box_pixels
    height_range = (round(0.955 * column), round(1.05 * column))
    max_gap_rows = 2 * args.boxes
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
    if not height_range[0] <= bottom - top + 1 <= height_range[1]:
        failures.append("the first frame's column is %d pixels high" % (bottom - top + 1))
    for y in strip:
        row = first[y]
        if not width_range[0] <= row[1] - row[0] + 1 <= width_range[1]:
            failures.append("the first frame's row %d is not one strip a box wide: %s" % (y, row))
            break
        if abs((row[0] + row[1]) / 2 - (width - 1) / 2) > 2:
            failures.append("the first frame's column is off the middle at row %d: %s" % (y, row))
            break
    # Edges of rows the first frame has no white in (a gap, or above its top)
    # are compared with those of its middle row.
    middle = first[strip[len(strip) // 2]]
    later_strip = [y for y, row in enumerate(later) if row]
    if not later_strip:
        failures.append("no white column in frame %d" % LATER_FRAME)
        return report("physics column frames", failures)
    later_top = later_strip[0]
    if not top - rise - EDGE_TOLERANCE <= later_top <= top + EDGE_TOLERANCE:
        failures.append("the column's top moved from row %d to row %d" % (top, later_top))
    moved = []
    for y in later_strip:
        now, then = later[y], first[y] or middle
        if abs(now[0] - then[0]) > EDGE_TOLERANCE or abs(now[1] - then[1]) > EDGE_TOLERANCE:
            moved.append((y, then, now))
    if moved:
        failures.append("%d rows of the column moved by more than %d pixels, the first: %s"
                        % (len(moved), EDGE_TOLERANCE, moved[0]))
    gaps = [y for y in range(later_top, bottom + 1) if not later[y]]
    if len(gaps) > max_gap_rows:
        failures.append("%d rows inside the column are not white in frame %d, the first: %d"
                        % (len(gaps), LATER_FRAME, gaps[0]))
    stray = [y for y in later_strip if y < top - rise - EDGE_TOLERANCE or y > bottom + EDGE_TOLERANCE]
    if stray:
        failures.append("white outside the column's rows in frame %d (rows %d to %d)" % (LATER_FRAME, stray[0], stray[-1]))
    return report("physics column frames", failures)


if __name__ == "__main__":
    sys.exit(main())
