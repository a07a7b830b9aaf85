"""Checks the blend trees and layers scene's run on the player
(Samples/Tests/AnimatorBlend): its output (first argument) and its presented
frames (in the folder given second).

BlendProbe logs "cube <row> <frame> dt <delta> x <x> y <y>" each frame for
each row's cube. A row's Animator time T at a frame is the sum of the
deltas so far. The clips, on the cube's local position (its row's Animator
object stands at x 0 and the row's height):
  Left:  x from -1 to -0.5 over 1 s, looping;
  Right: x from 0.5 to 1 over 2 s, looping;
  Lift:  y from 0 to 1 over 1 s, looping;
  Hold:  x held at -1 (1 s, looping).
A plane blend (Aiming) gives its children the engine's freeform cartesian
weights, and lasts and runs likewise.
A state blending Left (threshold 0) and Right (threshold 2) by a value s
gives Right the weight w = s / 2 clamped to [0, 1] and Left 1 - w; it lasts
the weighted sum of their lengths, D = (1 - w) 1 s + w 2 s, and both clips
run at the state's normalized time T / D, each over its own length. An
added layer of weight a adds a times its clip's change from the clip's
start; an overriding layer of weight a moves the base a of the way to its
clip.
Positions must hold within 1e-4 (frames whose normalized time lies within
1e-3 of a clip's wrap are passed over).

Each presented frame shows the rows' cubes in white on the camera's dark
clear colour; the frames are the last ticks' but the one it runs while it
quits, in order. In each row's band (0.25 units above and below its height,
the added layer's band reaching 0.55 above) the centroid of the white pixels
must lie within 1 pixel of the cube's centre projected by the camera:
orthographic, half-height 2, at (0, 0, -10) looking along +z.
Exit status 0 when all hold; the failing checks are printed otherwise."""
import glob
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import png_rows  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "AnimatedCube"))
from AnimatedCubeCheck import ORTHOGRAPHIC_SIZE, check_centroid, projected, run, white_centroid_of_rows  # noqa: E402

TOLERANCE = 1e-4
WRAP_MARGIN = 1e-3


def left(u):
    return -1.0 + 0.5 * u


def right(u):
    return 0.5 + 0.5 * u


def blended(s):
    """The row blending Left and Right by s: its (x, y offset) at time T,
    and the normalized times whose wraps to pass over."""
    w = min(max(s / 2.0, 0.0), 1.0)
    duration = (1.0 - w) * 1.0 + w * 2.0

    def at(time):
        u = math.modf(time / duration)[0]
        return ((1.0 - w) * left(u) + w * right(u), 0.0), [time / duration]
    return at


def bobbing(time):
    u = math.modf(time)[0]
    return (left(u), 0.4 * u), [time]


def reaching(time):
    u = math.modf(time / 2.0)[0]
    return (-1.0 + 0.5 * (right(u) + 1.0), 0.0), [time, time / 2.0]


def aiming(time):
    # The engine's freeform cartesian weights at (0.25, 0.25) of children at
    # (0, 0), (1, 0) and (0, 1): each the least over the other children of
    # 1 - (P - p[i]).(p[j] - p[i]) / |p[j] - p[i]|^2, 0.75, 0.25 and 0.25,
    # then normalized.
    weights = (0.6, 0.2, 0.2)
    duration = weights[0] * 1.0 + weights[1] * 2.0 + weights[2] * 1.0
    u = math.modf(time / duration)[0]
    return (weights[0] * left(u) + weights[1] * right(u) + weights[2] * -1.0, 0.0), [time / duration]


# name: (height, position at T, band above its height)
ROWS = {
    "Bobbing": (1.5, bobbing, 0.55),
    "Still": (0.95, blended(0.0), 0.25),
    "Quarter": (0.4, blended(0.5), 0.25),
    "ThreeQuarters": (-0.15, blended(1.5), 0.25),
    "Beyond": (-0.7, blended(5.0), 0.25),
    "Reaching": (-1.25, reaching, 0.25),
    "Aiming": (-1.8, aiming, 0.25),
}


def read_log(path):
    records = {name: [] for name in ROWS}
    for line in open(path, errors="replace"):
        words = line.split()
        if len(words) == 9 and words[0] == "cube" and words[3] == "dt" and words[1] in ROWS:
            records[words[1]].append({"frame": int(words[2]), "dt": float(words[4]),
                                      "position": (float(words[6]), float(words[8]))})
    return records


def near_wrap(times):
    return any(min(t - math.floor(t), math.ceil(t) - t) < WRAP_MARGIN for t in times if t > WRAP_MARGIN)


def check_positions(records, failures):
    for name, (height, expected_at, _) in ROWS.items():
        if not records[name]:
            failures.append(f"no cube line of {name} in the output")
            continue
        time = 0.0
        for record in records[name]:
            time += record["dt"]
            (x, y_offset), times = expected_at(time)
            if near_wrap(times):
                continue
            got = record["position"]
            if abs(got[0] - x) > TOLERANCE or abs(got[1] - (height + y_offset)) > TOLERANCE:
                failures.append(f"{name} frame {record['frame']}: ({got[0]}, {got[1]}) at {time:.5f} s, "
                                f"not ({x:.5f}, {height + y_offset:.5f})")


def check_frames(records, folder, failures):
    frames = sorted(glob.glob(os.path.join(folder, "frame-*.png")))
    if not frames:
        failures.append(f"no presented frame in {folder}")
        return
    for name, (height, _, above) in ROWS.items():
        logged = records[name]
        if len(frames) >= len(logged):
            failures.append(f"{len(frames)} presented frames but only {len(logged)} lines of {name}")
            continue
        for path, record in zip(frames, logged[len(logged) - len(frames) - 1:-1]):
            width, pixel_height, bpp, rows = png_rows(path)
            pixels_per_unit = pixel_height / (2.0 * ORTHOGRAPHIC_SIZE)
            top = int(pixel_height / 2.0 - (height + above) * pixels_per_unit)
            bottom = int(math.ceil(pixel_height / 2.0 - (height - 0.25) * pixels_per_unit))
            centroid = white_centroid_of_rows(width, rows, bpp, top, bottom)
            expected = projected(width, pixel_height, record["position"])
            check_centroid(failures, f"{os.path.basename(path)}: {name}'s cube", centroid, expected,
                           record["frame"])


def check(output, folder):
    failures = []
    records = read_log(output)
    check_positions(records, failures)
    check_frames(records, folder, failures)
    return failures


def main():
    return run(check, "animator blend")


if __name__ == "__main__":
    sys.exit(main())
