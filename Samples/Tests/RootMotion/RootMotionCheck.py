"""Checks the player log of the root-motion scene (the animated cube's, its
Animator applying root motion, its object starting at x 0.5, and "Move"
written with `root-motion ""` over a position of its own object, x 0 to 1
in 1 s): the motion curves move the Animator's object from where it is, so
the cube (its child at x -1) starts at -0.5, holds through Idle's 1/3 s,
then moves on in each frame while Move plays, by at most the frame's delta
(the curve's slope is 1), about a unit in all, and holds after Move's
second; y and z stay 0. The
curve of a plain transform would have put the object at the clip's 0 to 1
instead. The Animator's time at a frame is the sum of the logged deltas so
far; the frames that straddle Move's start or end are not judged.

With a fade of F seconds (the transition's duration) Move's weight rises
from 0 to 1 over its first F seconds, and so does its motion: the cube
moves in every frame of the fade, by the weight's share of the frame's
delta, and 1 - F/2 in all.
Usage: RootMotionCheck.py <player output> [<fade seconds>]"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "AnimatedCube"))
from AnimatedCubeCheck import IDLE_LENGTH, TOLERANCE, read_log  # noqa: E402

START_X = -0.5  # the cube's world x: its object's 0.5 and its own -1
MOVE_END = IDLE_LENGTH + 1.0


def check(records, fade=0.0):
    if len(records) < 50:
        return f"only {len(records)} cube lines"
    if abs(records[0]["position"][0] - START_X) > TOLERANCE:
        return f"the cube starts at x {records[0]['position'][0]}, not {START_X}"
    before = records[0]["dt"]  # the first frame counts too
    for previous, record in zip(records, records[1:]):
        now = before + record["dt"]
        x, y, z = record["position"]
        step = x - previous["position"][0]
        if abs(y) > TOLERANCE or abs(z) > TOLERANCE:
            return f"frame {record['frame']} is off the x axis"
        if (now <= IDLE_LENGTH or before >= MOVE_END) and abs(step) > TOLERANCE:
            return f"frame {record['frame']}: moved {step} at Animator time {now:.5f}, outside Move"
        if before >= IDLE_LENGTH and now <= MOVE_END and not 0.0 < step <= record["dt"] + TOLERANCE:
            return f"frame {record['frame']}: moved {step} at Animator time {now:.5f}, not up to {record['dt']}"
        if before >= IDLE_LENGTH and now <= IDLE_LENGTH + fade:
            weight = (now - IDLE_LENGTH) / fade  # at the frame's end
            if step > weight * record["dt"] + 0.01:
                return f"frame {record['frame']}: moved {step} {now - IDLE_LENGTH:.3f} s into the fade, past its share"
        before = now
    moved = records[-1]["position"][0] - START_X
    expected = 1.0 - fade / 2.0
    if before < MOVE_END or abs(moved - expected) > 0.05:
        return f"moved {moved} in all by {before:.3f} s, not about {expected} by {MOVE_END:.3f} s"
    return None


def main():
    failure = check(read_log(sys.argv[1]), float(sys.argv[2]) if len(sys.argv) > 2 else 0.0)
    print("root motion: " + (failure or "ok"))
    return 1 if failure else 0


if __name__ == "__main__":
    sys.exit(main())
