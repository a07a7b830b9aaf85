#!/usr/bin/env python3
"""Checks the log of the legacy animation scene run on the player.

The cube's clip loops over [0, 2] with x equal to the clip time, so at a
logged frame x must be (time - start) mod 2 within 1e-4 (frames 15 and 45).
The event at 0.5 s must have printed "hit 2.5" once for each loop that
reached 0.5 s by the last frame, at least twice in all. Exit status 0.
Prints "legacy animation: ok" or what is wrong, and exits 1 then.
"""
import math
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from PlayerLogCheck import run_log_check  # noqa: E402

LENGTH = 2.0
EVENT_TIME = 0.5


def check(lines):
    if "exit status 0" not in lines:
        return "exit status not 0"
    starts = [float(m.group(1)) for m in (re.fullmatch(r"start (\S+)", line) for line in lines) if m]
    lasts = [float(m.group(1)) for m in (re.fullmatch(r"last (\S+)", line) for line in lines) if m]
    if len(starts) != 1 or len(lasts) != 1:
        return "expected one start and one last line"
    start, last = starts[0], lasts[0]
    frames = {}
    for line in lines:
        found = re.fullmatch(r"frame (\d+) time (\S+) x (\S+)", line)
        if found:
            frames[int(found.group(1))] = (float(found.group(2)), float(found.group(3)))
    if sorted(frames) != [15, 45]:
        return "frames logged: %s" % sorted(frames)
    for frame, (time, x) in sorted(frames.items()):
        expected = math.fmod(time - start, LENGTH)
        if abs(x - expected) > 1e-4:
            return "frame %d: x %.6f, the curve gives %.6f" % (frame, x, expected)
    hits = [line for line in lines if line.startswith("hit")]
    if any(hit != "hit 2.5" for hit in hits):
        return "unexpected hit lines: %s" % hits
    loops = int(math.floor((last - start - EVENT_TIME) / LENGTH)) + 1 if last - start >= EVENT_TIME else 0
    if len(hits) != loops or loops < 2:
        return "%d hits for %d loops" % (len(hits), loops)
    return None



if __name__ == "__main__":
    sys.exit(run_log_check("legacy animation", check))
