"""A tracked page end to end: runs the player on the tracked-page data folder
over the fixture's camera frames (one a frame; the player draws a frame every
second display-link tick, so 240 ticks play the 120 frames) and checks that

- the page handler logs the page found and then lost, with the trackable's
  name, within 4 frames of 30 and of 90, where the page comes and goes;
- presented frame 60 shows the cube's magenta inside the page's projected
  quad (the fixture's true corners, placed on the screen as the AR camera
  fills it with the frame), and frames 20 and 100 show none there;
- presented frame 20 (the page not yet in view) shows the camera's frame
  behind everything the right way up: its pixels are the camera's where the
  screen holds them, and far from those of the frame turned upside down.

Prints "tracked page: ok" when everything holds, else the failures."""
import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402

TICKS = 240
FOUND_FRAME, LOST_FRAME, TOLERANCE = 30, 90, 4
QUAD_FRAME = 60
MAGENTA_SHARE_SHOWN = 0.15  # of the quad's pixels, at least, while the page is found
MAGENTA_SHARE_GONE = 0.01   # at most, while it is not
BACKGROUND_FRAME = 20
MAX_BACKGROUND_DIFFERENCE = 5  # grey levels, mean over the sampled pixels, upright
MIN_FLIPPED_DIFFERENCE = 10     # grey levels, the same with the camera's frame upside down
LOG_PREFIX = "kyvex-host: "  # of the engine's console lines when standard output is not a terminal


def run_player(args):
    home, present = os.path.join(args.work, "home"), os.path.join(args.work, "frames")
    for folder in (home, present):
        shutil.rmtree(folder, ignore_errors=True)
    run = subprocess.run([args.player, "--data", args.data, "--home", home, "--camera-frames",
                          os.path.join(args.fixture, "frames"), "--frames", str(TICKS), "--present-dir", present],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
    with open(os.path.join(args.work, "out.txt"), "w") as out:
        out.write(run.stdout)
    return run.returncode, run.stdout, present


# (wording, frame) of each found or lost line: a frame's lines end with its marker.
def page_events(log):
    events, pending = [], []
    for line in log.splitlines():
        line = line.removeprefix(LOG_PREFIX)
        handler = re.fullmatch(r"Trackable (\S+) (found|lost)", line)
        marker = re.fullmatch(r"Tracked page check: frame (\d+) done", line)
        if handler:
            pending.append((handler.group(1), handler.group(2)))
        elif marker:
            events += [(name, wording, int(marker.group(1))) for name, wording in pending]
            pending = []
    return events


def true_quad(fixture, frame):
    with open(os.path.join(fixture, "truth.txt")) as truth:
        for line in truth:
            fields = line.split()
            if int(fields[0]) == frame and fields[1] == "1":
                values = [float(v) for v in fields[2:10]]
                return [(values[i], values[i + 1]) for i in range(0, 8, 2)]
    raise ValueError(f"the fixture shows no page in frame {frame}")


# Frame pixels to screen pixels: the frame scaled to cover the screen, centred.
def on_screen(quad, frame_size, screen_size):
    (fw, fh), (sw, sh) = frame_size, screen_size
    s = max(sw / fw, sh / fh)
    return [(s * (x - fw / 2) + sw / 2, s * (y - fh / 2) + sh / 2) for x, y in quad]


def inside(point, quad):
    signs = []
    for (ax, ay), (bx, by) in zip(quad, quad[1:] + quad[:1]):
        signs.append((bx - ax) * (point[1] - ay) - (by - ay) * (point[0] - ax) > 0)
    return all(signs) or not any(signs)


def magenta_share(path, quad):
    width, height, pixel = load_png(path)
    xs, ys = [p[0] for p in quad], [p[1] for p in quad]
    total = magenta = 0
    for y in range(max(0, int(min(ys))), min(height, int(max(ys)) + 1)):
        for x in range(max(0, int(min(xs))), min(width, int(max(xs)) + 1)):
            if inside((x + 0.5, y + 0.5), quad):
                r, g, b = pixel(x, y)
                total += 1
                magenta += r > 200 and g < 60 and b > 200
    return magenta / total if total else 0.0


# Mean grey-level difference between sampled pixels of the presented frame
# and the camera frame's pixels beneath them (placed as on_screen places
# them), with the camera's frame as it is or upside down.
def background_difference(presented, camera_frame, upside_down):
    sw, sh, shown = load_png(presented)
    fw, fh, source = load_png(camera_frame)
    s = max(sw / fw, sh / fh)
    total = count = 0
    for y in range(8, sh - 8, 12):
        for x in range(8, sw - 8, 12):
            fx, fy = int((x + 0.5 - sw / 2) / s + fw / 2), int((y + 0.5 - sh / 2) / s + fh / 2)
            if upside_down:
                fy = fh - 1 - fy
            total += abs(sum(shown(x, y)) - sum(source(fx, fy))) / 3
            count += 1
    return total / count


# The frames the page handler logged "page" found and then lost (None when
# it did not), with the failures: each must lie within the tolerance of its
# expected frame.
def found_and_lost_failures(log, found_frame, lost_frame, tolerance):
    events = [(wording, frame) for name, wording, frame in page_events(log) if name == "page"]
    found = next((frame for wording, frame in events if wording == "found"), None)
    lost = next((frame for wording, frame in events if wording == "lost" and found and frame > found), None)
    failures = []
    if found is None or abs(found - found_frame) > tolerance:
        failures.append(f"found in frame {found}, expected {found_frame} +- {tolerance}: {events}")
    if lost is None or abs(lost - lost_frame) > tolerance:
        failures.append(f"lost in frame {lost}, expected {lost_frame} +- {tolerance}: {events}")
    return found, lost, failures


def main():
    parser = argparse.ArgumentParser()
    for option in ("--player", "--data", "--fixture", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    status, log, present = run_player(args)
    failures = [] if status == 0 else [f"the player ended with status {status}"]

    failures += found_and_lost_failures(log, FOUND_FRAME, LOST_FRAME, TOLERANCE)[2]

    frame_width, frame_height, _ = load_png(os.path.join(args.fixture, "frames", "frame-000.png"))
    screen_width, screen_height, _ = load_png(os.path.join(present, f"frame-{QUAD_FRAME:04d}.png"))
    quad = on_screen(true_quad(args.fixture, QUAD_FRAME), (frame_width, frame_height), (screen_width, screen_height))
    for frame, shown in ((20, False), (QUAD_FRAME, True), (100, False)):
        share = magenta_share(os.path.join(present, f"frame-{frame:04d}.png"), quad)
        if shown and share < MAGENTA_SHARE_SHOWN:
            failures.append(f"frame {frame}: {share:.3f} of the page's quad is magenta, expected {MAGENTA_SHARE_SHOWN}+")
        if not shown and share > MAGENTA_SHARE_GONE:
            failures.append(f"frame {frame}: {share:.3f} of the page's quad is magenta, expected none")

    presented = os.path.join(present, f"frame-{BACKGROUND_FRAME:04d}.png")
    camera_frame = os.path.join(args.fixture, "frames", f"frame-{BACKGROUND_FRAME:03d}.png")
    upright, flipped = (background_difference(presented, camera_frame, turned) for turned in (False, True))
    print(f"background: {upright:.1f} grey levels from the camera's frame, {flipped:.1f} from it upside down")
    if upright > MAX_BACKGROUND_DIFFERENCE or flipped < MIN_FLIPPED_DIFFERENCE:
        failures.append(f"frame {BACKGROUND_FRAME}: the background is {upright:.1f} grey levels from the camera's "
                        f"frame (at most {MAX_BACKGROUND_DIFFERENCE}) and {flipped:.1f} from it upside down "
                        f"(at least {MIN_FLIPPED_DIFFERENCE})")

    if failures:
        print("tracked page: failed\n" + "\n".join(failures))
        return 1
    print("tracked page: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
