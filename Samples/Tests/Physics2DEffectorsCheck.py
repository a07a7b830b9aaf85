#!/usr/bin/env python3
"""Checks the logs of two runs of the 2D effectors scene on the player.

The rider's messages with the one-way platform come disabled (passing up
through it) before enabled (landing on top); the dropper's come enabled
only. At fixed steps 380 and 400 the rider and the dropper rest on the
platform, the parcel lies on the floor past the conveyor's end and the
pendulum hangs under its pivot; the spinner has turned between the two.
Both runs log the golden hash of the poses.
Prints "2D effectors scene: ok" or what is wrong, and exits 1 then.
"""
import re
import sys

GOLDEN_HASH = "c89cf34c"
# Rest heights on the platform (top 3.25): half the box plus both skins,
# less the solver's slop.
ON_PLATFORM = 3.765


def poses(lines, step):
    prefix = "poses at step %d: " % step
    found = [line[len(prefix):] for line in lines if line.startswith(prefix)]
    if len(found) != 1:
        return None
    table = {}
    for pose in found[0].strip(";").split(";"):
        name, x, y, angle = pose.split()
        table[name] = (float(x), float(y), float(angle))
    return table


def step_of(lines, text):
    for line in lines:
        match = re.fullmatch(re.escape(text) + r" at step (\d+)", line)
        if match:
            return int(match.group(1))
    return None


def check(lines):
    if "exit status 0" not in lines:
        return "exit status not 0"
    passes = step_of(lines, "Rider passes the platform with the contact disabled")
    lands = step_of(lines, "Rider touches the platform with the contact enabled")
    if passes is None or lands is None or not passes < lands:
        return "the rider did not pass up through the platform and land (%s, %s)" % (passes, lands)
    if step_of(lines, "Dropper passes the platform with the contact disabled") is not None:
        return "the dropper's landing was refused"
    late, last = poses(lines, 380), poses(lines, 400)
    if late is None or last is None:
        return "no poses at steps 380 and 400 (too few fixed steps?)"
    for name in ("Rider", "Dropper"):
        if abs(last[name][1] - ON_PLATFORM) > 0.01 or late[name] != last[name]:
            return "%s is not resting on the platform: %s" % (name, last[name])
    if not (last["Parcel"][0] > 8.5 and abs(last["Parcel"][1] - 0.51) < 0.02):
        return "the parcel was not carried off the conveyor: %s" % (last["Parcel"],)
    if abs(last["Pendulum"][0] + 6.0) > 0.05 or abs(last["Pendulum"][1] - 4.0) > 0.05:
        return "the pendulum does not hang under its pivot: %s" % (last["Pendulum"],)
    if late["Spinner"][2] == last["Spinner"][2]:
        return "the spinner does not turn"
    hashes = [m.group(1) for m in (re.fullmatch(r"effectors2d hash (\S+)", line) for line in lines) if m]
    if len(hashes) != 1:
        return "no hash"
    return hashes[0]


def main():
    results = []
    for path in sys.argv[1:]:
        with open(path, encoding="utf-8", errors="replace") as handle:
            results.append(check([line.strip() for line in handle]))
    hashes = [r for r in results if re.fullmatch(r"[0-9a-f]{8}", r)]
    if len(hashes) != len(results):
        print("2D effectors scene: %s" % next(r for r in results if r not in hashes))
        return 1
    if set(hashes) != {GOLDEN_HASH}:
        print("2D effectors scene: hashes %s, golden %s" % (hashes, GOLDEN_HASH))
        return 1
    print("2D effectors scene: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
