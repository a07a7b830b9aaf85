#!/usr/bin/env python3
"""The app's start-up road as a table of player runs.

    startup_road.py --player PLAYER --data APP_DATA --service SERVICE_SCRIPT
                    --work FOLDER [--jobs N] [CASE...]

Each case runs `PLAYER --data APP_DATA --home <home> --frames N
--frame-rate 60` against its own loopback catalog service (started with the
case's version and fault switches, or stopped: an address where nothing
listens), then checks, in this order: the service's request log (requests in
order, then a set in any order, nothing else), the preferences the run
stored, the installed database against the server's file, and the player's
output (lines in order, lines that must not appear). The cases that start
from a synced home copy the home of the case "first-run", which runs first;
a case whose server must answer at first-run's port (the synced catalog's
URLs name it) runs right after it, before the others run side by side.
Each check names its case; a failing case prints the player's output (kept
in FOLDER/<case>/out.txt) and the request log. Prints "start-up road: N cases passed" when all hold.
"""
import argparse
import concurrent.futures
import filecmp
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Classes", "Tests"))
from ReservedPort import reserved_port  # noqa: E402

POST = r'^POST /service/catalog-version \{"jsonrpc":"2\.0","id":"1","method":"getCatalogVersion"\}$'
DATABASE_6 = r"^GET http://127\.0\.0\.1:\d+/files/catalog-6\.db$"
DATABASE_7 = r"^GET http://127\.0\.0\.1:\d+/files/v7/catalog-6\.db$"
THUMBNAILS = [r"^GET http://127\.0\.0\.1:\d+/files/thumbs/entry-%d\.png$" % n for n in (1, 2, 3)]
STATUS = r"^Status at frame (\d+): "
CHECKING = STATUS + r"Checking the connection\.\.\.$"
REQUESTING = STATUS + r"Asking for the latest catalog\.\.\.$"
OFFLINE = STATUS + r"No connection\. Connect to the internet, then open the app again to get the latest catalog\.$"
NO_ANSWER = STATUS + r"The catalog service is not available right now\. Please open the app again later\.$"
UP_TO_DATE = STATUS + r"The catalog is up to date\.$"
DOWNLOADING = STATUS + r"Downloading the catalog\.\.\.$"
INSTALLED_6 = r"^Catalog installed, version 6$"
REPLY = r"^Catalog version reply: "
LOADED = r"^UnloadTime: "
TUTORIAL = r"^Going to scene Tutorial$"
HOME = r"^Going to scene Home$"
ANY_SCENE = r"^Going to scene "

# name: (home: "empty" | "synced" | "synced-seen", edits of the home
#        ("remove" or "garble" a file of its Documents; garble overwrites its first bytes;
#        "write" makes a file, its own name as its content, with its folders;
#        "sql" runs a statement on its installed catalog),
#        service: None (stopped) or (version, faults[, "first-run's port"]), frames,
#        requests in order, requests in any order, preferences,
#        the installed database: "served" (the case's server's version 6
#        file), "kept" (the synced home's, unchanged), "edited" (the synced
#        home's as the case's sql edited it) or None (none),
#        output lines in order, output lines that must not appear)
# The first run's downloads form the longest chain (version, database, three
# thumbnails); it gets twice the frames, so that a loaded machine still ends it.
CASES = {
    "first-run": ("empty", [], (6, []), 480,
                  [POST, DATABASE_6], THUMBNAILS, {"catalogVersion": "6", "databaseFile": "catalog-6.db"}, "served",
                  [CHECKING, REQUESTING, DOWNLOADING, INSTALLED_6, r"^Checking the catalog thumbnails\.$", TUTORIAL,
                   LOADED],
                  [r"Download failed", HOME]),
    "seen-missing-thumbnail": ("synced-seen", ["remove thumbnails/1/entry-1.png"], (6, [], "first-run's port"), 240,
                               [POST, THUMBNAILS[0]], [], {"catalogVersion": "6"}, "kept",
                               [CHECKING, REQUESTING, UP_TO_DATE, HOME, LOADED], [TUTORIAL, DOWNLOADING]),
    "stored-6-server-5": ("synced", [], (5, []), 240,
                          [POST], [], {"catalogVersion": "6", "databaseFile": "catalog-6.db"}, "kept",
                          [CHECKING, REQUESTING, UP_TO_DATE, TUTORIAL, LOADED], [DOWNLOADING]),
    # Files damaged on the device since their download (their first bytes
    # overwritten): the catalog and the thumbnail are fetched again.
    "damaged-catalog": ("synced-seen", ["garble catalog-6.db"], (6, []), 240,
                        [POST, DATABASE_6], [], {"catalogVersion": "6", "databaseFile": "catalog-6.db"}, "served",
                        [CHECKING, r"^Catalog database damaged, to be downloaded again: ", DOWNLOADING, INSTALLED_6,
                         HOME, LOADED], [UP_TO_DATE]),
    "damaged-thumbnail": ("synced-seen", ["garble thumbnails/2/entry-2.png"], (6, [], "first-run's port"), 240,
                          [POST, THUMBNAILS[1]], [], {"catalogVersion": "6"}, "kept",
                          [UP_TO_DATE, r"^Thumbnail damaged, downloaded again: .*/thumbnails/2/entry-2\.png$",
                           r"^Thumbnail downloaded\.$", HOME, LOADED], [DOWNLOADING]),
    # A publication without a thumbnail has none to fetch: no request, and
    # no failure shown at every start.
    "entry-without-thumbnail": ("synced-seen", ["remove thumbnails/3/entry-3.png",
                                                "sql UPDATE CatalogEntry SET ThumbnailUrl = '' WHERE Id = 3"],
                                (6, [], "first-run's port"), 240,
                                [POST], [], {"catalogVersion": "6"}, "edited",
                                [UP_TO_DATE, r"^Checking the catalog thumbnails\.$", HOME, LOADED], [r"Download failed"]),
    "offline-empty": ("empty", [], None, 240,
                      [], [], {"catalogVersion": None}, None,
                      [CHECKING, r"^The network is not reachable\.$", OFFLINE], [ANY_SCENE, REQUESTING]),
    "offline-synced": ("synced-seen", [], None, 240,
                       [], [], {"catalogVersion": "6"}, "kept",
                       [CHECKING, OFFLINE, HOME, LOADED], [REQUESTING]),
    # The request's time-outs run on the wall clock: 720 ticks (12 s) leave
    # room for a slow machine or a sanitizer build after them.
    "stalled-service": ("empty", [], (6, ["catalog-version=stall"]), 720,
                        [POST], [], {"catalogVersion": None}, None,
                        [CHECKING, REQUESTING, REPLY + "null$", NO_ANSWER], [ANY_SCENE, DOWNLOADING]),
    "truncated-v7": ("synced-seen", [], (7, ["v7/catalog-6.db=truncate"]), 240,
                     [POST, DATABASE_7], [], {"catalogVersion": "6", "databaseFile": "catalog-6.db"}, "kept",
                     [DOWNLOADING, r"^Download failed: the connection ended after", HOME, LOADED], [INSTALLED_6]),
    "service-500-empty": ("empty", [], (6, ["catalog-version=500html"]), 240,
                          [POST], [], {"catalogVersion": None}, None,
                          [REQUESTING, REPLY + "null$", NO_ANSWER], [ANY_SCENE]),
    # A service that announces no catalog (version 0) leaves a device
    # without one where it is: the start screen says so, no scene loads.
    "version-0-empty": ("empty", [], (6, ["catalog-version=zeroversion"]), 240,
                        [POST], [], {"catalogVersion": None}, None,
                        [REQUESTING, REPLY + r'.*"version":"0"', NO_ANSWER], [ANY_SCENE, UP_TO_DATE]),
    "bad-json-synced": ("synced-seen", [], (6, ["catalog-version=badjson"]), 240,
                        [POST], [], {"catalogVersion": "6"}, "kept",
                        [REQUESTING, REPLY + "null$", NO_ANSWER, HOME, LOADED], []),
    "bad-version-synced": ("synced-seen", [], (6, ["catalog-version=badversion"]), 240,
                           [POST], [], {"catalogVersion": "6"}, "kept",
                           [REQUESTING, REPLY + r'\{"result".*"version":"six"', NO_ANSWER, HOME, LOADED],
                           [DOWNLOADING]),
    "thumbnail-404": ("empty", [], (6, ["entry-2.png=404"]), 240,
                      [POST, DATABASE_6], THUMBNAILS, {"catalogVersion": "6"}, "served",
                      [INSTALLED_6, r"^Download failed: the server answered with status 404$", TUTORIAL, LOADED], []),
    # What downloads cut short by a killed app left: partial files of the
    # catalog, a thumbnail and an item, an item's staging folder, an item
    # folder moved aside for an update whose new folder never took its place
    # (3) and one whose new folder did (5). See LEFT_BEHIND.
    "interrupted-downloads": ("synced-seen", ["write catalog-7.db.1.part", "write thumbnails/2/entry-2.png.3.part",
                                              "write 4.download/main.bin.2.part", "write 3.replaced/main.bin",
                                              "write 5/main.bin", "write 5.replaced/main.bin"],
                              (6, [], "first-run's port"), 240,
                              [POST], [], {"catalogVersion": "6"}, "kept",
                              [r"^The item's files, moved aside for an update that never ended, are back: .*/3$",
                               CHECKING, UP_TO_DATE, HOME, LOADED], [r"^Could not remove", r"Download failed"]),
}

# The files of Documents a case's run must leave: path: content (None: no
# such file or folder).
LEFT_BEHIND = {
    "interrupted-downloads": {"3/main.bin": "3.replaced/main.bin", "5/main.bin": "5/main.bin",
                              "thumbnails/2/entry-2.png.3.part": None, "catalog-7.db.1.part": None,
                              "4.download": None, "3.replaced": None, "5.replaced": None},
}

# Checks whose line must appear exactly once in the output.
ONCE = [REPLY]


class Case:
    def __init__(self, name, options, port=0):
        self.name = name
        self.port = port
        self.options = options
        self.folder = os.path.join(options.work, name)
        self.home = os.path.join(self.folder, "home")
        self.failures = []
        self.output = ""
        self.requests = []
        self.service_files = None

    def fail(self, text):
        self.failures.append(text)

    def run(self, synced_home):
        (home_kind, edits, service, frames, ordered, unordered, preferences, database, lines, absent) = CASES[self.name]
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        if home_kind == "empty":
            os.makedirs(self.home)
        else:
            shutil.copytree(synced_home, self.home)
            if home_kind == "synced-seen":
                with open(preferences_file(self.home), "a") as f:
                    f.write("i tutorialSeen 1\n")
        for edit in edits:
            verb, name = edit.split(" ", 1)
            path = os.path.join(self.home, "Documents", name)
            if verb == "remove":
                os.remove(path)
            elif verb == "write":
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write(name)
            elif verb == "garble":
                with open(path, "r+b") as f:
                    f.write(b"<html>damaged</html>")
            elif verb == "sql":
                with sqlite3.connect(os.path.join(self.home, "Documents", "catalog-6.db")) as db:
                    db.execute(name)
        server, address = self.start_service(service)
        try:
            environment = dict(os.environ, KYVEX_APP_SERVER=address)
            result = subprocess.run([self.options.player, "--data", self.options.data, "--home", self.home,
                                     "--frames", str(frames * self.options.frame_scale), "--frame-rate", "60"],
                                    env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
            # The engine's console reaches a pipe through the system log, with its prefix.
            self.output = result.stdout.decode("utf-8", "replace").replace("kyvex-host: ", "")
            with open(os.path.join(self.folder, "out.txt"), "w") as f:
                f.write(self.output)
            if result.returncode != 0:
                self.fail("the player's exit status is %d" % result.returncode)
        finally:
            if server:
                server.terminate()
                server.wait()
        log = os.path.join(self.folder, "service", "requests.log")
        self.requests = open(log).read().splitlines() if os.path.exists(log) else []
        self.check_requests(ordered, unordered)
        self.check_preferences(preferences)
        self.check_database(database)
        self.check_output(lines, absent)
        self.check_left_behind(LEFT_BEHIND.get(self.name, {}))
        return self

    def start_service(self, service):
        if service is None:
            return None, "127.0.0.1:%d" % reserved_port()
        version, faults = service[:2]
        folder = os.path.join(self.folder, "service")
        os.makedirs(folder)
        command = [sys.executable, self.options.service, "--folder", folder, "--version", str(version), "--limit", "90",
                   "--port", str(self.port)]
        for fault in faults:
            command += ["--fault", fault]
        server = subprocess.Popen(command)
        port = os.path.join(folder, "port")
        deadline = time.time() + 30
        while not os.path.exists(port) and time.time() < deadline:
            time.sleep(0.05)
        self.service_files = os.path.join(folder, "files")
        self.port = int(open(port).read().strip())
        return server, "127.0.0.1:%d" % self.port

    def check_requests(self, ordered, unordered):
        requests = list(self.requests)
        for pattern in ordered:
            if not requests or not re.search(pattern, requests[0]):
                self.fail("requests: expected next %s, found %s" % (pattern, requests[0] if requests else "none"))
                return
            requests.pop(0)
        for pattern in unordered:
            match = next((r for r in requests if re.search(pattern, r)), None)
            if match is None:
                self.fail("requests: expected one matching %s" % pattern)
            else:
                requests.remove(match)
        if requests:
            self.fail("requests: unexpected %s" % requests)

    def check_preferences(self, expected):
        stored = {}
        path = preferences_file(self.home)
        for line in open(path).read().splitlines()[1:] if path else []:
            parts = line.split(" ", 2)
            if len(parts) == 3:
                stored[parts[1]] = parts[2]
        for key, value in expected.items():
            if stored.get(key) != value:
                self.fail("preferences: %s is %s, expected %s" % (key, stored.get(key), value))

    def check_database(self, expected):
        installed = os.path.join(self.home, "Documents", "catalog-6.db")
        if expected is None:
            if os.path.exists(installed):
                self.fail("a catalog database was installed")
            return
        if expected == "edited":
            return
        if expected == "served":
            reference = os.path.join(self.service_files, "catalog-6.db")
        else:
            reference = os.path.join(self.options.work, "synced-home", "Documents", "catalog-6.db")
        if not os.path.exists(installed) or not filecmp.cmp(installed, reference, shallow=False):
            self.fail("the installed database differs from %s" % reference)
        leftovers = [f for f in os.listdir(os.path.dirname(installed)) if f.endswith(".part")]
        if leftovers:
            self.fail("partial files were left: %s" % leftovers)

    def check_left_behind(self, expected):
        for name, content in expected.items():
            path = os.path.join(self.home, "Documents", name)
            if content is None:
                if os.path.exists(path):
                    self.fail("files: %s is still there" % name)
            elif not os.path.isfile(path) or open(path).read() != content:
                self.fail("files: %s is not the one written as %s" % (name, content))

    def check_output(self, lines, absent):
        output = self.output.splitlines()
        at = 0
        frames = {}
        for pattern in lines:
            found = next((i for i in range(at, len(output)) if re.search(pattern, output[i])), None)
            if found is None:
                self.fail("output: missing, in order: %s" % pattern)
                return
            match = re.search(STATUS, output[found])
            if match:
                frames[pattern] = int(match.group(1))
            at = found + 1
        for pattern in absent:
            if any(re.search(pattern, line) for line in output):
                self.fail("output: unexpected %s" % pattern)
        for pattern in ONCE:
            count = sum(1 for line in output if re.search(pattern, line))
            if count > 1:
                self.fail("output: %d lines match %s, expected at most one" % (count, pattern))
        # While the service stalls, frames go on: the status that ends the wait
        # comes seconds (hundreds of frames) after the request's.
        if REQUESTING in frames and NO_ANSWER in frames and self.name == "stalled-service":
            waited = frames[NO_ANSWER] - frames[REQUESTING]
            if waited < 60:
                self.fail("frames stopped while the request waited: %d frames between the statuses" % waited)

    def report(self):
        if not self.failures:
            return "%s: passed" % self.name
        return "\n".join(["%s: FAILED" % self.name] + ["  " + f for f in self.failures] +
                         ["  requests:"] + ["    " + r for r in self.requests] +
                         ["  player output:"] + ["    " + l for l in self.output.splitlines()])


def preferences_file(home):
    folder = os.path.join(home, "Library", "Preferences")
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    return os.path.join(folder, names[0]) if names else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--player", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--service", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--jobs", type=int, default=3)
    # A sanitizer build runs the player several times slower while the
    # service's replies take the same wall time: its cases get this many
    # times their frames, so that each still reaches its last status.
    parser.add_argument("--frame-scale", type=int, default=1)
    parser.add_argument("cases", nargs="*")
    options = parser.parse_args()
    options.work = os.path.abspath(options.work)
    names = options.cases or list(CASES)
    unknown = [n for n in names if n not in CASES]
    if unknown:
        print("unknown cases: %s" % unknown)
        return 2
    first = Case("first-run", options, reserved_port()).run(None)
    if first.failures:
        print(first.report())
        print("start-up road: failed: first-run (the synced home of the other cases)")
        return 1
    results = [first] if "first-run" in names else []
    synced = os.path.join(options.work, "synced-home")
    shutil.rmtree(synced, ignore_errors=True)
    shutil.copytree(first.home, synced)
    same_port = [n for n in names if n != "first-run" and CASES[n][2] and len(CASES[n][2]) > 2]
    results += [Case(name, options, first.port).run(synced) for name in same_port]
    rest = [n for n in names if n != "first-run" and n not in same_port]
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        results += list(pool.map(lambda name: Case(name, options).run(synced), rest))
    for case in results:
        print(case.report())
    failed = [case.name for case in results if case.failures]
    if failed:
        print("start-up road: failed: %s" % ", ".join(failed))
        return 1
    print("start-up road: %d cases passed" % len(results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
