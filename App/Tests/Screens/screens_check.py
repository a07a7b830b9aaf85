"""The app's screens end to end: the player runs the app's scenes (with the
screens' probe, which logs scenes, tutorial pages, home tiles and content
panels) against the catalog service of catalog version 5 (two entries), on
the 320 x 480 point screen at 60 ticks a second of game time. It checks that

- a first run (empty home) syncs the catalog, shows the tutorial, pages
  through its 3 pages by scripted swipes, and its last page's button (shown
  on that page only) ends at home with TutorialSeen 1;
- home shows two tiles, and a presented frame shows each entry's thumbnail
  colour at its tile's centre;
- a first run turned to landscape on the tutorial's first page, swiped and
  turned back: each page fills the turned screen (its heading centred on
  it, no neighbour showing at its side), the swipe leads to page 2, which
  stays in view, centred, through the turn back to portrait;
- a later run's scripted tap on the Atlas tile opens the content list of
  entry 1, whose panels show number, title and size;
- a notification dropped in the home's documents shows in the popup a
  second after it arrives and is gone 11 s after;
- opening the catalog's web page item (the probe opens it from home) shows
  the web page scene: the page loads through the web-view kit, the popup
  goes, and a presented frame shows the header bar above the kit's view.

Prints "screens: ok" when everything holds, else the failures."""
import argparse
import concurrent.futures
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "Road"))
from road_check import missing_in_order, run_logged, start_service  # noqa: E402

SCREEN_HEIGHT = 480  # points; the screen's scale is 1
SWIPE_Y, SWIPE_FROM, SWIPE_TO = 100, 280, 40  # a right-to-left swipe above the home strip
FINISH = (160, 355)                            # the last tutorial page's button
BACKDROP = (237, 237, 242)                     # the screens' backdrop
ATLAS_TAP = (220, 396)                         # home: entry 1's tile; content list: the gap between two panels
POPUP_PIXEL = (305, 135)                       # inside the popup's panel, clear of its texts
PANEL_COLOUR = (23, 23, 28)                    # the panel's colour over the black camera clear
THUMBNAILS = {1: (40, 200, 90), 2: (80, 200, 90)}  # the service's thumbnail colours by entry
HEADER_PIXEL, HEADER_COLOUR = (160, 10), (41, 77, 140)  # the content list's header bar
CARD_PIXEL, CARD_COLOUR = (213, 120), (255, 255, 255)   # the first panel, between its texts and its button
PAGE_PIXEL, PAGE_COLOUR = (50, 250), (255, 0, 0)       # the web page's picture, in the web view below the header


def swipe(y, start, end, steps=6):
    lines = ["touch 0 began %d %d" % (start, y), "frames 2"]
    for i in range(1, steps + 1):
        lines += ["touch 0 moved %d %d" % (start + (end - start) * i // steps, y), "frames 2"]
    return lines + ["touch 0 ended %d %d" % (end, y)]


def tap(x, y):
    return ["touch 0 began %d %d" % (x, y), "frames 2", "touch 0 ended %d %d" % (x, y)]


def tutorial_events():
    """From tick 150, every 120 ticks: a swipe to the next page, then (60 ticks
    later, the snap done) a tap on the finish button, which only the last
    page's button takes; five rounds leave room for a slow start."""
    lines = ["frames 150"]
    for _ in range(5):
        lines += swipe(SWIPE_Y, SWIPE_FROM, SWIPE_TO) + ["frames 50"] + tap(*FINISH) + ["frames 50"]
    return lines


def atlas_events():
    """From tick 150, a tap on the Atlas tile every 60 ticks (on the content
    list the spot is the gap between two panels, which takes no tap)."""
    lines = ["frames 150"]
    for _ in range(6):
        lines += tap(*ATLAS_TAP) + ["frames 58"]
    return lines


def run_player(args, name, home, ticks, events, environment=None, port=0):
    folder = os.path.join(args.work, name)
    os.makedirs(folder, exist_ok=True)
    server, address = start_service(args.service, os.path.join(folder, "service"),
                                    ["--version", "5", "--port", str(port)])
    present = os.path.join(folder, "frames")
    shutil.rmtree(present, ignore_errors=True)
    events_file = os.path.join(folder, "events.txt")
    with open(events_file, "w") as f:
        f.write("\n".join(events) + "\n")
    status, lines = run_logged([args.player, "--data", args.data, "--home", home, "--frames", str(ticks),
                                "--present-dir", present, "--events", events_file],
                               server, address, folder, environment, timeout=280)
    return status, lines, present


def second_marks(lines):
    """(second, frame) pairs: the frame in which each second of game time begins."""
    marks = [re.fullmatch(r"Screens: second (\d+) begins in frame (\d+)", line) for line in lines]
    return [(int(m.group(1)), int(m.group(2))) for m in marks if m]


def time_of_frame(lines, frame):
    """The frame's game time, between the marks around it (frames are evenly spaced in time)."""
    marks = second_marks(lines)
    for (s0, f0), (s1, f1) in zip(marks, marks[1:]):
        if f0 <= frame < f1:
            return s0 + (frame - f0) / (f1 - f0)
    return None


def frame_at_time(lines, seconds):
    """The first frame at that game time or later, or None beyond the run."""
    marks = second_marks(lines)
    for (s0, f0), (s1, f1) in zip(marks, marks[1:]):
        if s0 <= seconds < s1:
            return f0 + int((seconds - s0) * (f1 - f0) + 0.999)
    return None


def pixel_at(present, frame, x, y_up):
    """The presented frame's pixel at screen pixel (x, y up), or None without that frame."""
    if frame is None:
        return None
    path = os.path.join(present, "frame-%04d.png" % frame)
    if not os.path.exists(path):
        return None
    width, height, pixel = load_png(path)
    return pixel(x, height - 1 - y_up)


def near(colour, expected, tolerance=8):
    return colour is not None and all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


HEADING_ROWS = (92, 128)  # points from the top: the tutorial pages' headings, below the navigation bar
ACCENT = (41, 77, 140)   # the headings' ink (and the bar's)


def heading_centre(present, frame):
    """(frame width, mean column of the heading ink in the headings' rows,
    share of that ink beyond a quarter of the width from the centre)."""
    path = os.path.join(present, "frame-%04d.png" % frame) if frame is not None else ""
    if not os.path.exists(path):
        return None, None, None
    width, _, pixel = load_png(path)
    ink = [x for y in range(*HEADING_ROWS, 2) for x in range(width) if near(pixel(x, y), ACCENT, 30)]
    if not ink:
        return width, None, None
    centre = sum(ink) / len(ink)
    return width, centre, sum(1 for x in ink if abs(x - width / 2) > width / 4) / len(ink)


def turned_events():
    """Tick 150 the screen turns to landscape, tick 210 a swipe across it,
    tick 320 it turns back to portrait; 90 ticks on."""
    return ["frames 150", "rotate 3", "frames 60"] + swipe(SWIPE_Y, 400, 80) + ["frames 96", "rotate 1", "frames 90"]


def check_turned_tutorial(args, failures):
    home = os.path.join(args.work, "home-turned")
    os.makedirs(home)
    status, lines, present = run_player(args, "turned", home, 30, turned_events())
    if status != 0:
        failures.append(f"turned: the player ended with status {status}")
    if missing_in_order(lines, [r"^Screens: scene Tutorial in frame", r"^Screens: tutorial page 2 of 3$"]):
        failures.append("turned: the swipe across the turned tutorial did not lead to page 2")
    # (seconds of game time, screen width, what shows)
    for seconds, width, what in ((3.4, 480, "page 1 turned to landscape"), (5.0, 480, "page 2 in landscape"),
                                 (6.9, 320, "page 2 turned back to portrait")):
        shown_width, centre, aside = heading_centre(present, frame_at_time(lines, seconds))
        if shown_width != width or centre is None or abs(centre - width / 2) > 12 or aside > 0.02:
            failures.append(f"turned: {what}: a frame {shown_width} wide shows the heading's ink centred at {centre} "
                            f"({aside} of it at the sides), expected one page centred on {width}")


def check_first_run(args, home, failures):
    status, lines, present = run_player(args, "first-run", home, 120, tutorial_events())
    if status != 0:
        failures.append(f"first run: the player ended with status {status}")
    missing = missing_in_order(lines, [r"^Screens: scene Tutorial in frame", r"^Screens: tutorial page 2 of 3$",
                                       r"^Screens: tutorial page 3 of 3$", r"^The last page is reached\.$",
                                       r"^Going to scene Home$", r"^Screens: scene Home in frame"])
    if missing:
        failures.append(f"first run: missing, in order: {missing}")
    scenes = {m.group(1): int(m.group(2)) for m in (re.fullmatch(r"Screens: scene (\w+) in frame (\d+)", line)
                                                    for line in lines) if m}
    if "Tutorial" in scenes and "Home" in scenes:
        # The last page's frame: the last one before home still on the tutorial's backdrop.
        last = next((f for f in range(scenes["Home"], scenes["Tutorial"], -1)
                     if near(pixel_at(present, f, 5, 10), BACKDROP)), None)
        first_page = pixel_at(present, scenes["Tutorial"] + 3, FINISH[0], SCREEN_HEIGHT - FINISH[1])
        last_page = pixel_at(present, last, FINISH[0], SCREEN_HEIGHT - FINISH[1])
        # (the button may show its pressed tint there: blue, not the backdrop)
        shown = last_page is not None and not near(last_page, BACKDROP) and last_page[2] - last_page[0] > 40
        if not near(first_page, BACKDROP) or not shown:
            failures.append(f"first run: the finish button shows {first_page} on the first page, {last_page} on the last")
    prefs = open(os.path.join(home, "Library", "Preferences", "defaults")).read()
    if not re.search(r"^i tutorialSeen 1$", prefs, re.M):
        failures.append("first run: TutorialSeen is not 1: " + prefs)
    tiles = [re.fullmatch(r"Screens: tile (\d+) (\w+) at (\d+) (\d+) in frame (\d+)", line) for line in lines]
    tiles = [m for m in tiles if m]
    if [(int(m.group(1)), m.group(2)) for m in tiles] != [(2, "Botanica"), (1, "Atlas")]:
        failures.append(f"first run: home does not show the two tiles: {[m.group(0) for m in tiles]}")
        return
    for m in tiles:
        entry, x, y, frame = int(m.group(1)), int(m.group(3)), int(m.group(4)), int(m.group(5))
        colour = pixel_at(present, frame + 2, x, y)
        if not near(colour, THUMBNAILS[entry]):
            failures.append(f"first run: tile {entry}'s centre ({x}, {y}) shows {colour}, expected {THUMBNAILS[entry]}")


def check_atlas_tap(args, home, failures):
    status, lines, present = run_player(args, "atlas-tap", home, 120, atlas_events())
    if status != 0:
        failures.append(f"tile tap: the player ended with status {status}")
    missing = missing_in_order(lines, [r"^Screens: scene Home in frame", r"^Going to scene ContentList$",
                                       r"^Screens: scene ContentList in frame",
                                       r"^Screens: panel 1\|Item 12\|1 KB$", r"^Screens: panel 2\|Item 11\|1 KB$",
                                       r"^Screens: panel 3\|Item 13\|1 KB$", r"^Screens: panel 4\|Item 3\|1 KB$"])
    if missing:
        failures.append(f"tile tap: missing, in order: {missing}")
        return
    shown = next(int(m.group(1)) for m in (re.fullmatch(r"Screens: scene ContentList in frame (\d+)", line)
                                           for line in lines) if m)
    for what, (x, y), colour in (("header", HEADER_PIXEL, HEADER_COLOUR), ("first panel", CARD_PIXEL, CARD_COLOUR)):
        found = pixel_at(present, shown + 5, x, SCREEN_HEIGHT - y)
        if not near(found, colour):
            failures.append(f"tile tap: the content list's {what} at {(x, y)} shows {found}, expected {colour}")


def check_push(args, home, failures):
    documents = os.path.join(home, "Documents")
    with open(os.path.join(documents, "push.json.tmp"), "w") as f:
        f.write('{"message": "New pages in Atlas"}')
    os.rename(os.path.join(documents, "push.json.tmp"), os.path.join(documents, "push.json"))
    # The kit's watcher finds the file on its own thread, so the frame it
    # arrives in depends on the machine; 18 s of game time leave a loaded one
    # several seconds before the 11 s the popup stays.
    status, lines, present = run_player(args, "push", home, 1080, ["frames 1"])
    if status != 0:
        failures.append(f"push: the player ended with status {status}")
    if missing_in_order(lines, [r"^Push: registered, app id kyvex-app, sender id kyvex-sender$",
                                r'^Push: tags \{"version":"[^"]*"\}$']):
        failures.append("push: the registration's ids and tag were not logged")
    received = [int(m.group(1)) for m in (re.fullmatch(r"Push: notification received in frame (\d+)", line)
                                          for line in lines) if m]
    if len(received) != 1:
        failures.append(f"push: the notification arrived {len(received)} times")
        return
    if time_of_frame(lines, received[0]) is None:
        failures.append("push: the notification's frame has no game time")
        return
    x, y = POPUP_PIXEL[0], SCREEN_HEIGHT - POPUP_PIXEL[1]
    arrived = time_of_frame(lines, received[0])
    shown = pixel_at(present, frame_at_time(lines, arrived + 1), x, y)
    gone = pixel_at(present, frame_at_time(lines, arrived + 11), x, y)
    if not near(shown, PANEL_COLOUR):
        failures.append(f"push: 1 s after it arrived the popup's panel is not there: {shown}")
    if gone is None or near(gone, PANEL_COLOUR):
        failures.append(f"push: 11 s after it arrived the popup is still there (or no frame): {gone}")


def check_web_page(args, home, failures):
    # The page's URL in the synced catalog names the first run's service port.
    port = int(open(os.path.join(args.work, "first-run", "service", "port")).read())
    status, lines, present = run_player(args, "web-page", home, 400, ["frames 1"],
                                        {"KYVEX_SCREENS_OPEN_CODE": "ITEM-0101"}, port)
    if status != 0:
        failures.append(f"web page: the player ended with status {status}")
    missing = missing_in_order(lines, [r"^Opening the web page Item 21$", r"^Going to scene WebPage$",
                                       r"^Screens: scene WebPage in frame", r"^Screens: web view shown in frame"])
    if missing or any(line.startswith("The web page did not load") for line in lines):
        failures.append(f"web page: missing, in order: {missing}, or the page did not load")
        return
    shown = next(int(m.group(1)) for m in (re.fullmatch(r"Screens: web view shown in frame (\d+), top inset \d+", line)
                                           for line in lines) if m)
    header = pixel_at(present, shown + 3, HEADER_PIXEL[0], SCREEN_HEIGHT - HEADER_PIXEL[1])
    if not near(header, HEADER_COLOUR, 4):
        failures.append(f"web page: the header at {HEADER_PIXEL} shows {header}, expected {HEADER_COLOUR}")
    # The web engine renders on its own thread in real time while frames run on game time, so on a
    # busy machine the page's picture may arrive some frames after the view shows: it must be there
    # by the last frame.
    last = max(int(name[6:10]) for name in os.listdir(present) if re.fullmatch(r"frame-\d{4}\.png", name))
    found = pixel_at(present, last, PAGE_PIXEL[0], SCREEN_HEIGHT - PAGE_PIXEL[1])
    if not near(found, PAGE_COLOUR, 4):
        failures.append(f"web page: the page at {PAGE_PIXEL} shows {found} in the last frame, expected {PAGE_COLOUR}")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--player", "--data", "--service", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    first_home = os.path.join(args.work, "home-first")
    os.makedirs(first_home)
    failures = []
    check_first_run(args, first_home, failures)
    # The later runs start from copies of the first run's home, side by side.
    checks = {"atlas": check_atlas_tap, "push": check_push, "web": check_web_page}
    with concurrent.futures.ThreadPoolExecutor(len(checks) + 1) as pool:
        runs = [pool.submit(check_turned_tutorial, args, failures)]
        for name, check in checks.items():
            home = os.path.join(args.work, "home-" + name)
            shutil.copytree(first_home, home)
            runs.append(pool.submit(check, args, home, failures))
        for run in runs:
            run.result()  # a check that raised fails the whole check
    if failures:
        print("screens: failed\n" + "\n".join(failures))
        return 1
    print("screens: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
