#!/usr/bin/env python3
"""Checks the player log of the Animator trigger scene: the cube holds still
through frame 30 (Idle), then from frame 31 its x follows the "Move" clip
(x -1 -> 0.5 over 0.5 s, -> 1 by 1 s, held after) within 1e-4 on every
logged frame after, timed from one entry into Move at frame 30 or 31; y and
z stay 0.
Usage: AnimatorTriggerCheck.py <player output>"""
import os
import re
import sys

# The scene is the animated cube's with a trigger: the same "Move" curve.
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "AnimatedCube"))
from AnimatedCubeCheck import MOVE_KEYS, TOLERANCE, move_x  # noqa: E402

LINE = re.compile(r"cube (\d+) t (\S+) x (\S+) y (\S+) z (\S+)")


def move_time(x):
    """The Move time at which x is reached while x rises (inverse of move_x)."""
    for (t0, v0), (t1, v1) in zip(MOVE_KEYS, MOVE_KEYS[1:]):
        if x <= v1:
            return t0 + (x - v0) * (t1 - t0) / (v1 - v0)
    return MOVE_KEYS[-1][0]


def check(text):
    frames = {}
    for match in LINE.finditer(text):
        frames[int(match.group(1))] = tuple(float(v) for v in match.groups()[1:])
    last = max(frames, default=0)
    if last < 32 or not all(f in frames for f in range(1, last + 1)):
        return "frames 1 to %d are not all logged, or none after 31" % last
    for frame, (_, x, y, z) in frames.items():
        if abs(y) > TOLERANCE or abs(z) > TOLERANCE:
            return "frame %d is off the x axis" % frame
    still = frames[1][1]
    for frame in range(1, 31):
        if abs(frames[frame][1] - still) > TOLERANCE:
            return "frame %d moved before the trigger" % frame
    time31, x31 = frames[31][0], frames[31][1]
    if not -1.0 + TOLERANCE < x31 < 1.0:
        return "frame 31 did not start Move (x %r)" % x31
    entry = time31 - move_time(x31)
    if not frames[29][0] - TOLERANCE <= entry <= time31 + TOLERANCE:
        return "Move entered at %r, not at frame 30 or 31" % entry
    for frame in range(31, last + 1):
        time, x = frames[frame][0], frames[frame][1]
        if abs(x - move_x(time - entry)) > TOLERANCE:
            return "frame %d: x %r, Move gives %r" % (frame, x, move_x(time - entry))
    return None


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") as log:
        failure = check(log.read())
    print("animator trigger: " + (failure or "ok"))
    return 1 if failure else 0


if __name__ == "__main__":
    sys.exit(main())
