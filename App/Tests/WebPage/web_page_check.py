"""The app's web page screen end to end: the player runs the app's scenes
(with the web page probe, which opens the catalog's web page item from home
and logs what this check reads) on a retina screen, 320 x 480 points at
scale 2, against the catalog service, whose web page item is a page of the
web view's test site (Kits/WebView/Tests/Support/test_site.py) or a URL.
Touches are scripted in points. It checks that

- the page loads and a presented frame shows it in the web view's
  rectangle below the navigation bar, pixel for pixel at the screen's
  scale: the green link block, the heading's black text beside white, the
  red picture and the long blue body where the page puts them;
- a drag up on the view scrolls the page: it says it scrolled, and a frame
  then shows the long body at the view's top; a drag down brings the top
  back;
- a tap on the link loads the second page: it says so, and a frame shows
  its yellow in the view;
- an address where nothing listens and a page that never ends (it streams
  until its size limit) each fail with the web view's error, which the
  screen logs, no page is drawn, and the app goes on: frames keep coming
  and the bar's back button leads to the content list.

Prints "web page: ok" when everything holds, else the failures."""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "Road"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Kits", "WebView", "Tests", "Support"))
from LitSceneFrameCheck import load_png  # noqa: E402
from ReservedPort import reserved_port  # noqa: E402
from road_check import missing_in_order, start_service  # noqa: E402
import test_site  # noqa: E402

LOG_PREFIX = "kyvex-host: "
SCALE = 2                # pixels per point
PROFILE = "screen = 320x480@2\n"
WHITE = (255, 255, 255)
BACK = (25, 12)          # the navigation bar's back button, points
FAILED_LOAD = r"^The web page did not load: (.*)$"


def page_events():
    """From tick 360 (the page long shown, some 70 ticks in when the machine
    is idle): a drag up by 300 points, a drag down by 370, a tap on the
    link; 180 ticks after each (the app draws a frame every other tick).
    The web engine loads, scrolls and answers in real time on its own
    thread; the waits leave it room on a busy machine, and the run is still
    no longer than the never-ending page's beside it."""
    lines = ["frames 360", "touch 0 began 160 400"]
    lines += ["frames 2\ntouch 0 moved 160 %d" % y for y in range(370, 99, -30)]
    lines += ["touch 0 ended 160 100", "frames 180", "touch 0 began 160 100"]
    lines += ["frames 2\ntouch 0 moved 160 %d" % y for y in range(137, 471, 37)]
    lines += ["touch 0 ended 160 470", "frames 180", "touch 0 began 40 75", "frames 2", "touch 0 ended 40 75",
              "frames 180"]
    return lines


def failed_events(ticks=300):
    """Five seconds by default (the failure's popup gone), then a tap on the back button."""
    return ["frames %d" % ticks, "touch 0 began %d %d" % BACK, "frames 2", "touch 0 ended %d %d" % BACK, "frames 60"]


def run_player(args, name, events, web_page):
    folder = os.path.join(args.work, name)
    home = os.path.join(folder, "home")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(home, "Library", "Preferences"))
    with open(os.path.join(home, "Library", "Preferences", "defaults"), "w") as prefs:
        prefs.write("kyvex-defaults 1\ni tutorialSeen 1\ni selectedEntry 2\n")
    device = os.path.join(folder, "device.txt")
    with open(device, "w") as f:
        f.write(PROFILE)
    events_file = os.path.join(folder, "events.txt")
    with open(events_file, "w") as f:
        f.write("\n".join(events) + "\n")
    server, address = start_service(args.service, os.path.join(folder, "service"),
                                    ["--version", "5", "--web-page", web_page])
    present = os.path.join(folder, "frames")
    try:
        run = subprocess.run([args.player, "--data", args.data, "--home", home, "--device", device, "--frames", "30",
                              "--frame-rate", "60", "--present-dir", present, "--events", events_file],
                             env=dict(os.environ, KYVEX_APP_SERVER=address), stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, timeout=240)
    finally:
        server.terminate()
        server.wait()
    with open(os.path.join(folder, "out.txt"), "w") as out:
        out.write(run.stdout)
    lines = [line.removeprefix(LOG_PREFIX) for line in run.stdout.splitlines()]
    return run.returncode, lines, present


def logged(lines, pattern):
    """The matches of `pattern` (a whole line), in order."""
    return [m for m in (re.fullmatch(pattern, line) for line in lines) if m]


class Frames:
    """The presented frames of a run, read in the page's points: (x, y) of
    the page is the screen's pixel (x, top inset + y) times the scale."""

    def __init__(self, present, inset):
        self.present, self.inset = present, inset

    def exists(self, frame):
        return os.path.exists(os.path.join(self.present, "frame-%04d.png" % frame))

    def page(self, frame):
        """A reader of the frame's (r, g, b) at page points, or None without that frame."""
        if not self.exists(frame):
            return None
        _, _, pixel = load_png(os.path.join(self.present, "frame-%04d.png" % frame))
        return lambda x, y: pixel(int(x * SCALE), int((self.inset + y) * SCALE))

    def last(self):
        return max((int(n[6:10]) for n in os.listdir(self.present) if n.startswith("frame-")), default=0)

    def any_shows(self, first, last, test):
        """Whether a frame from `first` to `last` shows what `test` (of a
        page reader) looks for. The web engine draws on its own thread in
        real time, so on a busy machine the picture of what the page said
        can come some frames after it said it."""
        return any(self.page(f) and test(self.page(f)) for f in range(first, last + 1))

    def size(self, frame):
        width, height, _ = load_png(os.path.join(self.present, "frame-%04d.png" % frame))
        return width, height


def near(colour, expected, tolerance=8):
    return colour is not None and all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def shows_first_page(at):
    """The page's link block, its heading's ink beside white, its picture and its body."""
    ink = sum(1 for x in range(0, 200, 2) for y in range(100, 150, 2) if max(at(x, y)) < 80)
    return (near(at(300, 80), test_site.LINK_COLOUR) and ink > 50 and near(at(300, 125), WHITE) and
            near(at(50, 200), test_site.PICTURE_COLOUR) and near(at(160, 400), test_site.BODY_COLOUR))


def first_answer(lines, condition, after=0):
    """The frame of the page's first answer (title, scroll position) after
    frame `after` for which `condition` holds, or None."""
    for m in logged(lines, r"WebPage: the page says (.+) at (\d+) in frame (\d+)"):
        if int(m.group(3)) > after and condition(m.group(1), int(m.group(2))):
            return int(m.group(3))
    return None


def check_page(args, failures):
    status, lines, present = run_player(args, "page", page_events(), "page.html")
    if status != 0:
        failures.append(f"page: the player ended with status {status}")
    missing = missing_in_order(lines, [r"^Opening the web page Item 21$", r"^WebPage: scene WebPage in frame \d+$",
                                       r"^WebPage: web view shown in frame \d+, top inset \d+$"])
    if missing:
        failures.append(f"page: missing, in order: {missing}")
        return
    shown = logged(lines, r"WebPage: web view shown in frame (\d+), top inset (\d+)")[0]
    frames = Frames(present, int(shown.group(2)))
    if frames.exists(1) and frames.size(1) != (320 * SCALE, 480 * SCALE):
        failures.append(f"page: frames of {frames.size(1)} pixels, not the retina screen's")
    moved = first_answer(lines, lambda title, y: y > 0)
    if moved is None:
        failures.append("page: the page never said it scrolled")
        return
    if not frames.any_shows(int(shown.group(1)), moved - 1, shows_first_page):
        failures.append("page: no frame before the drag shows the page in the web view")

    scrolled = first_answer(lines, lambda title, y: title == "First page" and y >= 250)
    back = first_answer(lines, lambda title, y: title == "First page" and y < 50, scrolled or 0)
    body_on_top = (lambda at: near(at(50, 10), test_site.BODY_COLOUR) and near(at(300, 10), test_site.BODY_COLOUR))
    if scrolled is None or not frames.any_shows(scrolled, back or scrolled + 60, body_on_top):
        failures.append(f"page: the drag did not scroll the body to the view's top (said in frame {scrolled})")
    if back is None:
        failures.append("page: the drag down did not bring the page's top (its link) back")

    second = first_answer(lines, lambda title, y: title == "Second page", back or 0)
    second_shown = (lambda at: near(at(160, 300), test_site.SECOND_COLOUR))
    if second is None or not frames.any_shows(second, frames.last(), second_shown):
        failures.append(f"page: the tap on the link did not show the second page (said in frame {second})")


def check_failure(args, failures, name, web_page, error, ticks=300):
    status, lines, present = run_player(args, name, failed_events(ticks), web_page)
    if status != 0:
        failures.append(f"{name}: the player ended with status {status}")
    errors = [m.group(1) for m in logged(lines, FAILED_LOAD)]
    if errors != [error]:
        failures.append(f"{name}: the load's errors were {errors}, expected [{error!r}]")
    if logged(lines, r"WebPage: web view shown in frame .*"):
        failures.append(f"{name}: the web view showed")
    if missing_in_order(lines, [r"^WebPage: scene WebPage in frame \d+$", FAILED_LOAD, r"^Going to scene ContentList$",
                                r"^WebPage: scene ContentList in frame \d+$"]):
        failures.append(f"{name}: the back button did not lead to the content list after the failure")
        return
    listed = int(logged(lines, r"WebPage: scene ContentList in frame (\d+)")[-1].group(1))
    last = Frames(present, 0).last()
    if last < listed + 10:
        failures.append(f"{name}: the frames stopped at {last}, with the content list in frame {listed}")
    insets = logged(lines, r"Web view top inset \(points\): (\d+)")
    at = Frames(present, int(insets[0].group(1))).page(listed - 5) if insets else None
    if at is None or near(at(50, 200), test_site.PICTURE_COLOUR) or near(at(160, 400), test_site.BODY_COLOUR):
        failures.append(f"{name}: a page is drawn after the failure")


def unreachable_url():
    """A loopback address that refuses connections."""
    return "http://127.0.0.1:%d/page.html" % reserved_port()


def main():
    parser = argparse.ArgumentParser()
    for option in ("--player", "--data", "--service", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    failures = []
    checks = [(check_page, ()),
              (check_failure, ("unreachable", unreachable_url(), "Could not connect to the server.")),
              # The endless page fails once 16 MiB have arrived, which takes the web engine longer on a
              # busy machine than the others' failures: fifteen seconds before the tap.
              (check_failure, ("never ending", "endless.html", "resource exceeds maximum size", 900))]
    with concurrent.futures.ThreadPoolExecutor(len(checks)) as pool:
        runs = [pool.submit(check, args, failures, *more) for check, more in checks]
        for run in runs:
            run.result()  # a check that raised fails the whole check
    if failures:
        print("web page: failed\n" + "\n".join(failures))
        return 1
    print("web page: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
