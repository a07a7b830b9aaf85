"""Checks a run of the fountain scene (Samples/Tests/Fountain/Fountain.txt,
320 x 480): no particle centre shows below the floor's top face in any
presented frame, particles both rise and rest on the floor, and the floor
and the fountain each get one "OnParticleCollision" in every frame from the
first hit on, never two in one frame. Arguments: the run's log and its
folder of frames. Exit status 0 when all hold; the failing checks are
printed otherwise."""
import math
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png, report  # noqa: E402

# --frames 30 ticks present a frame every other tick (the 30 fps target).
FRAMES = 15
# The camera at height 0 looks along +z: the plane y = 0 is the line between
# rows 239 and 240 at every depth.
FLOOR_ROW = 240
# Pixels per unit at depth 1 (60 degrees over 480 rows).
FOCAL = 240 / math.tan(math.radians(30))
# Half a particle (size 0.08) at the nearest depth a particle reaches (6,
# the fountain's spread is well inside 4 units), in rows, plus one for the
# rasterizer: a particle whose centre is at or above y = 0 reaches no lower.
MARGIN = math.ceil(0.04 * FOCAL / 6) + 1
CLEAR_RED = 26


def particle_rows(width, height, pixel):
    """The rows that hold a particle pixel (red well above the clear colour)."""
    return sorted({y for y in range(height) for x in range(width) if pixel(x, y)[0] > CLEAR_RED + 40})


def check_frames(frame_dir, failures):
    names = sorted(n for n in os.listdir(frame_dir) if n.startswith("frame-") and n.endswith(".png"))
    if len(names) < FRAMES:
        failures.append(f"{len(names)} frames presented, fewer than {FRAMES}")
    rows = []
    for name in names:
        width, height, pixel = load_png(os.path.join(frame_dir, name))
        if (width, height) != (320, 480):
            failures.append(f"{name}: size {width} x {height}")
            continue
        rows.append(particle_rows(width, height, pixel))
        below = [y for y in rows[-1] if y >= FLOOR_ROW + MARGIN]
        if below:
            failures.append(f"{name}: particle pixels down to row {below[-1]}, below the floor (row {FLOOR_ROW})")
    if not rows:
        return
    last = rows[-1]
    if not any(FLOOR_ROW - MARGIN <= y < FLOOR_ROW + MARGIN for y in last):
        failures.append("no particle rests on the floor in the last frame")
    # The fountain starts half a unit up: particles above it show it rising.
    if not any(y < FLOOR_ROW - 0.5 * FOCAL / 10 for y in last):
        failures.append("no particle above the fountain in the last frame")


def check_messages(log_path, failures):
    with open(log_path) as log:
        text = log.read()
    # Both ends of the one body's collisions: the floor hit by the fountain's
    # particles, and the fountain told about the floor.
    for receiver, other in (("Floor", "Fountain"), ("Fountain", "Floor")):
        frames = [int(f) for f in re.findall(rf"OnParticleCollision frame (\d+) {receiver} from {other}\n", text)]
        if not frames:
            failures.append(f"{receiver} got no OnParticleCollision")
            continue
        twice = sorted({f for f in frames if frames.count(f) > 1})
        if twice:
            failures.append(f"{receiver} got more than one OnParticleCollision in frames {twice}")
        missing = sorted(set(range(frames[0], max(frames) + 1)) - set(frames))
        if missing:
            failures.append(f"{receiver} got no OnParticleCollision in frames {missing} after the first hit")
        if len(set(frames)) < FRAMES // 3:
            failures.append(f"{receiver} got collisions in only {len(set(frames))} frames")


def main(log_path, frame_dir):
    failures = []
    check_frames(frame_dir, failures)
    check_messages(log_path, failures)
    return report("fountain", failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
