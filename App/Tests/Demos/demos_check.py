"""The demonstration scenes end to end. First the player runs the demos' data
folder over the printed page fixture's camera frames (the page shows in
frames 30-89; a frame presented every second tick) on the game clock of an
events script, 480 ticks of 1/60 s, and the check finds the gallery's cyan
cube on the page in presented frame 60 and not in 20 or 100, the gallery's
orange hint in 20 and 100 but not in 60, the transition's banner (which the
gallery's trigger sweeps across the screen at its start) over its band in
frame 12 and gone by 40, and the mode indicator's badge, dropped into the
top right corner by its intro state 2 s in, absent in frame 40, in its
place in 100 and bobbed down by its loop state (5 s later) in 220. Then it
runs the player against the catalog
service, whose files stand for the weather service (the reply and the icon),
with the weather addresses and key given as settings, on the 320 x 480
point screen at 60 ticks a second, with scripted touches: a tap on the
gallery's Panels button, then in the panels' scene a swipe along the curve
tracker's line, a finger held at two places on the touch line, and a tap on
the panels' button back to the gallery. It checks that

- the weather request line carries the place's coordinates and the key
  from the settings, and the key appears nowhere in the player's output;
- the bar chart's shown record changes as the strip follows the swipe,
  from the first record to the last, in order (the finger's first touch
  on the touch line moves the strip once more: the curve tracker's
  touching flag is only updated while a finger is down);
- presented frames show the touch line's marker under the finger at its
  first place, then at its second;
- a presented frame after the reply shows the temperature label's white
  text on the map at the screen's centre, which the first frame does not;
- the panels' frames show the back button at the bottom, and after its tap
  the gallery comes back: a frame past the last of the panels shows the
  transition's banner the gallery sweeps across the screen as it starts.

Prints "demos: ok" when everything holds, else the failures."""
import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "Road"))
from road_check import start_service  # noqa: E402

LOG_PREFIX = "kyvex-host: "
KEY = "demo-key-5f2c"
LATITUDE, LONGITUDE = "48.856613", "2.352222"
REPLY = ('{"weather":[{"id":800,"main":"Clear","description":"clear sky","icon":"01d"}],'
         '"main":{"temp":21.7},"name":"Paris"}')
CURVE_Y = 182                      # points from the top: the curve's line
LINE_Y = 307                       # the touch line
MARKER_PLACES = (80, 240)          # x of the finger's two stops on the touch line
LABEL_BOX = (120, 200, 222, 258)   # x0, x1, y0, y1 (from the top) around the map's centre
LABEL_PIXELS = 20                  # white pixels at least in the box once the label shows
TICKS = 480
PANELS_BUTTON = (160, 450)
BACK_BUTTON = (160, 444)                          # the panels' button back to the gallery
BACK_BUTTON_EDGE, BUTTON_COLOUR = (106, 430), (64, 115, 204)   # inside the back button, clear of its caption
MAP_CORNER, MAP_COLOUR = (5, 470), (26, 77, 26)   # the panels' map, seen past the panels
HINT_BAND = (10, 310, 22, 58)                     # x0, x1, y0, y1 (from the top) of the gallery's hint
HINT_COLOUR = (255, 128, 0)
CUBE_FRAMES = {20: False, 60: True, 100: False}   # presented frame: whether the page (and its cube) shows
FRAME_STRIDE = 5                                  # the panels' run is read every that many frames
CUBE_PIXELS = 400                                 # cyan pixels at least while the cube stands on the page
GALLERY_TICKS = 480
BANNER_BAND = (0, 320, 80, 120)                   # x0, x1, y0, y1 (from the top) the banner sweeps along
BANNER_COLOUR = (25, 25, 30)
BANNER_FRAMES = {12: True, 40: False}             # presented frame: whether the banner is on its band
BADGE_REST, BADGE_BOBBED = (290, 100), (290, 120)  # inside the badge at rest; inside it only while it bobs
BADGE_COLOUR = (204, 51, 153)
BADGE_FRAMES = {40: (False, False), 100: (True, False), 220: (True, True)}  # frame: (at rest, bobbed)


def events():
    lines = ["frames 30", "touch 0 began %d %d" % PANELS_BUTTON, "frames 2", "touch 0 ended %d %d" % PANELS_BUTTON,
             "frames 150", "touch 0 began 20 %d" % CURVE_Y, "frames 2"]
    for x in range(40, 320, 20):
        lines += ["touch 0 moved %d %d" % (x, CURVE_Y), "frames 2"]
    lines += ["touch 0 ended 300 %d" % CURVE_Y, "frames 10"]
    first, second = MARKER_PLACES
    lines += ["touch 0 began %d %d" % (first, LINE_Y), "frames 30",
              "touch 0 moved %d %d" % (second, LINE_Y), "frames 30", "touch 0 ended %d %d" % (second, LINE_Y)]
    lines += ["frames 20", "touch 0 began %d %d" % BACK_BUTTON, "frames 2", "touch 0 ended %d %d" % BACK_BUTTON]
    return lines


def serve_weather(service_folder):
    weather = os.path.join(service_folder, "files", "weather")
    os.makedirs(os.path.join(weather, "icons"), exist_ok=True)
    with open(os.path.join(weather, "paris.json"), "w") as reply:
        reply.write(REPLY)
    shutil.copy(os.path.join(service_folder, "files", "thumbs", "entry-1.png"), os.path.join(weather, "icons", "01.png"))


def run_gallery(args):
    """The player over the fixture's frames on the events script's game clock, in a folder of its own."""
    work = os.path.join(args.work, "gallery")
    home, present = os.path.join(work, "home"), os.path.join(work, "frames")
    for folder in (home, present):
        shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(work, exist_ok=True)
    events_file = os.path.join(work, "events.txt")
    with open(events_file, "w") as f:
        f.write("frames 1\n")
    run = subprocess.run([args.player, "--data", args.data, "--home", home, "--camera-frames",
                          os.path.join(args.fixture, "frames"), "--frames", str(GALLERY_TICKS),
                          "--present-dir", present, "--events", events_file],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
    with open(os.path.join(work, "out.txt"), "w") as out:
        out.write(run.stdout)
    return run.returncode, present


def near(colour, expected, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def check_gallery(args, failures):
    status, present = run_gallery(args)
    if status != 0:
        failures.append("gallery: the player ended with status %d" % status)
    for number, page in CUBE_FRAMES.items():
        path = os.path.join(present, "frame-%04d.png" % number)
        if not os.path.exists(path):
            failures.append("gallery: no presented frame %d" % number)
            continue
        width, height, pixel = load_png(path)
        cyan = sum(is_cyan(pixel(x, y)) for x in range(0, width, 2) for y in range(0, height, 2)) * 4
        x0, x1, y0, y1 = HINT_BAND
        band = [pixel(x, y) for x in range(x0, x1, 4) for y in range(y0, y1, 4)]
        hint = sum(near(p, HINT_COLOUR, 8) for p in band) / len(band)
        if (cyan >= CUBE_PIXELS) != page:
            failures.append("gallery: frame %d shows %d cyan pixels, the page %s" % (number, cyan, "shows" if page else "does not"))
        if (hint > 0.5) != (not page):
            failures.append("gallery: frame %d shows the hint over %.0f%% of its band" % (number, 100 * hint))
    for number, shown in BANNER_FRAMES.items():
        banner = banner_share(load_png(os.path.join(present, "frame-%04d.png" % number)))
        if (banner > 0.3) != shown:
            failures.append("gallery: frame %d shows the transition's banner over %.0f%% of its band" % (number, 100 * banner))
    for number, (rest, bobbed) in BADGE_FRAMES.items():
        _, _, pixel = load_png(os.path.join(present, "frame-%04d.png" % number))
        seen = tuple(near(pixel(*place), BADGE_COLOUR, 4) for place in (BADGE_REST, BADGE_BOBBED))
        if seen != (rest, bobbed):
            failures.append("gallery: frame %d shows the mode badge at rest %s, bobbed %s" % (number, seen[0], seen[1]))


def is_cyan(p):
    return p[0] < 20 and p[1] > 235 and p[2] > 235


def run_player(args):
    service_folder = os.path.join(args.work, "service")
    server, address = start_service(args.service, service_folder, [])
    serve_weather(service_folder)
    home, present = os.path.join(args.work, "home"), os.path.join(args.work, "frames")
    for folder in (home, present):
        shutil.rmtree(folder, ignore_errors=True)
    events_file = os.path.join(args.work, "events.txt")
    with open(events_file, "w") as f:
        f.write("\n".join(events()) + "\n")
    settings = {"KYVEX_APP_WEATHER_URL": "http://%s/files/weather/paris.json" % address,
                "KYVEX_APP_WEATHER_ICONS": "http://%s/files/weather/icons/" % address,
                "KYVEX_APP_WEATHER_KEY": KEY}
    try:
        run = subprocess.run([args.player, "--data", args.data, "--home", home, "--camera-frames",
                              os.path.join(args.fixture, "frames"), "--frames", str(TICKS),
                              "--frame-rate", "60", "--present-dir", present, "--events", events_file],
                             env=dict(os.environ, **settings), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True, timeout=240)
    finally:
        server.terminate()
        server.wait()
    with open(os.path.join(args.work, "out.txt"), "w") as out:
        out.write(run.stdout)
    requests = open(os.path.join(service_folder, "requests.log")).read().splitlines()
    return run.returncode, run.stdout, requests, present


def is_panels(frame):
    return near(frame[2](MAP_CORNER[0], MAP_CORNER[1]), MAP_COLOUR, 4)


def frame_names(present):
    return sorted(n for n in os.listdir(present) if re.fullmatch(r"frame-\d+\.png", n))


def panels_frames(present):
    """Every FRAME_STRIDE-th presented frame of the panels' scene (those showing
    the map's colour in its corner), starting with the scene's first frame, and
    the number of the last one sampled: reading a frame takes long, and the
    finger stays longer than that at each place."""
    names = frame_names(present)
    load = lambda i: load_png(os.path.join(present, names[i]))  # noqa: E731
    sampled = [(i, load(i)) for i in range(0, len(names), FRAME_STRIDE)]
    panels = [(i, frame) for i, frame in sampled if is_panels(frame)]
    if not panels:
        return [], -1
    first, last = panels[0][0], panels[-1][0]
    for i in range(max(0, first - FRAME_STRIDE + 1), first):
        frame = load(i)
        if is_panels(frame):
            return [frame] + [frame for _, frame in panels], last
    return [frame for _, frame in panels], last


def banner_share(frame):
    _, _, pixel = frame
    x0, x1, y0, y1 = BANNER_BAND
    band = [pixel(x, y) for x in range(x0, x1, 4) for y in range(y0, y1, 4)]
    return sum(near(p, BANNER_COLOUR, 4) for p in band) / len(band)


def back_at_gallery(present, last_panels):
    """Whether a frame after the panels' last one (sampled every other frame,
    up to two seconds on) is the gallery's, its banner sweeping in."""
    names = frame_names(present)
    for i in range(last_panels + 1, min(len(names), last_panels + 60), 2):
        frame = load_png(os.path.join(present, names[i]))
        if not is_panels(frame) and banner_share(frame) > 0.3:
            return True
    return False


def is_yellow(p):
    return p[0] > 200 and p[1] > 200 and p[2] < 80


def is_white(p):
    return min(p[:3]) > 200


def marker_at(frame, x, y):
    width, height, pixel = frame
    return all(is_yellow(pixel(x + dx, y + dy)) for dx in (-2, 0, 2) for dy in (-2, 0, 2))


def white_pixels(frame):
    width, height, pixel = frame
    x0, x1, y0, y1 = LABEL_BOX
    return sum(is_white(pixel(x, y)) for x in range(x0, x1) for y in range(y0, y1))


def record_changes(log):
    shown = []
    for line in log.splitlines():
        match = re.fullmatch(r"Chart record: (\d+)", line.removeprefix(LOG_PREFIX))
        if match and (not shown or shown[-1] != int(match.group(1))):
            shown.append(int(match.group(1)))
    return shown


def main():
    parser = argparse.ArgumentParser()
    for option in ("--player", "--data", "--service", "--fixture", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    failures = []
    check_gallery(args, failures)
    status, log, requests, present = run_player(args)
    if status != 0:
        failures.append("the player ended with status %d" % status)
    wanted = "GET /files/weather/paris.json?lat=%s&lon=%s&units=metric&appid=%s" % (LATITUDE, LONGITUDE, KEY)
    if wanted not in requests:
        failures.append("no weather request %r among %r" % (wanted, requests))
    if KEY in log:
        failures.append("the key shows in the player's output")
    changes = record_changes(log)
    swipe = changes[:changes.index(3) + 1] if 3 in changes else changes
    if swipe != [0, 1, 2, 3]:
        failures.append("the chart's records changed %r, not from 0 to 3 in order" % changes)
    shown, last_panels = panels_frames(present)
    first, second = MARKER_PLACES
    at_first = [i for i, frame in enumerate(shown) if marker_at(frame, first, LINE_Y)]
    at_second = [i for i, frame in enumerate(shown) if marker_at(frame, second, LINE_Y)]
    if not at_first or not at_second or at_second[-1] < at_first[0]:
        failures.append("the marker was not under the finger at %d and then %d (frames %r, %r)" %
                        (first, second, at_first[:3], at_second[:3]))
    if not shown or white_pixels(shown[0]) >= LABEL_PIXELS or white_pixels(shown[-1]) < LABEL_PIXELS:
        failures.append("the temperature label is not in the last frame alone (white pixels %r)" %
                        [white_pixels(f) for f in (shown[:1] + shown[-1:])])
    if not shown or not near(shown[-1][2](*BACK_BUTTON_EDGE), BUTTON_COLOUR, 4):
        failures.append("the panels' last frame shows no back button at %r" % (BACK_BUTTON_EDGE,))
    if not back_at_gallery(present, last_panels):
        failures.append("after the back button's tap no frame shows the gallery again")
    print("\n".join(failures) if failures else "demos: ok")


if __name__ == "__main__":
    main()
