"""Checks the culling grid's run on the player (Samples/Tests/Culling): its
output (first argument) and its last presented frame (in the frames
folder, second argument).

GridBuilder logs the camera's clip matrix (projection x view, row by row)
and position before it turns the camera away. From them this check culls
the 400 cubes (unit boxes at x = -19, -17, ..., 19, y = 0, z = 1, 3, ...,
39) by the six planes of the matrix, as the engine tests boxes, and
expects:
- the OnBecameVisible count GridBuilder logs ("seen") and the cubes that
  logged "visible" before the turn to be exactly those in the frustum;
- each of them to log "invisible" once, in the frame after the turn;
- after the turn back with layer 0 limited to a spherical distance of 10,
  the cubes that log "visible" again to be those in the frustum whose
  centre lies within 10 of the camera;
- in the last frame, each of those cubes' centres (when on the screen) to
  be white, and the
  centre of every cube in the frustum beyond 10 (away from the drawn
  cubes' outlines) to show the background.
Lines after the player starts to quit are left out (its clean-up tells
visible renderers they are no longer seen).
Exit status 0 when all hold; the failing checks are printed otherwise."""
import glob
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402

BACKGROUND = (26, 51, 76)  # the camera's clear colour 0.1 0.2 0.3
WHITE = (255, 255, 255)
DISTANCE = 10.0
CUBES = {f"Cube {i} {j}": (-19.0 + 2 * i, 0.0, 1.0 + 2 * j) for i in range(20) for j in range(20)}


def read_log(path):
    log = {"visible": [], "invisible": []}
    for line in open(path, errors="replace"):
        if line.startswith("-> applicationWillResignActive"):
            break
        words = line.split()
        if not words:
            continue
        if words[0] == "clip" and len(words) == 17:
            log["clip"] = [[float(w) for w in words[1 + 4 * r:5 + 4 * r]] for r in range(4)]
        elif words[0] == "position" and len(words) == 4:
            log["position"] = tuple(float(w) for w in words[1:])
        elif words[0] in ("seen", "turn", "back") and len(words) == 2:
            log[words[0]] = int(words[1])
        elif words[0] in ("visible", "invisible") and len(words) == 5:
            log[words[0]].append((" ".join(words[1:4]), int(words[4])))
    return log


def planes_of(clip):
    rows = clip
    planes = []
    for axis in range(3):
        for sign in (1, -1):
            p = [rows[3][k] + sign * rows[axis][k] for k in range(4)]
            length = math.sqrt(p[0] ** 2 + p[1] ** 2 + p[2] ** 2)
            planes.append([v / length for v in p])
    return planes


def in_frustum(planes, centre, failures):
    inside = True
    for p in planes:
        value = sum(p[k] * centre[k] for k in range(3)) + p[3] + 0.5 * (abs(p[0]) + abs(p[1]) + abs(p[2]))
        if abs(value) < 1e-3:
            failures.append(f"a cube at {centre} touches a frustum plane: the count is not decided")
        inside = inside and value >= 0.0
    return inside


def project(clip, point, width, height):
    x, y, z, w = (sum(clip[r][k] * point[k] for k in range(3)) + clip[r][3] for r in range(4))
    return (x / w + 1.0) * 0.5 * width, (1.0 - y / w) * 0.5 * height


def check_frame(path, log, near, far, failures):
    width, height, pixel = load_png(path)
    clip = log["clip"]
    outlines = []
    for name in near:
        cx, cy, cz = CUBES[name]
        corners = [project(clip, (cx + dx, cy + dy, cz + dz), width, height)
                   for dx in (-0.5, 0.5) for dy in (-0.5, 0.5) for dz in (-0.5, 0.5)]
        outlines.append((min(c[0] for c in corners) - 2, min(c[1] for c in corners) - 2,
                         max(c[0] for c in corners) + 2, max(c[1] for c in corners) + 2))
        x, y = project(clip, CUBES[name], width, height)
        if 0 <= x < width and 0 <= y < height and pixel(int(x), int(y)) != WHITE:
            failures.append(f"{os.path.basename(path)}: {name} within {DISTANCE} is not drawn at ({x:.0f}, {y:.0f})")
    checked = 0
    for name in far:
        x, y = project(clip, CUBES[name], width, height)
        if not (0 <= x < width and 0 <= y < height):
            continue
        if any(x0 <= x <= x1 and y0 <= y <= y1 for x0, y0, x1, y1 in outlines):
            continue
        checked += 1
        if pixel(int(x), int(y)) != BACKGROUND:
            failures.append(f"{os.path.basename(path)}: {name} beyond {DISTANCE} shows {pixel(int(x), int(y))}")
    if checked < 20:
        failures.append(f"only {checked} cubes beyond {DISTANCE} could be checked in the frame")


def main(output, frames):
    log = read_log(output)
    failures = []
    for key in ("clip", "position", "seen", "turn", "back"):
        if key not in log:
            print(f"culling grid: the log has no '{key}' line")
            return 1
    planes = planes_of(log["clip"])
    expected = {name for name, centre in CUBES.items() if in_frustum(planes, centre, failures)}
    camera = log["position"]
    near = {name for name in expected if math.dist(CUBES[name], camera) <= DISTANCE}
    turn, back = log["turn"], log["back"]

    seen = [name for name, frame in log["visible"] if frame <= turn]
    if log["seen"] != len(expected):
        failures.append(f"{log['seen']} OnBecameVisible calls, {len(expected)} cubes in the frustum")
    if sorted(seen) != sorted(expected):
        failures.append(f"{len(seen)} cubes logged visible before the turn ({len(set(seen) ^ expected)} differ)")
    invisible = [(name, frame) for name, frame in log["invisible"] if frame < back]
    if sorted(invisible) != sorted((name, turn + 1) for name in expected):
        frames_told = sorted({frame for _, frame in invisible})
        failures.append(f"{len(invisible)} invisible lines in frames {frames_told}, expected {len(expected)} in {turn + 1}")
    again = sorted(name for name, frame in log["visible"] if frame >= back)
    if again != sorted(near):
        failures.append(f"after the distance limit {again} became visible, expected {sorted(near)}")
    if not near or len(near) == len(expected):
        failures.append(f"{len(near)} of {len(expected)} cubes within {DISTANCE}: the frame shows no limit")

    pngs = sorted(glob.glob(os.path.join(frames, "frame-*.png")))
    if not pngs:
        failures.append("no frames presented")
    else:
        check_frame(pngs[-1], log, near, expected - near, failures)
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print(f"culling grid: ok ({len(expected)} cubes seen, {len(near)} within {DISTANCE})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
