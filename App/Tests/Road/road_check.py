"""The app's road from a scanned code to its opened page, end to end: the
player runs the app's scenes over the coded page's camera frames (with the
road's user, an event script whose touches tap the download dialog's
Download button, and the road's frame marks), against the
catalog service, on a home whose tutorial was seen and whose selected
catalog entry is the page's. It checks that

- the player syncs the catalog and shows the home scene, whose scanner reads
  the page's DataMatrix ("ITEM-0003", item 3), and the handler offers the
  download, which the user accepts;
- the service was asked for item 3's main file, data-set description and
  data-set data, in that order, after the start-up's requests, and the main
  file's MD5 is the installed catalog's Checksum;
- the tracked page's scene loads with the item's data set, the page is found
  and a presented frame shows the content cube inside the page's quad;
- run again with the files present and one byte of the main file flipped,
  the update dialog shows, nothing is downloaded and no scene opens.

Prints "road: ok" when everything holds, else the failures."""
import argparse
import hashlib
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "TrackedPage"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import load_png  # noqa: E402
from tracked_page_check import magenta_share, on_screen, true_quad  # noqa: E402

FIRST_TICKS, SECOND_TICKS = 200, 300  # the first run ticks 300 more in its taps
QUAD_FRAME = 30             # of the coded sequence: the page barely moves, so its quad stands for every frame
MAGENTA_SHARE_SHOWN = 0.15  # of the quad's pixels, at least, in one presented frame
LOG_PREFIX = "kyvex-host: "
ITEM_FILES = ["/files/items/3/main.bin", "/files/items/3/page.xml", "/files/items/3/page.dat"]
OPENED = [r"^DataMatrix read: ITEM-0003$", r"^Not on the device; offering the download: Item 3$",
          r"^Road: offered Download in frame \d+$", r"^Downloading the item from http://.*/files/items/3/main\.bin$",
          r"^Opening the tracked page Item 3$", r"^Going to scene TrackedPage$", r"^Data set loaded: .*/3/page\.xml$",
          r"^Trackable page found$"]
TAPS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "download-taps.txt")
UPDATE_OFFERED = r"^The main file is not the catalog's; offering the update: Item 3$"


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


def run_player(args, name, home, ticks, events=None):
    folder = os.path.join(args.work, name)
    server, address = start_service(args.service, os.path.join(folder, "service"), ["--page", args.page])
    present = os.path.join(folder, "frames")
    shutil.rmtree(present, ignore_errors=True)
    try:
        run = subprocess.run([args.player, "--data", args.data, "--home", home, "--camera-frames",
                              os.path.join(args.page, "frames"), "--frames", str(ticks), "--frame-rate", "60",
                              "--present-dir", present] + (["--events", events] if events else []),
                             env=dict(os.environ, KYVEX_APP_SERVER=address), stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, timeout=240)
    finally:
        server.terminate()
        server.wait()
    with open(os.path.join(folder, "out.txt"), "w") as out:
        out.write(run.stdout)
    lines = [line.removeprefix(LOG_PREFIX) for line in run.stdout.splitlines()]
    requests = open(os.path.join(folder, "service", "requests.log")).read().splitlines()
    return run.returncode, lines, requests, present


def missing_in_order(lines, patterns):
    at = 0
    for pattern in patterns:
        found = next((i for i in range(at, len(lines)) if re.search(pattern, lines[i])), None)
        if found is None:
            return pattern
        at = found + 1
    return None


def item_paths(requests):
    return [re.sub(r"^GET http://[^/]+", "", r) for r in requests if "/files/items/" in r]


# The engine frame in which the page was first found: the tracked page's
# frames end their log lines with the road's frame marker.
def found_frame(lines):
    found = False
    for line in lines:
        found = found or re.search(r"^Trackable page found$", line) is not None
        marker = re.fullmatch(r"Road: frame (\d+) done", line)
        if found and marker:
            return int(marker.group(1))
    return None


# The most of the page's quad the cube covers in the presented frames just
# after the page was found (a presented frame's number is the engine's).
def best_magenta_share(args, present, found):
    frame_width, frame_height, _ = load_png(os.path.join(args.page, "frames", "frame-000.png"))
    names = [f"frame-{frame:04d}.png" for frame in range(found + 2, found + 20, 4)]
    names = [name for name in names if os.path.exists(os.path.join(present, name))]
    if not names:
        return 0.0
    screen_width, screen_height, _ = load_png(os.path.join(present, names[0]))
    quad = on_screen(true_quad(args.page, QUAD_FRAME), (frame_width, frame_height), (screen_width, screen_height))
    return max(magenta_share(os.path.join(present, name), quad) for name in names)


def main():
    parser = argparse.ArgumentParser()
    for option in ("--player", "--data", "--service", "--page", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    home = os.path.join(args.work, "home")
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(os.path.join(home, "Library", "Preferences"))
    with open(os.path.join(home, "Library", "Preferences", "defaults"), "w") as prefs:
        prefs.write("kyvex-defaults 1\ni tutorialSeen 1\ni selectedEntry 1\n")
    failures = []

    status, lines, requests, present = run_player(args, "first", home, FIRST_TICKS, TAPS)
    if status != 0:
        failures.append(f"first run: the player ended with status {status}")
    missing = missing_in_order(lines, OPENED)
    if missing:
        failures.append(f"first run: missing, in order: {missing}")
    if item_paths(requests) != ITEM_FILES or requests[-3:] != [r for r in requests if "/files/items/" in r]:
        failures.append(f"first run: the item's files were not asked for in order, last: {requests}")
    main_file = os.path.join(home, "Documents", "3", "main.bin")
    catalog = sqlite3.connect(os.path.join(home, "Documents", "catalog-6.db"))
    (checksum,), = catalog.execute("SELECT Checksum FROM ContentItem WHERE Code = ?", ("ITEM-0003",)).fetchall()
    catalog.close()
    if not os.path.exists(main_file) or hashlib.md5(open(main_file, "rb").read()).hexdigest() != checksum:
        failures.append("first run: the main file's MD5 is not the catalog's Checksum " + checksum)
    found = found_frame(lines)
    share = best_magenta_share(args, present, found) if found is not None else 0.0
    if share < MAGENTA_SHARE_SHOWN:
        failures.append(f"first run: at most {share:.3f} of the page's quad shows the cube, expected {MAGENTA_SHARE_SHOWN}+")

    if os.path.exists(main_file):
        data = bytearray(open(main_file, "rb").read())
        data[5] ^= 0x01
        open(main_file, "wb").write(data)
    status, lines, requests, _ = run_player(args, "second", home, SECOND_TICKS)
    if status != 0:
        failures.append(f"second run: the player ended with status {status}")
    if missing_in_order(lines, [r"^DataMatrix read: ITEM-0003$", UPDATE_OFFERED]):
        failures.append("second run: the update dialog was not offered")
    if item_paths(requests) or any(re.search(r"^Going to scene TrackedPage$", line) for line in lines):
        failures.append(f"second run: something was downloaded or opened: {item_paths(requests)}")

    if failures:
        print("road: failed\n" + "\n".join(failures))
        return 1
    print("road: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
