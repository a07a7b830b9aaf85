"""Checks the animated cube's run on the player (Samples/Tests/AnimatedCube):
its output (first argument) and its presented frames (in the folder given
second).

PositionProbe logs "cube <frame> dt <delta> t <time> x <x> y <y> z <z>"
each frame.
The Animator's time at a frame is the sum of the deltas so far. Idle's clip
lasts 1/3 s and the transition to Move at its exit time 1 takes no time, so
Move's time is the Animator's time less 1/3 from the frame that passes it;
before that frame every logged position is the first one. After it x follows
Move's curve (-1 at 0 s, 0.5 at 0.5 s, 1 at 1 s, straight between, held
after) within 1e-4 while y and z stay 0.

Each presented frame shows the frame's cube in white on the camera's dark
clear colour; the frames are the last ticks' but the one it runs while it
quits, which the player does not write (it presents from the first drawn
tick on), in order.
The centroid of the white pixels must lie within 1 pixel of the cube's
centre projected by the camera: orthographic,
half-height 2, at (0, 0, -10) looking along +z (the turn about y keeps the
silhouette symmetric about the centre).
Exit status 0 when all hold; the failing checks are printed otherwise."""
import glob
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import png_rows  # noqa: E402

IDLE_LENGTH = 1.0 / 3.0
MOVE_KEYS = [(0.0, -1.0), (0.5, 0.5), (1.0, 1.0)]
ORTHOGRAPHIC_SIZE = 2.0
TOLERANCE = 1e-4


def move_x(time):
    if time <= MOVE_KEYS[0][0]:
        return MOVE_KEYS[0][1]
    for (t0, v0), (t1, v1) in zip(MOVE_KEYS, MOVE_KEYS[1:]):
        if time <= t1:
            return v0 + (v1 - v0) * (time - t0) / (t1 - t0)
    return MOVE_KEYS[-1][1]


def read_log(path):
    records = []
    for line in open(path, errors="replace"):
        words = line.split()
        if len(words) == 12 and words[0] == "cube" and words[2] == "dt":
            records.append({"frame": int(words[1]), "dt": float(words[3]),
                            "position": (float(words[7]), float(words[9]), float(words[11]))})
    return records


def check_positions(records, failures):
    if not records:
        failures.append("no cube line in the output")
        return
    first, animator_time, moved = records[0]["position"], 0.0, False
    for record in records:
        animator_time += record["dt"]
        x, y, z = record["position"]
        move_time = animator_time - IDLE_LENGTH
        if move_time < 0.0:
            if record["position"] != first:
                failures.append(f"frame {record['frame']}: {record['position']} before the transition, "
                                f"not the first position {first}")
            continue
        moved = True
        expected = move_x(move_time)
        if abs(x - expected) > TOLERANCE or abs(y) > TOLERANCE or abs(z) > TOLERANCE:
            failures.append(f"frame {record['frame']}: ({x}, {y}, {z}) at Move time {move_time:.5f}, "
                            f"not ({expected:.5f}, 0, 0)")
    if not moved:
        failures.append(f"the run ended before Idle's {IDLE_LENGTH:.4f} s")


def white_centroid_of_rows(width, rows, bpp, top=0, bottom=None):
    """The centroid, in pixels from the top left corner, of the pixels of
    rows top..bottom (all rows when bottom is None) whose red, green and
    blue are all 128 or more (None when there is none)."""
    bottom = len(rows) if bottom is None else min(bottom, len(rows))
    count, sum_x, sum_y = 0, 0.0, 0.0
    for y in range(max(top, 0), bottom):
        row = rows[y]
        if max(row) < 128:
            continue
        for x in range(width):
            if min(row[x * bpp:x * bpp + 3]) >= 128:
                count, sum_x, sum_y = count + 1, sum_x + x + 0.5, sum_y + y + 0.5
    return (sum_x / count, sum_y / count) if count else None


def white_centroid(path):
    """The frame's size and the centroid of its white pixels."""
    width, height, bpp, rows = png_rows(path)
    return width, height, white_centroid_of_rows(width, rows, bpp)


def projected(width, height, position):
    """Where the camera draws a world position (x, y[, z]), in pixels from the top left corner."""
    x, y = position[0], position[1]
    half_width = ORTHOGRAPHIC_SIZE * width / height
    return (width / 2.0 * (1.0 + x / half_width), height / 2.0 * (1.0 - y / ORTHOGRAPHIC_SIZE))


def check_centroid(failures, what, centroid, expected, frame):
    """Adds a failure unless the white pixels' centroid lies within 1 pixel
    of where the camera draws the cube's centre."""
    if centroid is None:
        failures.append(f"{what}: no pixel")
    elif max(abs(centroid[0] - expected[0]), abs(centroid[1] - expected[1])) > 1.0:
        failures.append(f"{what} centroid ({centroid[0]:.2f}, {centroid[1]:.2f}), not within 1 pixel of "
                        f"({expected[0]:.2f}, {expected[1]:.2f}) for frame {frame}")


def check_frames(records, folder, failures):
    frames = sorted(glob.glob(os.path.join(folder, "frame-*.png")))
    if not frames:
        failures.append(f"no presented frame in {folder}")
        return
    if len(frames) >= len(records):
        failures.append(f"{len(frames)} presented frames but only {len(records)} cube lines")
        return
    for path, record in zip(frames, records[len(records) - len(frames) - 1:-1]):
        width, height, centroid = white_centroid(path)
        expected = projected(width, height, record["position"])
        check_centroid(failures, os.path.basename(path) + ": cube", centroid, expected, record["frame"])


def check(output, folder):
    failures = []
    records = read_log(output)
    check_positions(records, failures)
    check_frames(records, folder, failures)
    return failures


def run(check_run, title):
    """Runs a check on the output and frame folder given on the command
    line; prints the first failures and the verdict; the exit status."""
    failures = check_run(sys.argv[1], sys.argv[2])
    for failure in failures[:20]:
        print(failure)
    if failures:
        print(f"{title}: {len(failures)} failures")
        return 1
    print(f"{title}: ok")
    return 0


def main():
    return run(check, "animated cube")


if __name__ == "__main__":
    sys.exit(main())
