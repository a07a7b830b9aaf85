#!/usr/bin/env python3
"""Checks the log of a physics scene run on the player.

Drop: exactly one "enter at fixed step N with Ground at S m/s" line with N
within 60 to 80 and S the speed of a 9 m fall, 13.3 +- 0.7 (not the speed
after the impact, which is near 0), stay messages after it, no exit, and
the height at quit 1.00 +- 0.02.
Tap: "no hit" and then "hit target", nothing else hit. Joint: one
"OnJointBreak" with a force above 10, the joint there at start and gone at
frame 20. Pile: "pile at frame N below B" lines, the last at frame 120 or
later, each with B = 0 (no box pressed through the plane). All: exit status 0.
Prints "<scene> scene: ok" or what is wrong, and exits 1 then.
"""
import re
import sys


def check_drop(lines):
    enters = [line for line in lines if line.startswith("enter at fixed step")]
    if len(enters) != 1:
        return "expected one enter line, got %d" % len(enters)
    found = re.fullmatch(r"enter at fixed step (\d+) with (\S+) at (\S+) m/s", enters[0])
    if not found or found.group(2) != "Ground" or not 60 <= int(found.group(1)) <= 80:
        return "unexpected enter line: " + enters[0]
    if abs(float(found.group(3)) - 13.3) > 0.7:
        return "the ball met the ground at %s m/s, not at the 13.3 m/s of its fall" % found.group(3)
    if any(line.startswith("exit at") for line in lines):
        return "the ball left the ground"
    quits = [re.fullmatch(r"quit at frame \d+ height (\S+) stays (\d+)", line) for line in lines]
    quits = [match for match in quits if match]
    if len(quits) != 1:
        return "expected one quit line"
    height, stays = float(quits[0].group(1)), int(quits[0].group(2))
    if abs(height - 1.0) > 0.02:
        return "the ball rests at %.3f" % height
    if stays == 0:
        return "no stay message"
    return None


def check_tap(lines):
    taps = [line for line in lines if line == "no hit" or line.startswith("hit ")]
    if taps != ["no hit", "hit target"]:
        return "taps: %s" % taps
    return None


def check_joint(lines):
    states = [line for line in lines if line.startswith("joint at ")]
    if states != ["joint at start kept", "joint at frame 20 gone"]:
        return "joint states: %s" % states
    breaks = [re.fullmatch(r"OnJointBreak (\S+)", line) for line in lines]
    breaks = [float(match.group(1)) for match in breaks if match]
    if len(breaks) != 1 or not breaks[0] > 10:
        return "breaks: %s" % breaks
    return None


def check_pile(lines):
    counts = [re.fullmatch(r"pile at frame (\d+) below (\d+)", line) for line in lines]
    counts = [(int(match.group(1)), int(match.group(2))) for match in counts if match]
    if not counts or counts[-1][0] < 120:
        return "the pile was not logged until it settled: %s" % counts
    fallen = [count for count in counts if count[1] != 0]
    if fallen:
        return "boxes below the plane (frame, count): %s" % fallen
    return None


def main():
    scene, log = sys.argv[1], sys.argv[2]
    with open(log, encoding="utf-8", errors="replace") as handle:
        lines = [line.strip() for line in handle]
    problem = "exit status not 0" if "exit status 0" not in lines else None
    problem = problem or {"Drop": check_drop, "Tap": check_tap, "Joint": check_joint, "Pile": check_pile}[scene](lines)
    if problem:
        print("%s scene: %s" % (scene, problem))
        return 1
    print("%s scene: ok" % scene)
    return 0


if __name__ == "__main__":
    sys.exit(main())
