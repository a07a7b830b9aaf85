#!/usr/bin/env python3
"""Checks the log of the 2D physics scene run on the player.

Each pair's "OnCollisionEnter2D <receiver> <other>" comes once; the roller
leaves the ramp ("OnCollisionExit2D Roller Ramp") after entering it and
before it enters the ground, and nothing else leaves; the poses at fixed
steps 380 and 400 are the same and the bodies rest on the ground; the
hashes of the poses and of the sorted message list are the golden ones.
Prints "2D physics scene: ok" or what is wrong, and exits 1 then.
"""
import re
import sys

from PlayerLogCheck import run_log_check

GOLDEN_HASHES = "f06c6d5d a59303e5"
# Heights (y) of the resting bodies: half their size plus the skins.
RESTING_HEIGHTS = {"Box1": 0.51, "Box2": 1.52, "Circle": 0.50, "Roller": 0.30}


def poses(lines, step):
    prefix = "poses at step %d: " % step
    found = [line[len(prefix):] for line in lines if line.startswith(prefix)]
    return found[0] if len(found) == 1 else None


def check(lines):
    if "exit status 0" not in lines:
        return "exit status not 0"
    events = [re.fullmatch(r"(OnCollision(?:Enter|Exit)2D) (\S+) (\S+) at step (\d+)", line) for line in lines]
    events = [(m.group(1), m.group(2), m.group(3), int(m.group(4))) for m in events if m]
    enters = [(r, o) for kind, r, o, _ in events if kind == "OnCollisionEnter2D"]
    if len(enters) != len(set(enters)):
        return "a pair entered twice: %s" % enters
    expected = {("Box1", "Ground"), ("Box1", "Box2"), ("Box2", "Box1"), ("Circle", "Ground"), ("Roller", "Ramp"),
                ("Roller", "Ground")}
    if set(enters) != expected:
        return "enters: %s" % sorted(enters)
    steps = {(kind, r, o): step for kind, r, o, step in events}
    exits = [(r, o) for kind, r, o, _ in events if kind == "OnCollisionExit2D"]
    if exits != [("Roller", "Ramp")]:
        return "exits: %s" % exits
    if not (steps[("OnCollisionEnter2D", "Roller", "Ramp")] < steps[("OnCollisionExit2D", "Roller", "Ramp")]
            <= steps[("OnCollisionEnter2D", "Roller", "Ground")]):
        return "the roller's messages are out of order"
    late, last = poses(lines, 380), poses(lines, 400)
    if late is None or last is None:
        return "no poses at steps 380 and 400 (too few fixed steps?)"
    if late != last:
        return "still moving: %s / %s" % (late, last)
    for pose in last.strip(";").split(";"):
        name, _, y, _ = pose.split()
        if abs(float(y) - RESTING_HEIGHTS[name]) > 0.02:
            return "%s rests at %s" % (name, y)
    hashes = [re.fullmatch(r"physics2d hashes (\S+ \S+) messages \d+", line) for line in lines]
    hashes = [m.group(1) for m in hashes if m]
    if hashes != [GOLDEN_HASHES]:
        return "hashes %s, golden %s" % (hashes, GOLDEN_HASHES)
    return None



if __name__ == "__main__":
    sys.exit(run_log_check("2D physics scene", check))
