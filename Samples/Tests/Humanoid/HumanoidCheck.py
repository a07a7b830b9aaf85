"""Checks the humanoid scene's runs on the player (Samples/Tests/Humanoid,
written by HumanoidScene.py): HumanoidCheck.py <ES3 output> <ES3 frames>
<ES2 frames>.

From BoneProbe's log ("<figure> f <frame> t <time> root x,y,z <bone>
x,y,z ... HeadUp x,y,z"), every frame:
- every figure stands on the floor: its lowest foot or toe between 0 and
  0.1 above it, its hips at its rig's height (1, Tall's 1.3) within 0.05;
- once Walker and Tall walk (their Walk state starts 0.98 s in, its fade
  over by 1.25 s), each foot lies where the Walk clip's upper-leg muscle m
  swings it: m (a quarter turn for 1) to the back, so the foot is
  L sin(m 90 degrees) behind the hips, L the rig's leg length (0.87, Tall's
  1.3 times that), within 0.02, and stays beside the hips (x within 0.005):
  one clip on two rigs of other proportions, in step;
- Waver's hands hang as the layers blend its arms: the left arm's muscle
  -0.8, the right arm's -0.1 (the base's -0.8 half-way to the override
  layer's 0.6), each hand 0.52 sin(|m| 90 degrees) below its shoulder;
  its head, nodded by the additive layer's -0.5, has its top turned 45
  degrees to the front;
- Strider, facing +x with root motion, walks along +x at 0.5 to 0.56 a
  second (half its body's height), keeping its z; Runner, whose blend tree
  covers as much ground in 0.75 s as the Strider's walk in 1 s, at 4/3 of
  its pace (within 0.02).
Walker's and Tall's OnStep events come in the same frames, 0.5 s into each
walk cycle. In the middle and last presented frames (orthographic camera
at (6, 1, 0) looking along -x, 120 pixels a unit, +z to the right) each
figure's column (0.3 either side of its hips) shows the body's green, the
head's yellow (centred within 3 pixels of where the log puts the head's
box), the left limbs' red and the right limbs' blue; no pixel is magenta;
and the ES2 frames are the ES3 frames, pixel for pixel. Exit status 0 when all hold; the failing checks are printed
otherwise."""
import glob
import math
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import png_rows  # noqa: E402

WALK_START = 0.9867   # Idle's exit time (1 s) less the Animator's 0.02 s lead
FADE_END = WALK_START + 0.25
SWING = 0.15          # the Walk clip's upper-leg muscle at its keys
HIPS = {"Walker": 1.0, "Tall": 1.3, "Waver": 1.0, "Strider": 1.0, "Runner": 1.0}
LEG = {"Walker": 0.87, "Tall": 0.87 * 1.3}
ARM = 0.52
PIXELS_PER_UNIT = 120.0
LINE = re.compile(r"^(\w+) f (\d+) t ([-\d.]+) root (\S+)((?: \w+ \S+)+)$")


def vector(text):
    return tuple(float(v) for v in text.split(","))


def read_log(path):
    frames, steps = [], []
    with open(path, errors="replace") as log:
        for line in log:
            line = line.rstrip("\n")
            match = LINE.match(line)
            if match:
                parts = match.group(5).split()
                bones = {parts[i]: vector(parts[i + 1]) for i in range(0, len(parts), 2)}
                bones["root"] = vector(match.group(4))
                frames.append((match.group(1), int(match.group(2)), float(match.group(3)), bones))
            elif line.startswith("step "):
                name, value, _, time = line.split()[1:5]
                steps.append((name, int(value), float(time)))
    return frames, steps


def walk_muscle(t):
    """The left upper leg's Front-Back muscle of the Walk clip at game time t."""
    u = (t - WALK_START) % 1.0
    return SWING * (1.0 - 4.0 * u) if u <= 0.5 else SWING * (4.0 * u - 3.0)


def check_pose(name, t, b, failures):
    where = f"{name} at {t:.4f}"
    lowest = min(b[part][1] for part in ("LeftFoot", "RightFoot", "LeftToes", "RightToes"))
    if not 0.0 <= lowest <= 0.1:
        failures.append(f"{where}: lowest foot at {lowest:.4f}, not on the floor")
    if abs(b["Hips"][1] - HIPS[name]) > 0.05:
        failures.append(f"{where}: hips at {b['Hips'][1]:.4f}, not {HIPS[name]}")
    if name in LEG and t >= FADE_END:
        m = walk_muscle(t)
        for foot, muscle, side in (("LeftFoot", m, -1.0), ("RightFoot", -m, 1.0)):
            expected = -LEG[name] * math.sin(muscle * math.pi / 2.0)
            behind = b[foot][2] - b["Hips"][2]
            if abs(behind - expected) > 0.02:
                failures.append(f"{where}: {foot} {behind:+.4f} from the hips along z, not {expected:+.4f}")
            beside = b[foot][0] - b["Hips"][0]
            if abs(beside - side * (0.1 if name == "Walker" else 0.13)) > 0.005:
                failures.append(f"{where}: {foot} {beside:+.4f} beside the hips, swung sideways")
    if name == "Waver":
        for hand, shoulder, muscle in (("LeftHand", "LeftUpperArm", -0.8), ("RightHand", "RightUpperArm", -0.1)):
            drop = b[hand][1] - b[shoulder][1]
            expected = ARM * math.sin(muscle * math.pi / 2.0)
            if abs(drop - expected) > 0.01:
                failures.append(f"{where}: {hand} {drop:+.4f} from its shoulder, not {expected:+.4f}")
        up = b["HeadUp"]
        if abs(up[1] - math.sqrt(0.5)) > 0.02 or abs(up[2] - math.sqrt(0.5)) > 0.02:
            failures.append(f"{where}: the head's top points {up}, not 45 degrees to the front")


def pace(frames, name, failures):
    track = [(t, b["root"]) for n, _, t, b in frames if n == name]
    (t0, start), (t1, end) = track[len(track) // 4], track[-1]
    if any(abs(p[2] - 1.0) > 1e-3 or abs(p[1]) > 1e-3 for _, p in track):
        failures.append(f"{name}: its root left its line")
    return (end[0] - start[0]) / (t1 - t0)


def check_root_motion(frames, failures):
    strider = pace(frames, "Strider", failures)
    if not 0.5 <= strider <= 0.56:
        failures.append(f"Strider: walks {strider:.4f} a second along x, not half its height")
    runner = pace(frames, "Runner", failures)
    if abs(runner / strider - 4.0 / 3.0) > 0.02:
        failures.append(f"Runner: {runner:.4f} a second, {runner / strider:.4f} times the Strider's, not 4/3")


def check_steps(steps, failures):
    times = {name: [t for n, _, t in steps if n == name] for name in ("Walker", "Tall")}
    if not times["Walker"] or times["Walker"] != times["Tall"]:
        failures.append(f"steps: Walker's {times['Walker']} and Tall's {times['Tall']} differ")
    for i, t in enumerate(times["Walker"]):
        if abs(t - (WALK_START + 0.5 + i)) > 0.02:
            failures.append(f"steps: step {i} at {t:.4f}, not half-way through walk cycle {i}")


COLOURS = {
    "body": lambda c: c[1] > 150 and c[0] < 80 and c[2] < 80,
    "head": lambda c: c[0] > 180 and c[1] > 180 and c[2] < 80,
    "left": lambda c: c[0] > 180 and c[1] < 80 and c[2] < 80,
    "right": lambda c: c[2] > 180 and c[0] < 80 and c[1] < 120,
}
# Pixels of each colour a figure shows at least, from the side (its left
# limbs mostly behind its right ones).
LEAST = {"body": 100, "head": 400, "left": 30, "right": 300}
BAND = 0.3  # half the width of a figure's column, in units


def check_frames(folder, frames, failures):
    paths = sorted(glob.glob(os.path.join(folder, "frame-*.png")))
    if not paths:
        failures.append(f"no frames in {folder}")
        return
    last = {name: b for name, _, _, b in frames}
    for path in (paths[len(paths) // 2], paths[-1]):
        width, height, bpp, rows = png_rows(path)
        pixels = [(x, y, tuple(row[x * bpp:x * bpp + 3])) for y, row in enumerate(rows) for x in range(width)]
        magenta = sum(1 for _, _, c in pixels if c == (255, 0, 255))
        if magenta:
            failures.append(f"{os.path.basename(path)}: {magenta} magenta pixels")
        for name, b in last.items():
            centre = width / 2 + b["Hips"][2] * PIXELS_PER_UNIT
            column = [(x, y, c) for x, y, c in pixels if abs(x - centre) <= BAND * PIXELS_PER_UNIT]
            for colour, test in COLOURS.items():
                found = [(x, y) for x, y, c in column if test(c)]
                if len(found) < LEAST[colour]:
                    failures.append(f"{os.path.basename(path)}: {name} shows {len(found)} {colour} pixels")
                elif colour == "head":
                    head = tuple(b["Head"][i] + 0.12 * b["HeadUp"][i] for i in range(3))
                    expected = (width / 2 + head[2] * PIXELS_PER_UNIT, height / 2 - (head[1] - 1.0) * PIXELS_PER_UNIT)
                    mean = (sum(x for x, _ in found) / len(found), sum(y for _, y in found) / len(found))
                    if math.dist(mean, expected) > 3.0:
                        failures.append(f"{os.path.basename(path)}: {name}'s head drawn about {mean}, not {expected}")


def check_same_frames(es3, es2, failures):
    names = sorted(os.path.basename(p) for p in glob.glob(os.path.join(es3, "frame-*.png")))
    if names != sorted(os.path.basename(p) for p in glob.glob(os.path.join(es2, "frame-*.png"))):
        failures.append("the ES2 run presented other frames than the ES3 run")
        return
    for name in names:
        if png_rows(os.path.join(es3, name))[3] != png_rows(os.path.join(es2, name))[3]:
            failures.append(f"{name}: ES2 and ES3 differ")


def main():
    frames, steps = read_log(sys.argv[1])
    failures = []
    if {name for name, _, _, _ in frames} != set(HIPS):
        failures.append(f"the log has figures {sorted({name for name, _, _, _ in frames})}")
    for name, _, t, bones in frames:
        check_pose(name, t, bones, failures)
    if not failures:
        check_root_motion(frames, failures)
        check_steps(steps, failures)
        check_frames(sys.argv[2], frames, failures)
        check_same_frames(sys.argv[2], sys.argv[3], failures)
    for failure in failures[:40]:
        print(failure)
    print("humanoid: ok" if not failures else f"humanoid: {len(failures)} failures")
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
