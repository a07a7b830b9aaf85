"""A video page end to end: runs the player on the video page's data folder
over the fixture's camera frames followed by frames without the page (one a
frame, 30 frames a second: a frame drawn every second display-link tick, at
most 60 ticks a second, game time one tick's 1/60 s each as with a sound
file written), and checks that

- the page handler logs the page found and then lost within 4 frames of 30
  and of 90, where the page comes and goes;
- presented frame 60 shows the movie inside the video plane's projected
  quad: a grey (below the movie's band, beside its bar) whose level is a
  frame the player's position named in the last ten frames (the player's
  clock is the wall clock, which may run ahead of the frames on a loaded
  machine: the movie is long enough for that);
- the movie is upright and not mirrored on the page (its blue band along the
  page's top edge, the band's text at its left) and its red bar moves to the
  right from frame to frame;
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
from tracked_page_check import LOG_PREFIX, found_and_lost_failures, on_screen, true_quad  # noqa: E402

FRAMES = 220                    # engine frames: the fixture's 120, then 100 without the page
FOUND_FRAME, LOST_FRAME, TOLERANCE = 30, 90, 4
QUAD_FRAME = 60
PAUSE_FRAMES = 60               # 2 s at 30 frames a second
MOVIE_FPS = 10
RECENT_FRAMES = 10              # a third of a second at 30 frames a second
PLANE = (0.125, 0.0, 0.875, 1.0)  # the video plane on the page: a 0.15 square in the middle of the 0.2 x 0.15 page


def camera_frames(fixture, work):
    folder = os.path.join(work, "camera")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    source = os.path.join(fixture, "frames")
    for i in range(FRAMES):
        name = f"frame-{min(i, 100) if i >= 120 else i:03d}.png"
        os.symlink(os.path.join(source, name), os.path.join(folder, f"frame-{i:03d}.png"))
    return folder


def run_player(args):
    home, present = os.path.join(args.work, "home"), os.path.join(args.work, "frames")
    for folder in (home, present):
        shutil.rmtree(folder, ignore_errors=True)
    run = subprocess.run([args.player, "--data", args.data, "--home", home, "--camera-frames",
                          camera_frames(args.fixture, args.work), "--frames", str(2 * FRAMES), "--frame-rate", "60",
                          "--audio-wav", os.path.join(args.work, "sound.wav"), "--present-dir", present],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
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


# A point of the page at fractions (u across from its left, v down from its top) of its projected quad.
def page_point(quad, u, v):
    (ax, ay), (bx, by), (cx, cy), (dx, dy) = quad
    top = (ax + (bx - ax) * u, ay + (by - ay) * u)
    bottom = (dx + (cx - dx) * u, dy + (cy - dy) * u)
    return (top[0] + (bottom[0] - top[0]) * v, top[1] + (bottom[1] - top[1]) * v)


def plane_samples(path, quad, plane, steps=60):
    """(u, v, rgb) over a grid of the video plane, PLANE its (left, top,
    right, bottom) in page fractions, u and v the plane's own (0 to 1 from its
    left and top as the page is printed)."""
    width, height, pixel = load_png(path)
    left, top, right, bottom = plane
    samples = []
    for i in range(steps):
        for j in range(steps):
            u, v = (i + 0.5) / steps, (j + 0.5) / steps
            x, y = page_point(quad, left + (right - left) * u, top + (bottom - top) * v)
            if 0 <= x < width and 0 <= y < height:
                samples.append((u, v, pixel(int(x), int(y))))
    return samples


def blue(rgb):
    r, g, b = rgb
    return b > r + 60 and b > g + 30


def red(rgb):
    r, g, b = rgb
    return r > g + 60 and r > b + 60


# Where the directional movie's parts show on its plane: the blue band's
# share of the plane's top and bottom fifths, the white text's share of the
# band's left and right halves (away from the plane's edges, where the page
# shows beside it), and the red bar's mean u (None without it). Upright and
# not mirrored, the band is at the top, the text at its left, and the bar
# moves towards higher u.
def movie_on_plane(path, quad, plane):
    samples = plane_samples(path, quad, plane)
    top = [rgb for u, v, rgb in samples if v <= 0.2]
    bottom = [rgb for u, v, rgb in samples if v >= 0.8]
    rows = [v for u, v, rgb in samples if blue(rgb)]
    # The band's rows but its edges, where the movie's grey blends in, near
    # white in some frames (which one shows follows the movie's wall clock).
    inset = (max(rows) - min(rows)) * 0.15 if rows else 0
    band = [(u, rgb) for u, v, rgb in samples
            if rows and min(rows) + inset <= v <= max(rows) - inset and 0.05 <= u <= 0.95]
    bar = [u for u, v, rgb in samples if red(rgb)]

    def share(rgbs, test):
        return sum(1 for rgb in rgbs if test(rgb)) / len(rgbs) if rgbs else 0.0

    def white(rgb):
        return min(rgb) > 200
    return (share(top, blue), share(bottom, blue), share([rgb for u, rgb in band if u < 0.5], white),
            share([rgb for u, rgb in band if u >= 0.5], white), sum(bar) / len(bar) if bar else None)


# The failures of a frame of the directional movie: its band at the top, its text at the left.
def upright_failures(frame, path, quad, plane):
    top, bottom, text_left, text_right, _ = movie_on_plane(path, quad, plane)
    failures = []
    if not (top > 0.3 and bottom < 0.02):
        failures.append(f"frame {frame}: the movie's band is not at the page's top (top {top:.2f}, bottom {bottom:.2f})")
    if not (text_left > 0.02 and text_right < text_left / 3):
        failures.append(f"frame {frame}: the movie's text is not at the left of its band "
                        f"(white {text_left:.2f} left, {text_right:.2f} right)")
    return failures


# The failures of the bar's places in successive presented frames, given as
# (movie frame shown or None, bar place or None): each step a small move to
# higher u, but where it starts again. The movie keeps to its own clock, so
# on a busy machine a picture can stay on screen for several presented
# frames until the player has a newer one; its bar has not moved then, and
# only the page's own motion shifts the measure a little, either way. So
# only a presented frame showing another movie frame than the one before
# is a step.
def rightward_failures(samples):
    places = [bar for i, (shown, bar) in enumerate(samples)
              if i == 0 or shown is None or shown != samples[i - 1][0]]
    steps = [b - a for a, b in zip(places, places[1:]) if a is not None and b is not None]
    moves = [d for d in steps if 0.005 < abs(d) < 0.3]
    rightwards = sum(1 for d in moves if d > 0)
    if len(moves) < 5 or rightwards < 0.9 * len(moves):
        return [f"the movie's bar does not move to the right: {rightwards} of {len(moves)} moves"]
    return []


# The movie frame (modulo 19) a grey level shows (limited-range luma
# 16 + 12 (i % 19) as full range).
def movie_frame(grey):
    return round(grey * 219 / 255 / 12)


def cyclic_distance(a, b, cycle=19):
    d = abs(a - b) % cycle
    return min(d, cycle - d)


# The grey levels of the movie's background below its band, above and
# below the rows the bar runs along (43 % to 81 % of the picture's height):
# where the bar stands in a given frame depends on the movie's clock, the
# wall clock, and its blended edges are neither grey nor red. And how many
# other pixels there were.
def plane_greys(path, quad, plane=PLANE):
    greys, coloured = [], 0
    for u, v, (r, g, b) in plane_samples(path, quad, plane):
        if 0.3 <= u <= 0.7 and (0.28 <= v <= 0.4 or 0.84 <= v <= 0.97) and not red((r, g, b)):
            if max(abs(r - g), abs(g - b)) > 10:
                coloured += 1
            else:
                greys.append(g)
    return greys, coloured


# The movie frame (modulo 19) the plane shows, or None where it shows no grey.
def shown_movie_frame(path, quad, plane=PLANE):
    greys, _ = plane_greys(path, quad, plane)
    return movie_frame(statistics.median(greys)) if greys else None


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

    # The picture's direction: upright and not mirrored where the page is in
    # view, its bar moving to the right from frame to frame.
    failures += upright_failures(QUAD_FRAME, os.path.join(present, f"frame-{QUAD_FRAME:04d}.png"), quad, PLANE)
    places = []
    for frame in range(FOUND_FRAME + 15, LOST_FRAME - 5, 3):
        path = os.path.join(present, f"frame-{frame:04d}.png")
        if os.path.exists(path):
            frame_quad = on_screen(true_quad(args.fixture, frame), (frame_width, frame_height), (screen_width, screen_height))
            places.append((shown_movie_frame(path, frame_quad), movie_on_plane(path, frame_quad, PLANE)[4]))
    failures += rightward_failures(places)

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
