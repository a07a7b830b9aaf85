"""A video page end to end: runs the player on the video page's data folder
over the fixture's camera frames followed by frames without the page (one a
frame, 30 frames a second: a frame drawn every second display-link tick, at
most 60 ticks a second, game time one tick's 1/60 s each as with a sound
file written), and checks that

- the page handler logs the page found and then lost within 4 frames of 30
  and of 90, where the page comes and goes;
- presented frame 60 shows the movie inside the video plane's projected
  quad: a flat grey whose level is a frame the player's position named in
  the last ten frames (the player's clock is the wall clock, which may run
  ahead of the frames on a loaded machine: the movie is long enough for
  that);
- the position the player logs advances while the page is in view and for
  two seconds after it is lost, then stops: the video pauses in the first
  frame after more than 2 s out of view (frame 151 or later) and stays
  paused.

Prints "video page: ok" when everything holds, else the failures."""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "TrackedPage"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402
from tracked_page_check import LOG_PREFIX, found_and_lost_failures, inside, on_screen, true_quad  # noqa: E402

FRAMES = 220                    # engine frames: the fixture's 120, then 100 without the page
FOUND_FRAME, LOST_FRAME, TOLERANCE = 30, 90, 4
QUAD_FRAME = 60
PAUSE_FRAMES = 60               # 2 s at 30 frames a second
MOVIE_FPS = 10
RECENT_FRAMES = 10              # a third of a second at 30 frames a second


def camera_frames(fixture, work):
    folder = os.path.join(work, "camera")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    source = os.path.join(fixture, "frames")
    for i in range(FRAMES):
        name = f"frame-{min(i, 100) if i >= 120 else i:03d}.png"
        os.symlink(os.path.join(source, name), os.path.join(folder, f"frame-{i:03d}.png"))
    return folder


# Mesa's software rasterizer takes tens of seconds for some frames of this
# scene when its textures sample anisotropically (the default quality level
# forces anisotropy on); the checks do not depend on the filtering, so the
# run hides the extension and the engine samples without it.
PLAYER_ENVIRONMENT = dict(os.environ, MESA_EXTENSION_OVERRIDE="-GL_EXT_texture_filter_anisotropic")


def run_player(args):
    home, present = os.path.join(args.work, "home"), os.path.join(args.work, "frames")
    for folder in (home, present):
        shutil.rmtree(folder, ignore_errors=True)
    run = subprocess.run([args.player, "--data", args.data, "--home", home, "--camera-frames",
                          camera_frames(args.fixture, args.work), "--frames", str(2 * FRAMES), "--frame-rate", "60",
                          "--audio-wav", os.path.join(args.work, "sound.wav"), "--present-dir", present],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300,
                         env=PLAYER_ENVIRONMENT)
    with open(os.path.join(args.work, "out.txt"), "w") as out:
        out.write(run.stdout)
    return run.returncode, run.stdout, present


# frame -> (state, position or None) of the video log's lines.
def video_states(log):
    states, pending = {}, None
    for line in log.splitlines():
        line = line.removeprefix(LOG_PREFIX)
        video = re.fullmatch(r"Video page check: state (\d) position (\S+)", line)
        marker = re.fullmatch(r"Tracked page check: frame (\d+) done", line)
        if video:
            pending = (int(video.group(1)), None if video.group(2) == "-" else float(video.group(2)))
        elif marker and pending:
            states[int(marker.group(1))] = pending
            pending = None
    return states


# A point of the page at fractions (u across, v down) of its projected quad.
def page_point(quad, u, v):
    (ax, ay), (bx, by), (cx, cy), (dx, dy) = quad
    top = (ax + (bx - ax) * u, ay + (by - ay) * u)
    bottom = (dx + (cx - dx) * u, dy + (cy - dy) * u)
    return (top[0] + (bottom[0] - top[0]) * v, top[1] + (bottom[1] - top[1]) * v)


# The movie frame (modulo 19) a grey level shows (limited-range luma
# 16 + 12 (i % 19) as full range).
def movie_frame(grey):
    return round(grey * 219 / 255 / 12)


def cyclic_distance(a, b, cycle=19):
    d = abs(a - b) % cycle
    return min(d, cycle - d)


def plane_greys(path, quad):
    width, height, pixel = load_png(path)
    # The middle of the video plane, a 0.15 square in the middle of the 0.2 x 0.15 page.
    inner = [page_point(quad, u, v) for u, v in ((0.3, 0.25), (0.7, 0.25), (0.7, 0.75), (0.3, 0.75))]
    xs, ys = [p[0] for p in inner], [p[1] for p in inner]
    greys, coloured = [], 0
    for y in range(max(0, int(min(ys))), min(height, int(max(ys)) + 1)):
        for x in range(max(0, int(min(xs))), min(width, int(max(xs)) + 1)):
            if inside((x + 0.5, y + 0.5), inner):
                r, g, b = pixel(x, y)
                greys.append(g)
                coloured += max(abs(r - g), abs(g - b)) > 10
    return greys, coloured


def main():
    parser = argparse.ArgumentParser()
    for option in ("--player", "--data", "--fixture", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    status, log, present = run_player(args)
    failures = [] if status == 0 else [f"the player ended with status {status}"]

    found, lost, page_failures = found_and_lost_failures(log, FOUND_FRAME, LOST_FRAME, TOLERANCE)
    failures += page_failures
    states = video_states(log)

    frame_width, frame_height, _ = load_png(os.path.join(args.fixture, "frames", "frame-000.png"))
    screen_width, screen_height, _ = load_png(os.path.join(present, f"frame-{QUAD_FRAME:04d}.png"))
    quad = on_screen(true_quad(args.fixture, QUAD_FRAME), (frame_width, frame_height), (screen_width, screen_height))
    greys, coloured = plane_greys(os.path.join(present, f"frame-{QUAD_FRAME:04d}.png"), quad)
    state, position = states.get(QUAD_FRAME, (None, None))
    if not greys or coloured > len(greys) // 20:
        failures.append(f"frame {QUAD_FRAME}: the plane is not grey ({coloured} of {len(greys)} pixels coloured)")
    elif state != 3 or position is None:
        failures.append(f"frame {QUAD_FRAME}: the video is not playing: {states.get(QUAD_FRAME)}")
    else:
        # The texture may lag the logged position on a loaded machine (or a
        # sanitizer build), and lead it by what the clock moved between the
        # log line and the upload: the frame shown must be one the player's
        # position passed in the last third of a second of engine frames or
        # reaches in the next two.
        shown = movie_frame(statistics.median(greys))
        recent = [states[f][1] for f in range(QUAD_FRAME - RECENT_FRAMES, QUAD_FRAME + 3)
                  if f in states and states[f][1] is not None]
        if all(cyclic_distance(shown, round(p * MOVIE_FPS)) > 2 for p in recent):
            failures.append(f"frame {QUAD_FRAME}: the plane shows movie frame {shown}, the position is {position}"
                            f" (and was {recent} in the frames before)")

    playing = sorted(f for f, (s, p) in states.items() if s == 3 and p is not None)
    paused = sorted(f for f, (s, p) in states.items() if s == 1)
    advancing = [f for f in playing if f - 1 in states and states[f - 1][1] is not None
                 and states[f][1] > states[f - 1][1]]
    last_advance = advancing[-1] if advancing else None
    first_pause = paused[0] if paused else None
    if lost is None or first_pause is None or first_pause <= lost + PAUSE_FRAMES or first_pause > lost + PAUSE_FRAMES + 4:
        failures.append(f"paused in frame {first_pause}, expected just after frame {lost} + {PAUSE_FRAMES}")
    elif last_advance is None or not 151 - 6 <= last_advance <= first_pause:
        failures.append(f"the position last advanced in frame {last_advance}, paused in frame {first_pause}")
    else:
        after = {states[f] for f in range(first_pause, FRAMES - 2) if f in states}
        if len(after) != 1:
            failures.append(f"after the pause the video moved on: {sorted(after)}")
        if first_pause < 151:
            failures.append(f"paused in frame {first_pause}, before frame 151")

    if failures:
        print("video page: failed\n" + "\n".join(failures))
        return 1
    print("video page: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
