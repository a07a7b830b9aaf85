#!/usr/bin/env python3
"""Checks the log of the crowd scene run on the player.

The two overlapping agents move apart: the distance between them grows
from frame to frame (never shrinks) and ends above 0.9 (two radii of 0.5,
less the crowd's slack); the carving box stays where it was placed; the
far agent was refused with the crowd's text; the player exited with 0.
Prints "crowd scene: ok" or what is wrong, and exits 1 then.
"""
import math
import re
import sys

from PlayerLogCheck import run_log_check

FRAME = re.compile(r"frame (\d+) A (\S+) (\S+) B (\S+) (\S+) Box (\S+) (\S+)")
REFUSED = "Failed to create agent because it is not close enough to the NavMesh"


def check(lines):
    frames = [FRAME.fullmatch(line) for line in lines]
    frames = [[float(v) for v in match.groups()[1:]] for match in frames if match]
    if len(frames) < 10:
        return "expected at least 10 frame lines, got %d" % len(frames)
    gaps = [math.hypot(f[0] - f[2], f[1] - f[3]) for f in frames]
    if any(later < earlier - 1e-4 for earlier, later in zip(gaps, gaps[1:])):
        return "the agents came closer again: %s" % gaps
    if not gaps[-1] > gaps[0] or gaps[-1] < 0.9:
        return "the agents did not separate: %.3f to %.3f" % (gaps[0], gaps[-1])
    if any(abs(f[4] - 6.0) > 1e-4 or abs(f[5] - 7.0) > 1e-4 for f in frames):
        return "the carving box moved"
    if sum(REFUSED in line for line in lines) != 1:
        return "the far agent was not refused once"
    if "exit status 0" not in lines:
        return "the player did not exit with 0"
    return None



if __name__ == "__main__":
    sys.exit(run_log_check("crowd scene", check))
