#!/usr/bin/env python3
"""Checks the log of the placed agents scene run on the player.

The agent placed 1.5 over the mesh stands on it at height 0 every frame,
where it was put; the agent beside the carving box is out of the cut
(the box's half size 1 plus the agent's radius 0.5 from its centre at
x = 8) from the second frame on; moved by the script after the 10th frame,
it stands at (2, 0, 14) to the end of the run: nothing sends it back. The
two agents placed on one spot end at least two radii apart (less the
crowd's slack), both still on the floor. The agent moved across the carved
wall (z 19.5 to 20.5, widened by its radius) stays on its near side. The
player exited with 0. Prints "placed agents: ok" or what is wrong, and
exits 1 then.
"""
import math
import re
import sys

from PlayerLogCheck import run_log_check

FRAME = re.compile(r"frame (\d+) Raised (\S+) (\S+) (\S+) Pushed (\S+) (\S+) (\S+)"
                   r" Twins (\S+) (\S+) (\S+) (\S+) (\S+) (\S+) Walled (\S+) (\S+) (\S+)")
MOVED_AFTER = 10
CUT_EDGE = 8 + 1 + 0.5
WALL_NEAR_SIDE = 20 + 0.5 + 0.5


def near(a, b):
    return abs(a - b) < 1e-3


def check(lines):
    frames = {}
    for line in lines:
        match = FRAME.fullmatch(line)
        if match:
            frames[int(match.group(1))] = [float(v) for v in match.groups()[1:]]
    if len(frames) < 30:
        return "expected at least 30 frame lines, got %d" % len(frames)
    for n, (rx, ry, rz, px, py, pz, *others) in sorted(frames.items()):
        wx, wz = others[6], others[8]
        if n > 1 and not (near(wx, 20) and wz > WALL_NEAR_SIDE - 0.02):
            return "frame %d: the walled agent is at %.4f %.4f, through the wall" % (n, wx, wz)
        if not (near(rx, 5) and near(ry, 0) and near(rz, 5)):
            return "frame %d: the raised agent is at %.4f %.4f %.4f, not on the mesh at 5 0 5" % (n, rx, ry, rz)
        if 1 < n <= MOVED_AFTER and (px < CUT_EDGE - 0.02 or not near(pz, 20)):
            return "frame %d: the agent beside the box is at %.4f %.4f, inside the cut" % (n, px, pz)
        if n > MOVED_AFTER and not (near(px, 2) and near(py, 0) and near(pz, 14)):
            return "frame %d: the moved agent is at %.4f %.4f %.4f, not where it was put" % (n, px, py, pz)
    ax, ay, az, bx, by, bz = frames[max(frames)][6:12]
    if math.hypot(ax - bx, az - bz) < 0.9 or not (near(ay, 0) and near(by, 0)):
        return "the agents placed on one spot end at %.4f %.4f and %.4f %.4f, not apart" % (ax, az, bx, bz)
    if "exit status 0" not in lines:
        return "the player did not exit with 0"
    return None



if __name__ == "__main__":
    sys.exit(run_log_check("placed agents", check))
