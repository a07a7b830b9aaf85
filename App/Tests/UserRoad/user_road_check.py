"""The app as a user meets it, checked in its presented frames: the player
runs the app's own data folder (nothing added, hidden or moved) with
scripted touches, the device's back key, rotations, a return from the
background and recorded camera frames, against the loopback catalog
service, on the 320 x 480 point screen at 60 ticks a second. The runs:

- "down" (no service listens): the start screen shows the app's name and,
  for the whole run, a status of several lines (why, and what to do); the
  device's back key there leaves the app (the frames stop);
- "garbage" (the version reply is not JSON): the start screen shows its
  status, another text than the offline one;
- "console" (no service, the on-screen console switched on): the console's
  box with its lines covers the top half of the start screen;
- "reconnected" (no service at the first start; it comes up while the app
  is in the background): back in the app, the start-up runs again and the
  tutorial shows;
- "sizes" (the first start on a retina screen of 320 x 480 points at 2
  pixels a point, and on a small screen of 240 x 320 pixels): the
  tutorial's bar is as tall as the phone layout's 50 points at the
  screen's scale (100 pixels on the retina screen, not half of that), and
  on the small screen no taller than two thirds of it, so the layout fits;
- "console" on other screens (a small, a retina and a tablet one, and the
  phone's, upright and then turned): the console's lines, wider than its
  box, wrap inside it, as tall as the phone's text at the screen's scale;
- "viewfinder" (home on a small, two retina and a tablet screen, upright
  and then turned to landscape while it shows): the viewfinder's corners
  frame a square in the middle of the camera's view, clear of the bars
  above and below it, in both shapes;
- "road" (the service up, a home whose tutorial was seen): the start screen
  shows the status while it syncs; home shows the catalog's tiles with their
  names on them; a tap on Atlas opens its content list (its bar with the
  entry's name); Download on item 3's panel gives it Open; a tap on the panel
  opens the tracked page, with its navigation bar over the camera's view;
  the bar's back control returns to the content list (the page's data set
  released: home tracks no page), whose back control returns home, where
  Atlas is now marked as the selected entry and the next code the camera
  sees (ITEM-0003, the camera's frames show the printed page first and its
  code after) is read and opens the page again; the device's
  back key returns to the content list; rotating to landscape and back keeps
  drawing (frames of both shapes, none black). The tap on the tile clicks:
  its sound is in the run's sound, which is silent before;
- "stalled" (the service up, item 3's file never answered; the camera
  films the page's code): home offers item 3's download, Download shows the
  downloading message without buttons, and once the download has timed out
  and said so the scanner reads the code again and the offer is back, so
  the reader is not left under the downloading message;
- "held" (home, the camera filming the printed page's frames, which run
  out: the camera holds its last frame, as one held still would; then the
  device turns to landscape): in both shapes the camera's view shows that
  frame covering the screen at its own aspect, not the upright view's
  part of it stretched across the wider screen;
- "movie" (the service up, item 3 a movie with its sound, the camera
  filming the page's code): home's offer downloads it, the video page plays
  it, heard; the device's back key leaves the page while it is heard, and
  the sound fades out over its last milliseconds instead of being cut off
  at full level (a click);
- "titles" (the service up, its two entries named in Japanese, "日本の味"
  and "味噌汁", and a long title on the list's first item): home's tiles
  show the names, each its own, and a tap on the second opens its content
  list, whose bar shows it; turned to landscape, the long title, cut in
  portrait, runs on into the wider panel.

Prints "user road: ok" when everything holds, else the failures."""
import argparse
import concurrent.futures
import os
import re
import shutil
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402
from ReservedPort import reserved_port  # noqa: E402
from RotationFrameCheck import lit_share  # noqa: E402
from ToneWav import float_wav  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "Road"))
from road_check import missing_in_order, start_service  # noqa: E402

LOG_PREFIX = "kyvex-host: "
OFFLINE_LINE = r"^Status at frame \d+: No connection\. "
ACCENT = (41, 77, 140)          # the start screen and the solid navigation bar
BACKDROP = (237, 237, 242)      # the content list's backdrop
THUMBNAILS = {"Botanica": (80, 200, 90), "Atlas": (40, 200, 90)}  # the service's thumbnail colours
MARK = (255, 199, 51)           # the selected entry's frame
# Screen places, in points from the top left.
STATUS = (20, 275, 300, 365)    # the start screen's status text
NAME = (60, 125, 260, 185)      # the start screen's name
CAPTIONS = {"Botanica": (25, 437, 135, 458), "Atlas": (165, 437, 275, 458)}  # the tiles' name bands
TILE_CENTRES = {"Botanica": (80, 380), "Atlas": (220, 380)}
ATLAS_MARK, BOTANICA_EDGE = (162, 400), (22, 400)  # the tiles' left edges
LIST_TITLE = (100, 12, 220, 38)  # the content list's bar title
LONG_TITLE = "Reading the stars with the naked eye on a clear night"  # item 12's, on the list's first panel
WIDE_TITLE = (200, 122, 360, 142)  # landscape: the first panel's title line beyond its portrait width
CONSOLE_LINES, CONSOLE_EMPTY, CONSOLE_BELOW = (20, 12, 300, 40), (160, 200), (160, 400)  # the console's box: 10 to 230
OPEN_BUTTON = (200, 446)        # item 3's panel: Open once its files are there (white before)
ATLAS_TAP, DOWNLOAD_TAP, PANEL_TAP, BACK_TAP = (220, 396), (265, 446), (100, 430), (49, 25)
OFFER_BUTTON, POPUP_BOX = (229, 309), (160, 200)  # home's download offer: its Download button; the popup's box
OFFER_BLUE, POPUP_GREY = (63, 114, 204), (38, 38, 43)
CLICK_WINDOW, QUIET_WINDOW = (1.9, 2.6), (0.3, 1.6)  # seconds of game time: the tile's tap is at 2 s
ROAD_LINES = [r"^Going to scene Home$", r"^Going to scene ContentList$",
              r"^Downloading the item from http://.*/files/items/3/main\.bin$", r"^Opening the tracked page Item 3$",
              r"^Data set loaded: .*/3/page\.xml$", r"^Going to scene ContentList$",
              r"^Data set released as its page closed: .*/3/page\.xml$", r"^Going to scene Home$",
              r"^DataMatrix read: ITEM-0003$", r"^Handheld: the device vibrates$", r"^Opening the tracked page Item 3$",
              r"^Data set loaded: .*/3/page\.xml$", r"^The device's back key$", r"^Going to scene ContentList$",
              r"^Data set released as its page closed: .*/3/page\.xml$"]


def tap(x, y):
    return ["touch 0 began %d %d" % (x, y), "frames 2", "touch 0 ended %d %d" % (x, y)]


def road_events():
    """Tick 120 the Atlas tile, 240 item 3's Download, 330 its panel, 480 the
    tracked page's back control, 600 the content list's; the code is read
    some 250 ticks after home shows again (600 are given); then the back
    key and the turns."""
    return (["frames 120"] + tap(*ATLAS_TAP) + ["frames 118"] + tap(*DOWNLOAD_TAP) + ["frames 88"] +
            tap(*PANEL_TAP) + ["frames 148"] + tap(*BACK_TAP) + ["frames 118"] + tap(*BACK_TAP) +
            ["frames 600", "back", "frames 90", "rotate 3", "frames 60", "rotate 1", "frames 60"])


def near(colour, expected, tolerance=10):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def light_pixels(pixel, box):
    """The places of text-light pixels (each channel above 200) in the box."""
    x0, y0, x1, y1 = box
    return {(x, y) for y in range(y0, y1) for x in range(x0, x1) if min(pixel(x, y)) > 200}


def dark_pixels(pixel, box):
    """The places of ink-dark pixels (each channel below 100) in the box."""
    x0, y0, x1, y1 = box
    return {(x, y) for y in range(y0, y1) for x in range(x0, x1) if max(pixel(x, y)) < 100}


def text_lines(points):
    """How many runs of rows hold light pixels (lines of text)."""
    rows = sorted({y for _, y in points})
    return sum(1 for i, y in enumerate(rows) if i == 0 or y != rows[i - 1] + 1)


def brightness(pixel, box):
    x0, y0, x1, y1 = box
    values = [sum(pixel(x, y)) / 3 for y in range(y0, y1, 2) for x in range(x0, x1, 2)]
    return sum(values) / len(values)


def screen_of(pixel):
    """Which screen a portrait frame shows, by its fixed parts."""
    if near(pixel(5, 100), ACCENT) and near(pixel(5, 470), ACCENT):
        return "start"
    if near(pixel(160, 5), ACCENT) and near(pixel(5, 70), BACKDROP):
        return "list"
    if all(near(pixel(*TILE_CENTRES[name]), colour) for name, colour in THUMBNAILS.items()):
        return "home"
    # The see-through bar over the camera's view: darker than the view below
    # it, its Home control lighter than the bar beside it.
    if brightness(pixel, (100, 42, 220, 48)) < 0.7 * brightness(pixel, (100, 54, 220, 60)) and \
            sum(pixel(300, 10)) > sum(pixel(240, 10)) + 20:
        return "page"
    return None


def run_player(args, name, home, events, service_options, ticks=1, device=None, camera=None, environment=None,
               service_after=None):
    """SERVICE_AFTER: a pattern of the player's output; the service starts
    once the player printed a line matching it, on a port that refused
    connections until then."""
    folder = os.path.join(args.work, name)
    os.makedirs(folder, exist_ok=True)
    server = None
    if service_after:
        port = reserved_port()
        address = "127.0.0.1:%d" % port
        service_options = service_options + ["--port", str(port)]
    elif service_options is None:
        address = "127.0.0.1:%d" % args.closed_port
    else:
        server, address = start_service(args.service, os.path.join(folder, "service"), service_options)
    present = os.path.join(folder, "frames")
    events_file = os.path.join(folder, "events.txt")
    with open(events_file, "w") as f:
        f.write("\n".join(events) + "\n")
    command = [args.player, "--data", args.data, "--home", home, "--frames", str(ticks), "--frame-rate", "60",
               "--present-dir", present, "--events", events_file, "--audio-wav", os.path.join(folder, "sound.wav")]
    if device:
        command += ["--device", device]
    if camera:
        command += ["--camera-frames", camera]
    output = []
    try:
        run = subprocess.Popen(command, env=dict(os.environ, KYVEX_APP_SERVER=address, **(environment or {})),
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        reader = threading.Thread(target=lambda: output.extend(run.stdout))
        reader.start()
        if service_after:
            deadline = time.time() + 60
            while run.poll() is None and time.time() < deadline and \
                    not any(re.search(service_after, line.removeprefix(LOG_PREFIX)) for line in list(output)):
                time.sleep(0.02)
            server, _ = start_service(args.service, os.path.join(folder, "service"), service_options)
        try:
            run.wait(timeout=280)
        except subprocess.TimeoutExpired:
            run.kill()
            raise
        reader.join()
    finally:
        if server:
            server.terminate()
            server.wait()
    with open(os.path.join(folder, "out.txt"), "w") as out:
        out.write("".join(output))
    lines = [line.rstrip("\n").removeprefix(LOG_PREFIX) for line in output]
    frames = sorted(os.path.join(present, n) for n in os.listdir(present)) if os.path.isdir(present) else []
    return run.returncode, lines, frames, folder


def start_status(frames, failures, name):
    """The last frame's status text places; every frame must be the start screen."""
    if not frames:
        failures.append(f"{name}: no presented frames")
        return set()
    for path in frames:
        _, _, pixel = load_png(path)
        if screen_of(pixel) != "start":
            failures.append(f"{name}: {os.path.basename(path)} is not the start screen")
            return set()
    _, _, pixel = load_png(frames[-1])
    if len(light_pixels(pixel, NAME)) < 50:
        failures.append(f"{name}: the start screen shows no name")
    status = light_pixels(pixel, STATUS)
    if len(status) < 50:
        failures.append(f"{name}: the start screen shows no status text ({len(status)} light pixels)")
    return status


def check_start_runs(args, failures):
    """The start screen offline and against a service that answers garbage."""
    results = {}
    for name, options in (("down", None), ("garbage", ["--fault", "catalog-version=badjson"])):
        home = os.path.join(args.work, name, "home")
        os.makedirs(home)
        # Offline, the back key at tick 60 leaves the app: no frames of the 60 ticks after it.
        events = ["frames 60"] + (["back", "frames 60"] if options is None else [])
        status, _, frames, _ = run_player(args, name, home, events, options, device=args.device)
        if status != 0:
            failures.append(f"{name}: the player ended with status {status}")
        if options is None and len(frames) > 35:
            failures.append(f"down: the back key on the start screen did not leave the app ({len(frames)} frames)")
        results[name] = start_status(frames, failures, name)
    if text_lines(results["down"]) < 2:
        failures.append("down: the offline status is not several lines (why, and what to do)")
    if results["down"] and len(results["down"] ^ results["garbage"]) < 50:
        failures.append("garbage: the start screen shows the same status as offline")

    home = os.path.join(args.work, "console", "home")
    os.makedirs(home)
    _, _, frames, _ = run_player(args, "console", home, ["frames 40"], None,
                                 environment={"KYVEX_APP_SHOW_CONSOLE": "1"})
    _, _, pixel = load_png(frames[-1])
    box, below = pixel(*CONSOLE_EMPTY), pixel(*CONSOLE_BELOW)
    if near(box, ACCENT) or not near(below, ACCENT) or len(light_pixels(pixel, CONSOLE_LINES)) < 50:
        failures.append(f"console: no console box with lines over the start screen: {box}, {below}")


def check_reconnected(args, failures):
    """The first start offline; the reader connects while the app is in the
    background, and back in it the start-up runs again, on to the tutorial."""
    home = os.path.join(args.work, "reconnected", "home")
    os.makedirs(home)
    # The service listens once the offline status is out; 4 s in the background leave it time to start.
    events = ["frames 60", "resign", "background", "frames 240", "foreground", "frames 240"]
    status, lines, frames, _ = run_player(args, "reconnected", home, events, [], service_after=OFFLINE_LINE)
    if status != 0:
        failures.append(f"reconnected: the player ended with status {status}")
    missing = missing_in_order(lines, [OFFLINE_LINE, r"^Status at frame \d+: Checking the connection\.\.\.$",
                                       r"^Catalog installed, version 6$", r"^Going to scene Tutorial$"])
    if missing:
        failures.append(f"reconnected: missing, in order: {missing}")
    shown = [screen for screen, _ in screens_in_order(frames)]
    if not frames or shown[:1] != ["start"] or screen_of(load_png(frames[-1])[2]) == "start":
        failures.append(f"reconnected: the screens were {shown}, expected the start screen, then the tutorial")


def bar_height(pixel, height):
    """The rows of accent colour from the top at the screen's left edge."""
    rows = 0
    while rows < height and near(pixel(2, rows), ACCENT):
        rows += 1
    return rows


def check_sizes(args, failures):
    """The first start's tutorial on a retina and on a small screen: its
    bar scaled with the screen."""
    for name, screen, expected in (("retina", "320x480@2", 100), ("small", "240x320@1", 33)):
        folder = os.path.join(args.work, name)
        os.makedirs(os.path.join(folder, "home"))
        profile = os.path.join(folder, "screen.profile")
        with open(profile, "w") as f:
            f.write("screen = %s\n" % screen)
        # The start-up waits for the service's answers in real time: a busy
        # machine may take many frames before the tutorial shows.
        _, lines, frames, _ = run_player(args, name, os.path.join(folder, "home"), ["frames 300"], [], device=profile)
        if not frames or missing_in_order(lines, [r"^Going to scene Tutorial$"]):
            failures.append(f"{name}: the tutorial did not show ({len(frames)} frames)")
            continue
        _, height, pixel = load_png(frames[-1])
        rows = bar_height(pixel, height)
        if abs(rows - expected) > 2:
            failures.append(f"{name}: on a {screen} screen the tutorial's bar is {rows} pixels tall, expected {expected}")


def png_width(path):
    with open(path, "rb") as f:
        return struct.unpack(">I", f.read(24)[16:20])[0]


def png_height(path):
    with open(path, "rb") as f:
        return struct.unpack(">I", f.read(24)[20:24])[0]


def layout_factor(width, height):
    """Pixels a layout unit takes: the phone layout of 320 x 480 units fits the screen whole."""
    return min(min(width, height) / 320, max(width, height) / 480)


def viewfinder_fault(path):
    """What is wrong with home's viewfinder in the frame, or None: its
    corners (light on the unlit camera view) must frame a square in the
    middle of the view between the scan hint (80 units from the top) and the
    publications (170 units from the bottom), as tall as half of it at the
    least, clear of both."""
    width, height, pixel = load_png(path)
    unit = layout_factor(width, height)
    top, bottom = round(80 * unit), height - round(170 * unit)
    light = light_pixels(pixel, (0, top, width, bottom))
    if not light:
        return f"no viewfinder in the {bottom - top}-pixel camera view"
    xs, ys = [x for x, _ in light], [y for _, y in light]
    side, across = max(ys) - min(ys) + 1, max(xs) - min(xs) + 1
    if min(ys) <= top + 1 or max(ys) >= bottom - 2:
        return f"the viewfinder (rows {min(ys)} to {max(ys)}) touches the bars at {top} and {bottom}"
    if side < (bottom - top) / 2 or abs(side - across) > 3 or abs(min(xs) + max(xs) + 1 - width) > 4:
        return f"the viewfinder is {across} x {side} pixels at {min(xs)}, {min(ys)} in a {width} x {bottom - top} view"
    return None


def check_viewfinder(args, failures):
    """Home on screens of other sizes, upright and turned to landscape while
    it shows: the viewfinder stays whole in the camera's view (no camera
    frames: the view is unlit, the corners stand out)."""
    for screen in ("240x320@1", "320x480@2", "375x667@2", "768x1024@1"):
        name = "viewfinder-" + screen.replace("@", "-")
        folder = os.path.join(args.work, name)
        os.makedirs(os.path.join(folder, "home", "Library", "Preferences"))
        with open(os.path.join(folder, "home", "Library", "Preferences", "defaults"), "w") as prefs:
            prefs.write("kyvex-defaults 1\ni tutorialSeen 1\n")
        profile = os.path.join(folder, "screen.profile")
        with open(profile, "w") as f:
            f.write("screen = %s\n" % screen)
        _, lines, frames, _ = run_player(args, name, os.path.join(folder, "home"),
                                         ["frames 150", "rotate 3", "frames 30"], [], device=profile)
        upright = [path for path in frames if png_width(path) < png_height(path)]
        if missing_in_order(lines, [r"^Going to scene Home$"]) or not upright or len(upright) == len(frames):
            failures.append(f"{name}: home did not show upright, then turned ({len(upright)} of {len(frames)} frames)")
            continue
        for shape, path in (("upright", upright[-1]), ("landscape", frames[-1])):
            fault = viewfinder_fault(path)
            if fault:
                failures.append(f"{name}: {shape} home, {os.path.basename(path)}: {fault}")


def console_fault(path):
    """What is wrong with the console's box over the start screen, or None:
    its lines (grey on the box, any channel above 150) stay inside the box,
    10 layout units from the screen's edges down to its half, and are as
    tall as the phone layout's text at the screen's scale."""
    width, height, pixel = load_png(path)
    unit = layout_factor(width, height)
    box = (round(10 * unit), round(10 * unit), width - round(10 * unit), round((height / unit // 2) * unit))
    # Down to 40 units below the box: the start screen's own texts lie further down.
    text = {(x, y) for y in range(0, box[3] + round(40 * unit)) for x in range(width) if min(pixel(x, y)) > 150}
    outside = [(x, y) for x, y in text if not (box[0] <= x < box[2] and box[1] <= y < box[3])]
    if outside:
        return f"{len(outside)} pixels of its text outside the box, as at {min(outside, key=lambda p: p[1])}"
    rows = sorted({y for _, y in text})
    runs, start = [], None
    for i, y in enumerate(rows):
        start = y if i == 0 or y != rows[i - 1] + 1 else start
        if i + 1 == len(rows) or rows[i + 1] != y + 1:
            runs.append(y - start + 1)
    if len(runs) < 3 or not 10 <= max(runs) / unit <= 18:
        return f"{len(runs)} lines, the tallest {max(runs, default=0) / unit:.1f} layout units (the phone's text is 14)"
    return None


def check_console_sizes(args, failures):
    """The console shown over the start screen on screens of other sizes,
    upright and then turned: its status lines are wider than the box."""
    for screen in ("320x480@1", "240x320@1", "320x480@2", "768x1024@2"):
        name = "console-" + screen.replace("@", "-")
        folder = os.path.join(args.work, name)
        os.makedirs(os.path.join(folder, "home"))
        profile = os.path.join(folder, "screen.profile")
        with open(profile, "w") as f:
            f.write("screen = %s\n" % screen)
        _, _, frames, _ = run_player(args, name, os.path.join(folder, "home"),
                                     ["frames 40", "rotate 3", "frames 20"], None,
                                     device=profile, environment={"KYVEX_APP_SHOW_CONSOLE": "1"})
        upright = [path for path in frames if png_width(path) < png_height(path)]
        if not upright or len(upright) == len(frames):
            failures.append(f"{name}: the start screen did not show upright, then turned ({len(frames)} frames)")
            continue
        for shape, path in (("upright", upright[-1]), ("landscape", frames[-1])):
            fault = console_fault(path)
            if fault:
                failures.append(f"{name}: {shape}, {os.path.basename(path)}: the console has {fault}")


def camera_frames(args):
    """The printed page, then the page with its code: the home scanner reads
    nothing for the first 120 camera frames after home shows."""
    folder = os.path.join(args.work, "camera")
    os.makedirs(folder)
    sources = [os.path.join(args.page, "frames", n) for n in sorted(os.listdir(os.path.join(args.page, "frames")))]
    coded = os.path.join(args.page, "coded", "frames")
    sources += [os.path.join(coded, n) for n in sorted(os.listdir(coded))]
    for i, source in enumerate(sources):
        os.symlink(source, os.path.join(folder, "frame-%04d.png" % i))
    return folder


def screens_in_order(frames):
    """(screen, first frame path) for each run of frames showing one screen; rotated frames are "landscape"."""
    runs = []
    for path in frames:
        width, height, pixel = load_png(path)
        screen = "landscape" if width > height else screen_of(pixel)
        if screen and (not runs or runs[-1][0] != screen):
            runs.append((screen, path))
    return runs


def check_road_frames(frames, failures):
    runs = screens_in_order(frames)
    order = ["start", "home", "list", "page", "list", "home", "page", "list", "landscape"]
    at, found = 0, {}
    for screen, path in runs:
        if at < len(order) and screen == order[at]:
            found.setdefault(screen, []).append(path)
            at += 1
    if at < len(order):
        failures.append(f"road: the screens were {[s for s, _ in runs]}, expected in order {order}")
        return
    first_status = None
    for path in frames:
        _, _, pixel = load_png(path)
        if screen_of(pixel) == "start" and len(light_pixels(pixel, STATUS)) >= 50:
            first_status = path
            break
    if first_status is None:
        failures.append("road: no start frame shows the status while the catalog syncs")
    _, _, pixel = load_png(found["home"][0])
    captions = {name: light_pixels(pixel, box) for name, box in CAPTIONS.items()}
    if any(len(points) < 15 for points in captions.values()) or \
            len(captions["Botanica"] ^ captions["Atlas"]) < 15:
        failures.append(f"road: the home tiles do not show their entries' names: {[len(p) for p in captions.values()]}")
    _, _, pixel = load_png(found["list"][0])
    if len(light_pixels(pixel, LIST_TITLE)) < 30:
        failures.append("road: the content list's bar shows no entry name")
    index = {path: i for i, path in enumerate(frames)}
    between = frames[index[found["list"][0]]:index[found["page"][0]]]
    if not any(near(load_png(path)[2](*OPEN_BUTTON), ACCENT) for path in between):
        failures.append("road: item 3's panel never showed Open after its download")
    _, _, pixel = load_png(found["home"][1])
    if not near(pixel(*ATLAS_MARK), MARK) or near(pixel(*BOTANICA_EDGE), MARK):
        failures.append(f"road: back home, Atlas is not the marked entry: {pixel(*ATLAS_MARK)}, {pixel(*BOTANICA_EDGE)}")
    rotated = frames[index[found["landscape"][0]]:]
    for path in rotated:
        size, share = lit_share(path)
        if share < 0.5:
            failures.append(f"road: {os.path.basename(path)} ({size[0]} x {size[1]}) is mostly black: {share:.2f}")
            break
    if load_png(rotated[-1])[:2] != (320, 480):
        failures.append("road: the last frame is not portrait again")


def check_click(folder, failures):
    rate, samples = float_wav(os.path.join(folder, "sound.wav"))
    def loudest(window):
        part = samples[int(window[0] * rate):int(window[1] * rate)]
        return max((abs(s) for s in part), default=0.0)
    if loudest(QUIET_WINDOW) > 0.01 or loudest(CLICK_WINDOW) < 0.1:
        failures.append(f"road: the tile's click is not heard: {loudest(QUIET_WINDOW):.3f} before, "
                        f"{loudest(CLICK_WINDOW):.3f} at the tap")


def check_titles(args, failures):
    """Catalog names in Japanese, which the app's font lacks, drawn on the
    tiles and in the content list's bar."""
    home = os.path.join(args.work, "titles", "home")
    os.makedirs(os.path.join(home, "Library", "Preferences"))
    with open(os.path.join(home, "Library", "Preferences", "defaults"), "w") as prefs:
        prefs.write("kyvex-defaults 1\ni tutorialSeen 1\n")
    names = {"Botanica": "日本の味", "Atlas": "味噌汁"}  # entries 2 and 1
    options = ["--version", "5", "--entry-name", "2=" + names["Botanica"], "--entry-name", "1=" + names["Atlas"],
               "--item-title", "12=" + LONG_TITLE]
    status, _, frames, _ = run_player(args, "titles", home, ["frames 120"] + tap(*ATLAS_TAP) +
                                      ["frames 60", "rotate 3", "frames 30"], options)
    if status != 0:
        failures.append(f"titles: the player ended with status {status}")
    shown = dict(reversed(screens_in_order(frames)))
    if "home" not in shown or "list" not in shown:
        failures.append(f"titles: the screens were {[s for s, _ in screens_in_order(frames)]}, expected home, then list")
        return
    _, _, pixel = load_png(shown["home"])
    captions = {name: light_pixels(pixel, box) for name, box in CAPTIONS.items()}
    if any(len(points) < 15 for points in captions.values()) or \
            len(captions["Botanica"] ^ captions["Atlas"]) < 15:
        failures.append(f"titles: the home tiles do not show {list(names.values())}: "
                        f"{[len(p) for p in captions.values()]} light pixels")
    _, _, pixel = load_png(shown["list"])
    if len(light_pixels(pixel, LIST_TITLE)) < 30:
        failures.append(f"titles: the content list's bar does not show {names['Atlas']}")
    width, _, pixel = load_png(frames[-1])
    if width != 480 or len(dark_pixels(pixel, WIDE_TITLE)) < 30:
        failures.append(f"titles: turned to landscape, the first panel's long title does not widen with it "
                        f"(frame {width} wide)")


def check_stalled(args, failures):
    """A download whose server never answers, started from home's offer,
    times out and the offer comes back (the stall time-out is 10 s)."""
    home = os.path.join(args.work, "stalled", "home")
    os.makedirs(os.path.join(home, "Library", "Preferences"))
    with open(os.path.join(home, "Library", "Preferences", "defaults"), "w") as prefs:
        prefs.write("kyvex-defaults 1\ni tutorialSeen 1\n")
    options = ["--page", os.path.join(args.page, "coded"), "--fault", "3/main.bin=stall"]
    status, _, frames, _ = run_player(args, "stalled", home, ["frames 300"] + tap(*OFFER_BUTTON) + ["frames 1200"],
                                      options, camera=os.path.join(args.page, "coded", "frames"))
    if status != 0:
        failures.append(f"stalled: the player ended with status {status}")
    def offered(path):
        return near(load_png(path)[2](*OFFER_BUTTON), OFFER_BLUE)
    def message(path):
        _, _, pixel = load_png(path)
        return near(pixel(*POPUP_BOX), POPUP_GREY) and not near(pixel(*OFFER_BUTTON), OFFER_BLUE)
    # The tap is at tick 300, in frame 150.
    before = [i for i, path in enumerate(frames[:150]) if offered(path)]
    waiting = next((i for i in range(150, len(frames)) if message(frames[i])), None)
    if not before or waiting is None:
        failures.append(f"stalled: home did not offer item 3's download ({len(before)} frames) "
                        f"and show the downloading message after Download ({waiting})")
    elif not any(offered(path) for path in frames[waiting:]):
        failures.append(f"stalled: the downloading message stayed up from {os.path.basename(frames[waiting])} "
                        f"to the run's end, {len(frames) - waiting} frames")


def view_difference(path, camera):
    """The median colour difference between the camera's view in the frame
    (the rows between home's scan hint, 80 layout units from the top, and
    its publications, 170 from the bottom) and the camera frame scaled to
    cover the screen, keeping its aspect, cut evenly on both sides."""
    width, height, pixel = load_png(path)
    frame_width, frame_height, frame_pixel = load_png(camera)
    scale = max(width / frame_width, height / frame_height)
    left, top = (width - frame_width * scale) / 2, (height - frame_height * scale) / 2
    unit = layout_factor(width, height)
    differences = []
    for y in range(round(85 * unit), height - round(175 * unit), 4):
        for x in range(4, width - 4, 4):
            source = frame_pixel(min(int((x + 0.5 - left) / scale), frame_width - 1),
                                 min(int((y + 0.5 - top) / scale), frame_height - 1))
            differences.append(sum(abs(a - b) for a, b in zip(pixel(x, y), source)) / 3)
    return sorted(differences)[len(differences) // 2]


def check_held(args, failures):
    """Home turned to landscape once the camera holds its last frame."""
    home = os.path.join(args.work, "held", "home")
    os.makedirs(os.path.join(home, "Library", "Preferences"))
    with open(os.path.join(home, "Library", "Preferences", "defaults"), "w") as prefs:
        prefs.write("kyvex-defaults 1\ni tutorialSeen 1\n")
    camera = os.path.join(args.page, "frames")
    last = os.path.join(camera, sorted(os.listdir(camera))[-1])
    # The 120 camera frames run out some 250 ticks after home shows.
    _, lines, frames, _ = run_player(args, "held", home, ["frames 400", "rotate 3", "frames 30"], [], camera=camera)
    upright = [path for path in frames if png_width(path) < png_height(path)]
    if missing_in_order(lines, [r"^Going to scene Home$"]) or not upright or len(upright) == len(frames):
        failures.append(f"held: home did not show upright, then turned ({len(upright)} of {len(frames)} frames)")
        return
    for shape, path in (("upright", upright[-1]), ("landscape", frames[-1])):
        difference = view_difference(path, last)
        if difference > 20:
            failures.append(f"held: {shape} home, {os.path.basename(path)}: the camera's view is not its held frame "
                            f"covering the screen (median difference {difference:.0f} of 255)")


def check_movie(args, failures):
    """Back from a video page while its movie is heard."""
    home = os.path.join(args.work, "movie", "home")
    os.makedirs(os.path.join(home, "Library", "Preferences"))
    with open(os.path.join(home, "Library", "Preferences", "defaults"), "w") as prefs:
        prefs.write("kyvex-defaults 1\ni tutorialSeen 1\n")
    movie = os.path.join(args.work, "movie", "tone.mkv")  # 10 s, a 1000 Hz tone at half of full scale
    subprocess.run([args.movie_tool, movie, "--frames", "100", "--fps", "10", "--size", "64x64", "--sound"], check=True,
                   stdout=subprocess.DEVNULL)
    options = ["--page", os.path.join(args.page, "coded"), "--page-kind", "page-video", "--page-media", movie]
    status, lines, _, folder = run_player(args, "movie", home, ["frames 300"] + tap(*OFFER_BUTTON) +
                                          ["frames 400", "back", "frames 60"], options, device=args.device,
                                          camera=os.path.join(args.page, "coded", "frames"))
    missing = missing_in_order(lines, [r"^Going to scene VideoPage$", r"^The device's back key$",
                                       r"^Going to scene ContentList$"])
    if status != 0 or missing:
        failures.append(f"movie: the player ended with status {status}; missing, in order: {missing}")
        return
    rate, samples = float_wav(os.path.join(folder, "sound.wav"))
    heard = [i for i, sample in enumerate(samples) if abs(sample) > 0.05]
    if not heard or heard[-1] - heard[0] < 2 * rate:
        failures.append(f"movie: the movie's sound was not heard for two seconds ({len(heard)} loud samples)")
        return
    # The half millisecond up to the last loud sample (half a period of the
    # tone, so a cut holds its peak, 0.5): under a fade of 2.5 ms, at most
    # 30 % of the peak.
    last = heard[-1]
    tail = max(abs(sample) for sample in samples[last - rate // 2000:last + 1])
    if tail > 0.3:
        failures.append(f"movie: the sound is cut off at {last / rate:.3f} s: {tail:.2f} in its last half millisecond")


def check_road(args, failures):
    home = os.path.join(args.work, "road", "home")
    os.makedirs(os.path.join(home, "Library", "Preferences"))
    with open(os.path.join(home, "Library", "Preferences", "defaults"), "w") as prefs:
        prefs.write("kyvex-defaults 1\ni tutorialSeen 1\n")
    status, lines, frames, folder = run_player(args, "road", home, road_events(), ["--page", os.path.join(args.page, "coded")],
                                               device=args.device, camera=camera_frames(args))
    if status != 0:
        failures.append(f"road: the player ended with status {status}")
    missing = missing_in_order(lines, ROAD_LINES)
    if missing:
        failures.append(f"road: missing, in order: {missing}")
    check_road_frames(frames, failures)
    check_click(folder, failures)


def main():
    parser = argparse.ArgumentParser()
    for option in ("--player", "--movie-tool", "--data", "--service", "--page", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    args.closed_port = reserved_port()
    args.device = os.path.join(args.work, "back-button.profile")  # a device with a hardware back key
    with open(args.device, "w") as profile:
        profile.write("backButton = yes\n")
    failures = []
    with concurrent.futures.ThreadPoolExecutor(3) as pool:
        for run in [pool.submit(check, args, failures)
                    for check in (check_start_runs, check_road, check_stalled, check_titles, check_reconnected,
                                  check_sizes, check_viewfinder, check_console_sizes, check_held,
                                  check_movie)]:
            run.result()
    if failures:
        print("user road: failed\n" + "\n".join(failures))
        return 1
    print("user road: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
