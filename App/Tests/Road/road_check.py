"""The app's road from a scanned code to its opened content, end to end, for
one item of each kind. Each run starts the player on the app's scenes (with
the road's frame marks, App/Tests/Road/Scripts) over recorded camera frames
of the coded page (its DataMatrix reads "ITEM-0003", item 3) against a
catalog service of its own that serves item 3 as that kind, on a home whose
tutorial was seen and whose selected catalog entry is the page's; the sound
goes to a WAV file. Nothing in the app is hidden, moved or replaced: a tap
script presses the dialogs' buttons, the checks read the log, the presented
frames, the sound file and the files on disk.

- audio: the page is scanned, the download offered and accepted (the item's
  sound, data-set description and data in that order, the sound's MD5 the
  catalog's Checksum), the tracked page's scene opens (its AR camera's
  focus and torch settings applied), the page is found and then leaves the camera's view. Two seconds after the page was found no
  popup covers the screen and the speaker stands on the page, with the
  item's long title shown on the page below it and clear of it (no title
  ink runs under the speaker box's front edge); the sound file
  holds the item's 440 Hz tone while the page is in view and silence once it
  is lost.
- signed audio: the same road for a sound whose URL ends in a query (a
  signed link's token): the file is stored under its path's name and its
  tone is heard.
- video: the item's files are on the device; the video page opens (its AR
  camera's settings applied). Two
  seconds after the page was found no popup covers it; the movie shows on
  the page upright (its blue band at the page's top edge, its text at the
  left) with its bar moving to the right, its 1000 Hz sound plays; out of
  view for more than two seconds it pauses (silence, the position stops);
  back in view it resumes from where it was, sound and all.
- video tap: on the video page, a tap on the page while its movie plays
  switches to full-screen playback: the movie covers the presented frames,
  fitted over black and upright, its bar moving to the right.
- bundle: the item's files (a 3D model bundle) are on the device; its scene
  shows (the house on its ground before its sky) with no popup over it two
  seconds on.
- update: the catalog's next version has a new sound for item 3, whose
  transfer is cut: the update is offered and accepted, fails, and the
  item's files stay byte for byte as they were (nothing half-downloaded is
  left beside them); run again with the transfer whole, the update replaces
  them with the new sound and the item opens.

Prints "road: ok" when everything holds, else the failures."""
import argparse
import concurrent.futures
import hashlib
import math
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "TrackedPage"))
sys.path.insert(0, os.path.join(HERE, "..", "VideoPage"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402
from ToneWav import float_wav, write as write_tone, zero_crossing_hertz  # noqa: E402
from tracked_page_check import on_screen, true_quad  # noqa: E402
from video_page_check import (movie_frame, movie_on_plane, page_point, plane_samples, rightward_failures,  # noqa: E402
                              shown_movie_frame, upright_failures)

LOG_PREFIX = "kyvex-host: "
TAP_TICKS = 600            # display-link ticks the tap script takes
# Presented frames the app may take, on a busy machine, before its page's
# scene starts the camera: its start-up sync, the scan and the download
# keep to the wall clock, and the camera's frames count from its start.
# The runs last that much beyond their camera frames, the camera holding
# its last frame meanwhile, so that a late start leaves every stretch whole.
START_FRAMES = 150
QUAD_FRAME = 30            # of the coded sequence: the page barely moves, so its quad stands for every frame
SETTLE = 2.0               # seconds after the content shows, by when no popup may cover it
SOUND_LEVEL = 0.1          # RMS a quarter second at least while the item's sound plays (a full tone is 0.35)
SILENCE_LEVEL = 0.001      # RMS at most while it must not
WINDOW = 0.25              # seconds a sound measure
PAUSE_DELAY = 2.0          # seconds out of view before the video pauses
ITEM_FILES = ["/files/items/3/narration.wav", "/files/items/3/page.xml", "/files/items/3/page.dat"]
VIDEO_PLANE = (0.1, 0.1, 0.9, 0.9)  # the video page's plane on the page: 16 x 12 cm in the middle of 20 x 15
LONG_TITLE = "The pressed fern of the northern valley, narrated by the curator herself"


# --- the runs -------------------------------------------------------------

def start_service(service, folder, options):
    """Starts the catalog service script SERVICE over a fresh FOLDER with OPTIONS;
    returns the server process and the address it listens on."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    server = subprocess.Popen([sys.executable, service, "--folder", folder, "--limit", "120"] + options)
    port = os.path.join(folder, "port")
    deadline = time.time() + 30
    while not os.path.exists(port) and time.time() < deadline:
        time.sleep(0.05)
    return server, "127.0.0.1:" + open(port).read().strip()


def run_logged(options, server, address, folder, environment=None, timeout=240):
    """Runs the player with OPTIONS against the catalog service SERVER at
    ADDRESS (stopped afterwards), with ENVIRONMENT added to its own, and keeps
    its output in FOLDER/out.txt; returns its exit status and its log lines
    (without the engine's prefix). The ticks keep to the wall clock, as the
    scanner's reads and a movie's frames do."""
    try:
        run = subprocess.run(options + ["--frame-rate", "60"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             env=dict(os.environ, KYVEX_APP_SERVER=address, **(environment or {})), text=True,
                             timeout=timeout)
    finally:
        server.terminate()
        server.wait()
    with open(os.path.join(folder, "out.txt"), "w") as out:
        out.write(run.stdout)
    return run.returncode, [line.removeprefix(LOG_PREFIX) for line in run.stdout.splitlines()]


def camera_frames(args, folder, stretches):
    """A camera sequence of STRETCHES, (frames, page shown) each: the coded
    page to and fro while shown, the background alone while not."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    index = 0
    for count, shown in stretches:
        for i in range(count):
            if shown:
                c = i % 118
                source = os.path.join(args.page, "frames", f"frame-{c if c < 60 else 118 - c:03d}.png")
            else:
                source = os.path.join(args.fixture, "frames", f"frame-{min(i, 29):03d}.png")
            os.symlink(os.path.abspath(source), os.path.join(folder, f"frame-{index:04d}.png"))
            index += 1
    return folder


def download_taps(folder):
    """The road's user: a tap on the download (or update) dialog's Download
    button (its second button, centred at 230, 310 points on the 320 x 480
    screen) every ten display-link ticks for TAP_TICKS, so whenever the
    dialog shows, the next tap presses it. Elsewhere the spot holds nothing
    to tap: the home scene has no buttons, the popup's panel takes the tap
    and the tracked page's mode button is below it."""
    path = os.path.join(folder, "download-taps.txt")
    with open(path, "w") as script:
        script.write("touch 0 began 230 310\nframes 2\ntouch 0 ended 230 310\nframes 8\n" * (TAP_TICKS // 10))
    return path


def new_home(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "Library", "Preferences"))
    with open(os.path.join(folder, "Library", "Preferences", "defaults"), "w") as prefs:
        prefs.write("kyvex-defaults 1\ni tutorialSeen 1\ni selectedEntry 1\n")
    return folder


class Run:
    """One player run and what it left: its log (frame marks parsed), the
    service's requests, its presented frames and its sound."""

    def __init__(self, args, name, home, options, stretches, taps=False, seed=False, events=None):
        self.name, self.home = name, home
        folder = os.path.join(args.work, name)
        server, address = start_service(args.service, os.path.join(folder, "service"), ["--page", args.page] + options)
        self.port, served = address.split(":")[1], os.path.join(folder, "service", "files")
        self.present, self.wav = os.path.join(folder, "frames"), os.path.join(folder, "sound.wav")
        shutil.rmtree(self.present, ignore_errors=True)
        if seed:
            for name_ in ("page.xml", "page.dat", os.path.basename(seed)):
                os.makedirs(os.path.join(home, "Documents", "3"), exist_ok=True)
                shutil.copy(os.path.join(served, "items", "3", name_), os.path.join(home, "Documents", "3", name_))
        camera = camera_frames(args, os.path.join(folder, "camera"), stretches)
        # A frame for each camera frame (two display-link ticks each) and
        # the app's start, counted after the event script's ticks where
        # there is one: the download taps, or EVENTS (its path and ticks).
        events = (download_taps(folder), TAP_TICKS) if taps else events
        frames = max(10, sum(count for count, _ in stretches) + START_FRAMES - (events[1] // 2 if events else 0))
        self.status, self.lines = run_logged(
            [args.player, "--data", args.data, "--home", home, "--camera-frames", camera, "--frames", str(frames),
             "--present-dir", self.present, "--audio-wav", self.wav] + (["--events", events[0]] if events else []),
            server, address, folder)
        self.requests = open(os.path.join(folder, "service", "requests.log")).read().splitlines()
        self.served = served
        self.times, self.scenes, self.video = {}, {}, {}
        self.events = []  # (frame, line) of the lines a frame logged
        pending, video = [], None
        for line in self.lines:
            mark = re.fullmatch(r"Road: frame (\d+) time (\S+) scene (\S*) done", line)
            state = re.fullmatch(r"Road: video state (\d) position (\S+)", line)
            if state:
                video = (int(state.group(1)), None if state.group(2) == "-" else float(state.group(2)))
            elif mark:
                frame = int(mark.group(1))
                self.times[frame], self.scenes[frame] = float(mark.group(2)), mark.group(3)
                self.events += [(frame, text) for text in pending]
                if video:
                    self.video[frame] = video
                pending, video = [], None
            else:
                pending.append(line)

    def frames_of(self, pattern):
        return [frame for frame, text in self.events if re.search(pattern, text)]

    def first(self, pattern):
        found = self.frames_of(pattern)
        return found[0] if found else None

    def frame_at(self, seconds):
        """The first frame whose game time is SECONDS or later."""
        return next((f for f in sorted(self.times) if self.times[f] >= seconds), None)

    def png(self, frame):
        path = os.path.join(self.present, f"frame-{frame:04d}.png")
        return path if os.path.exists(path) else None


def missing_in_order(lines, patterns):
    at = 0
    for pattern in patterns:
        found = next((i for i in range(at, len(lines)) if re.search(pattern, lines[i])), None)
        if found is None:
            return pattern
        at = found + 1
    return None


# --- what the frames show ---------------------------------------------------

# The message popup's panel: 300 x 220 pixels in the screen's middle, a
# bluish dark grey (10 %, 10 %, 12 %) at 90 % over what lies beneath.
def popup_shown(path):
    width, height, pixel = load_png(path)
    left, top = width // 2 - 140, height // 2 - 100
    rows = range(top, top + 200, 10)
    dark = [sum(1 for x in range(left, left + 280, 2) if panel_like(pixel(x, y))) / 140 for y in rows]
    return sum(dark) / len(dark) > 0.85


def panel_like(rgb):
    r, g, b = rgb
    return max(r, g, b) < 60 and abs(r - g) <= 2 and 3 <= b - r <= 7


def page_quad(args, path):
    frame_width, frame_height, _ = load_png(os.path.join(args.page, "frames", "frame-000.png"))
    screen_width, screen_height, _ = load_png(path)
    return on_screen(true_quad(args.page, QUAD_FRAME), (frame_width, frame_height), (screen_width, screen_height))


def speaker_share(args, path):
    """The share of the page showing the speaker's tinted greys (the page's own are neutral)."""
    samples = plane_samples(path, page_quad(args, path), (0, 0, 1, 1))
    tinted = sum(1 for _, _, (r, g, b) in samples if 6 <= b - r <= 30 and abs(g - r) <= 8)
    return tinted / len(samples)


def title_ink(rgb):
    """The title's blue ink (41, 77, 140), not the ring's lighter blue nor the page's greys."""
    r, g, b = rgb
    return b >= r + 40 and g < 110 and r < 90 and g - r < 45


def speaker_box(rgb):
    r, g, b = rgb
    return max(rgb) < 60 and 5 <= b - r <= 15 and abs(g - r) <= 5


def title_under_speaker(path, gap=6, tall=100):
    """(title ink pixels in the frame, columns where title ink touches the
    speaker box's lower edge): in each column where the box shows as a tall
    run, the GAP pixels below it must be free of the title, which else runs
    on under the box."""
    width, height, pixel = load_png(path)
    touching = 0
    for x in range(width):
        run, bottom = 0, None
        for y in range(height):
            run = run + 1 if speaker_box(pixel(x, y)) else 0
            if run >= tall:
                bottom = y
        if bottom is not None and any(title_ink(pixel(x, y)) for y in range(bottom + 1, min(height, bottom + 1 + gap))):
            touching += 1
    ink = sum(1 for y in range(0, height, 2) for x in range(0, width, 2) if title_ink(pixel(x, y)))
    return ink, touching


def house_shown(path):
    """The bundle's scene: its sky above, its ground below, the red roof and cream walls between."""
    width, height, pixel = load_png(path)
    colours = [pixel(x, y) for y in range(0, height, 4) for x in range(0, width, 4)]
    share = (lambda test: sum(1 for c in colours if test(*c)) / len(colours))
    sky = share(lambda r, g, b: b > 200 and 110 < r < 170 and 160 < g < 215)
    ground = share(lambda r, g, b: g > r + 30 and g > b + 30)
    roof = share(lambda r, g, b: r > 90 and r > g + 50 and r > b + 50)
    walls = share(lambda r, g, b: r > 150 and g > 140 and 80 < b < r - 20)
    return sky > 0.2 and ground > 0.05 and roof > 0.01 and walls > 0.01, (sky, ground, roof, walls)


# --- what the sound file holds ----------------------------------------------

class Sound:
    def __init__(self, path):
        self.rate, self.samples = float_wav(path)

    def window(self, start, seconds=WINDOW):
        return self.samples[int(start * self.rate):int((start + seconds) * self.rate)]

    def rms(self, start, seconds=WINDOW):
        part = self.window(start, seconds)
        return math.sqrt(sum(x * x for x in part) / len(part)) if part else 0.0

    def levels(self, start, end):
        """RMS of each window from START to END (seconds)."""
        count = int((end - start) / WINDOW)
        return [self.rms(start + i * WINDOW) for i in range(count)]

    def hertz(self, start, seconds=0.5):
        return zero_crossing_hertz(self.window(start, seconds), self.rate)


def sound_failures(what, sound, start, end, hertz):
    """The tone of HERTZ from START to END (seconds), at a level above silence throughout."""
    levels = sound.levels(start, end)
    if not levels or min(levels) < SOUND_LEVEL:
        return [f"{what}: the sound from {start:.2f} s to {end:.2f} s is not the item's throughout: {levels}"]
    measured = sound.hertz(start)
    if abs(measured - hertz) > 0.03 * hertz:
        return [f"{what}: the sound at {start:.2f} s is {measured:.0f} Hz, expected {hertz}"]
    return []


def silence_failures(what, sound, start, end):
    levels = sound.levels(start, end)
    if not levels or max(levels) > SILENCE_LEVEL:
        return [f"{what}: not silent from {start:.2f} s to {end:.2f} s: {levels}"]
    return []


# --- the checks of each run -------------------------------------------------

def run_failures(run, scene):
    failures = [] if run.status == 0 else [f"the player ended with status {run.status}"]
    if run.first(r"^Going to scene " + scene + "$") is None:
        failures.append(f"the scene {scene} was not opened")
    return failures


def settled_failures(run, shown_frame, content_check):
    """No popup SETTLE seconds after SHOWN_FRAME (the frame the content showed
    in) and in the second after, and the content in the first of those frames."""
    settled = run.frame_at(run.times[shown_frame] + SETTLE)
    path = run.png(settled) if settled else None
    if path is None:
        return [f"no presented frame {SETTLE} s after frame {shown_frame}"]
    covered = [f for f in range(settled, settled + 30, 5) if run.png(f) and popup_shown(run.png(f))]
    failures = [f"frames {covered}: a popup covers the content {SETTLE} s after it showed"] if covered else []
    failures += content_check(settled, path)
    return failures


def audio_run(args, home, name="audio", query=None):
    """The audio road on HOME, as run NAME; the sound's URL ends in "?QUERY" when given."""
    # The plain road's sound is the one the update runs serve; the signed
    # road, run beside them, writes its own.
    folder = os.path.join(args.work, name + "-sound") if query else args.work
    os.makedirs(folder, exist_ok=True)
    sound = os.path.join(folder, "narration.wav")
    write_tone(sound, 440, 12)
    signed = ["--media-query", query] if query else []
    run = Run(args, name, home, ["--page-media", sound, "--item-title", "3=" + LONG_TITLE] + signed,
              [(190, True), (70, False)], taps=True)
    failures = run_failures(run, "TrackedPage")
    suffix = "?" + query if query else ""
    missing = missing_in_order(run.lines, [
        r"^DataMatrix read: ITEM-0003$", r"^Not on the device; offering the download: " + LONG_TITLE + "$",
        r"^Road: offered Download in frame \d+$",
        r"^Downloading the item from http://.*/files/items/3/narration\.wav" + re.escape(suffix) + "$",
        r"^The item's new files are in place: .*/3$", r"^Opening the tracked page " + LONG_TITLE + "$",
        r"^Going to scene TrackedPage$", r"^Road: camera settings applied in TrackedPage$",
        r"^Data set loaded: .*/3/page\.xml$", r"^Trackable page found$"])
    if missing:
        failures.append(f"missing, in order: {missing}")
    paths = [re.sub(r"^GET http://[^/]+", "", r) for r in run.requests if "/files/items/" in r]
    if paths != [ITEM_FILES[0] + suffix] + ITEM_FILES[1:]:
        failures.append(f"the item's files were not asked for in order: {paths}")
    main_file = os.path.join(home, "Documents", "3", "narration.wav")
    catalog = sqlite3.connect(os.path.join(home, "Documents", "catalog-6.db"))
    (checksum,), = catalog.execute("SELECT Checksum FROM ContentItem WHERE Code = ?", ("ITEM-0003",)).fetchall()
    catalog.close()
    if not os.path.exists(main_file) or hashlib.md5(open(main_file, "rb").read()).hexdigest() != checksum:
        failures.append("the sound's MD5 is not the catalog's Checksum " + checksum)

    found, lost = run.first(r"^Trackable page found$"), None
    if found is not None:
        lost = next((f for f in run.frames_of(r"^Trackable page lost$") if f > found), None)
    if found is None or lost is None:
        return failures + [f"the page was not found and then lost ({found}, {lost})"]
    opened = run.first(r"^Going to scene TrackedPage$")
    loading = [f for f in range(opened + 2, found - 2) if run.png(f)]
    if not loading or not popup_shown(run.png(loading[0])):
        failures.append("the loading popup did not show as the page's scene opened (or the popup check sees nothing)")

    def speaker(frame, path):
        share = speaker_share(args, path)
        failures = [] if share > 0.08 else [f"frame {frame}: the speaker covers {share:.3f} of the page"]
        for later in range(frame, frame + 30, 5):
            ink, touching = title_under_speaker(run.png(later)) if run.png(later) else (0, 0)
            if ink < 200 or touching:
                failures.append(f"frame {later}: the title shows {ink} ink pixels, running under the speaker box in "
                                f"{touching} columns")
        return failures
    failures += settled_failures(run, found, speaker)
    before = run.png(loading[-1]) if loading else None
    if before and speaker_share(args, before) > 0.01:
        failures.append("the speaker shows before the page is found")

    sound_file = Sound(run.wav)
    found_at, lost_at = run.times[found], run.times[lost]
    failures += sound_failures("in view", sound_file, found_at + 0.2, lost_at - 0.1, 440)
    failures += silence_failures("lost", sound_file, lost_at + 0.2, lost_at + 2.0)
    return failures


def video_run(args):
    movie, home = args.movie, new_home(os.path.join(args.work, "video-home"))
    # In view 5 s, away 3 s (the video pauses after 2), back in view 2.5 s.
    run = Run(args, "video", home, ["--page-kind", "page-video", "--page-media", movie],
              [(150, True), (90, False), (75, True)], seed=movie)
    failures = run_failures(run, "VideoPage")
    missing = missing_in_order(run.lines, [r"^Going to scene VideoPage$", r"^Road: camera settings applied in VideoPage$"])
    if missing:
        failures.append(f"missing, in order: {missing}")
    founds, losts = run.frames_of(r"^Trackable page found$"), run.frames_of(r"^Trackable page lost$")
    found = founds[0] if founds else None
    lost = next((f for f in losts if found and f > found), None)
    again = next((f for f in founds if lost and f > lost), None)
    if None in (found, lost, again):
        return failures + [f"the page was not found, lost and found again: {founds}, {losts}"]

    playing = [f for f in sorted(run.video) if found < f < lost and run.video[f][0] == 3]
    if not playing:
        return failures + ["the video did not play while the page was in view"]
    first_shown = next((f for f in playing if run.png(f)), None)

    failures += settled_failures(run, first_shown,
                                 lambda frame, path: upright_failures(frame, path, page_quad(args, path), VIDEO_PLANE))
    # The bar's place in successive frames while the video plays.
    failures += rightward_failures([(shown_movie_frame(run.png(f), page_quad(args, run.png(f)), VIDEO_PLANE),
                                     movie_on_plane(run.png(f), page_quad(args, run.png(f)), VIDEO_PLANE)[4])
                                    for f in playing if run.png(f)])

    sound_file = Sound(run.wav)
    paused = next((f for f in sorted(run.video) if f > lost and run.video[f][0] == 1), None)
    if paused is None or not PAUSE_DELAY < run.times[paused] - run.times[lost] < PAUSE_DELAY + 0.3:
        failures.append(f"the video did not pause just after {PAUSE_DELAY} s out of view (lost {lost}, paused {paused})")
        return failures
    position = run.video[paused][1]
    failures += sound_failures("video in view", sound_file, run.times[first_shown] + 0.2, run.times[lost] - 0.1, 1000)
    failures += silence_failures("video paused", sound_file, run.times[paused] + 0.2, run.times[again] - 0.1)
    stopped = {run.video[f][1] for f in run.video if paused <= f < again}
    if len(stopped) != 1:
        failures.append(f"the position moved while paused: {sorted(stopped)}")
    resumed_frames = [f for f in sorted(run.video) if f > again and run.video[f][0] == 3]
    resumed = [run.video[f][1] for f in resumed_frames]
    # Finding the page again takes longer on a slow machine, so what is checked is that the video plays
    # on, from where it paused and at its own pace, for as long as the run shows it after that.
    shown_for = run.times[resumed_frames[-1]] - run.times[resumed_frames[0]] if resumed_frames else 0
    if (not resumed or not position <= resumed[0] < position + 0.5 or shown_for < 0.5
            or resumed[-1] - resumed[0] < shown_for - 0.2):
        failures.append(f"the video did not resume from {position}: {resumed[:3]}...{resumed[-1:]}")
    else:
        failures += sound_failures("video resumed", sound_file, run.times[again] + 0.3,
                                   run.times[max(run.times)] - 0.3, 1000)
    return failures


FULL_SCREEN_TAP_TICKS = 480  # when the page's video has played for a while, a late start (START_FRAMES) too


def full_screen_movie(path):
    """The 160 x 120 movie fitted to the 320 x 480 screen over black (320 x
    240 from row 120), upright: black above and below, the blue band on top;
    the movie frame its grey below the bar tells (modulo 19) and the red
    bar's mean column as a share of the width (None without it)."""
    width, height, pixel = load_png(path)
    if max(pixel(160, 60)) > 10 or max(pixel(160, 420)) > 10:
        return False, None, None
    r, g, b = pixel(240, 140)
    if not (b > 200 and r < 60 and g < 60):
        return False, None, None
    bar = [x for x in range(0, width, 2) if (lambda r, g, b: r > 200 and g < 60 and b < 60)(*pixel(x, 270))]
    greys = sorted(pixel(x, 340)[1] for x in range(20, 300, 10))
    return True, movie_frame(greys[len(greys) // 2]), (sum(bar) / len(bar) / width if bar else None)


def video_tap_run(args):
    """A tap on the page while its video plays: the movie plays full screen
    (the page's video says so), covering the presented frames upright with
    its bar moving to the right."""
    movie, home = args.movie, new_home(os.path.join(args.work, "video-tap-home"))
    frame_width, frame_height, _ = load_png(os.path.join(args.page, "frames", "frame-000.png"))
    quad = on_screen(true_quad(args.page, QUAD_FRAME), (frame_width, frame_height), (320, 480))
    x, y = page_point(quad, 0.5, 0.5)
    events = os.path.join(args.work, "video-tap.events")
    with open(events, "w") as script:
        script.write(f"frames {FULL_SCREEN_TAP_TICKS}\ntouch 0 began {x:.0f} {y:.0f}\nframes 2\n"
                     f"touch 0 ended {x:.0f} {y:.0f}\n")
    run = Run(args, "video-tap", home, ["--page-kind", "page-video", "--page-media", movie], [(200, True)],
              seed=movie, events=(events, FULL_SCREEN_TAP_TICKS + 2))
    failures = run_failures(run, "VideoPage")
    tapped = FULL_SCREEN_TAP_TICKS // 2
    full = [f for f in sorted(run.video) if f > tapped and run.video[f][0] == 7]
    if not full:
        return failures + [f"the tap at {x:.0f}, {y:.0f} did not play the movie full screen"]
    shown = [(f, full_screen_movie(run.png(f))) for f in full[5:] if run.png(f)]
    covered = [f for f, (movie_shown, _, _) in shown if not movie_shown]
    if not shown or covered:
        failures.append(f"frames {covered or 'none'} of the full-screen movie do not show it fitted and upright")
    failures += rightward_failures([(index, bar) for _, (_, index, bar) in shown])
    return failures


def bundle_run(args):
    home = new_home(os.path.join(args.work, "bundle-home"))
    run = Run(args, "bundle", home, ["--page-kind", "bundle", "--page-media", args.bundle], [(120, True)],
              seed=args.bundle)
    failures = run_failures(run, "BundleScene")
    shown = next((f for f in sorted(run.scenes) if run.scenes[f] == "BundleScene"), None)
    if shown is None:
        return failures + ["the bundle's scene never ran"]

    def house(frame, path):
        ok, shares = house_shown(path)
        return [] if ok else [f"frame {frame}: the bundle's house is not shown (sky, ground, roof, walls: {shares})"]
    return failures + settled_failures(run, shown, house)


def folder_digests(folder):
    return {name: hashlib.md5(open(os.path.join(folder, name), "rb").read()).hexdigest()
            for name in sorted(os.listdir(folder))} if os.path.isdir(folder) else {}


def update_runs(args, home):
    # The next version of the item's sound, under the same file name.
    update = os.path.join(args.work, "v7", "narration.wav")
    os.makedirs(os.path.dirname(update), exist_ok=True)
    write_tone(update, 660, 6)
    documents = os.path.join(home, "Documents")
    before = folder_digests(os.path.join(documents, "3"))
    options = ["--version", "7", "--page-media", os.path.join(args.work, "narration.wav"), "--page-update", update]
    cut = Run(args, "update-cut", home, options + ["--fault", "v7/narration.wav=truncate"], [(80, True)], taps=True)
    failures = [] if cut.status == 0 else [f"cut update: the player ended with status {cut.status}"]
    missing = missing_in_order(cut.lines, [r"^The main file is not the catalog's; offering the update: Item 3$",
                                           r"^Road: offered Update in frame \d+$",
                                           r"^Downloading the item from http://.*/files/items/3/v7/narration\.wav$",
                                           r"^Download failed: "])
    if missing:
        failures.append(f"cut update: missing, in order: {missing}")
    if not any(r.endswith("/files/items/3/v7/narration.wav") for r in cut.requests):
        failures.append("cut update: the new sound was never asked for")
    after = folder_digests(os.path.join(documents, "3"))
    if not before or after != before:
        failures.append(f"cut update: the item's files changed: {before} -> {after}")
    leftovers = [name for name in os.listdir(documents) if name.startswith("3.")]
    if leftovers:
        failures.append(f"cut update: left beside the item's files: {leftovers}")

    # The installed catalog names the first service's port: the second listens there too.
    retry = Run(args, "update", home, options + ["--port", cut.port], [(160, True)], taps=True)
    failures += ["update: " + f for f in run_failures(retry, "TrackedPage")]
    if missing_in_order(retry.lines, [r"^Road: offered Update in frame \d+$", r"^The item's new files are in place: ",
                                      r"^Opening the tracked page Item 3$", r"^Trackable page found$"]):
        failures.append("update: the update was not downloaded and the item opened")
    new = hashlib.md5(open(update, "rb").read()).hexdigest()
    if folder_digests(os.path.join(documents, "3")).get("narration.wav") != new:
        failures.append("update: the new sound is not in the item's folder")
    found = retry.first(r"^Trackable page found$")
    if found is not None:
        failures += ["update: " + f for f in sound_failures("the new sound", Sound(retry.wav), retry.times[found] + 0.3,
                                                            retry.times[found] + 1.5, 660)]
    return failures


def main():
    parser = argparse.ArgumentParser()
    for option in ("--player", "--data", "--service", "--page", "--fixture", "--movie", "--bundle", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    home = new_home(os.path.join(args.work, "home"))

    # Two roads side by side: the sound page and its update (one home), then
    # the video, bundle and signed sound items (homes of their own).
    def sound_road():
        return ([f"audio: {f}" for f in audio_run(args, home)] +
                [f"update: {f}" for f in update_runs(args, home)])

    def other_road():
        signed_home = new_home(os.path.join(args.work, "signed-home"))
        return ([f"video: {f}" for f in video_run(args)] + [f"video tap: {f}" for f in video_tap_run(args)] +
                [f"bundle: {f}" for f in bundle_run(args)] +
                [f"signed audio: {f}" for f in audio_run(args, signed_home, "signed-audio", "token=abc")])
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        roads = [pool.submit(sound_road), pool.submit(other_road)]
        failures = [failure for road in roads for failure in road.result()]
    if failures:
        print("road: failed\n" + "\n".join(failures))
        return 1
    print("road: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
