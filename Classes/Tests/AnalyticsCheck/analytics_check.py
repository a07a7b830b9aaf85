#!/usr/bin/env python3
"""The player's analytics check: runs of kyvex-player on a data folder whose
analytics settings point the client at a loopback recorder.

    analytics_check.py --player PLAYER --builder BUILDER --engine ENGINE_DATA
                       --work FOLDER [CASE...]

The recorder (127.0.0.1, a free port) logs every request with its headers
and body; it answers the configuration request with a file and an entity
tag, or 304 when the request names that tag, and every upload with 200.
The cases:
  upload    two runs on one home: the first asks for the configuration
            (with the engine's version header) before it uploads, and its
            first upload opens with the session start; the second
            revalidates the configuration by its tag.
  offline   a first run while nothing listens keeps its event blocks on
            disk ("e" and "s" files), the running time its quit reported
            among them; the next run uploads each of their events and
            removes the folders.
  disabled  the settings are off (test mode and URLs given): no request at
            all, no service folder.
  defaults  no analytics settings: the same.
The cases run side by side, each on its own home, recorder and port.
Prints "analytics check: N cases passed" when all hold; a failing case
prints the player's output and the recorder's log.
"""
import argparse
import concurrent.futures
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from ReservedPort import reserved_port  # noqa: E402

PROJECT = "analytics-check"
CONFIG_PATH = "/config/%s.json" % PROJECT
ENTITY_TAG = '"cfg-1"'
CONFIG = json.dumps({"config": {"session": {"queue": {"max_events_per_request": 50}}}})


class Recorder:
    """A loopback HTTP server in this process, logging what it receives."""

    def __init__(self, port=0):
        requests = self.requests = []

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def answer(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length).decode("utf-8", "replace")
                requests.append({"method": self.command, "path": self.path,
                                 "headers": {k.lower(): v for k, v in self.headers.items()}, "body": body})
                if self.command == "GET" and self.path == CONFIG_PATH:
                    if self.headers.get("If-None-Match") == ENTITY_TAG:
                        self.reply(304, b"", {"ETag": ENTITY_TAG})
                    else:
                        self.reply(200, CONFIG.encode(), {"ETag": ENTITY_TAG})
                else:
                    self.reply(200, b"{}", {})

            def reply(self, status, body, headers):
                self.send_response(status)
                for name, value in headers.items():
                    self.send_header(name, value)
                if status != 304:
                    self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            do_GET = answer
            do_POST = answer

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()

    def log(self):
        lines = []
        for r in self.requests:
            lines.append("%s %s %s" % (r["method"], r["path"], r["body"]))
            lines += ["  %s: %s" % item for item in sorted(r["headers"].items())]
        return "\n".join(lines)


class Failure(Exception):
    pass


def expect(holds, what):
    if not holds:
        raise Failure(what)


def logged(failure, recorder):
    """The failure with the recorder's log."""
    return Failure("%s\nrecorder log:\n%s" % (failure, recorder.log()))


def build_data(args, folder, port, settings):
    """settings: None (no settings object) or (enabled, test mode)."""
    with open(os.path.join(HERE, "AnalyticsCheck.txt")) as f:
        text = f.read()
    if settings is None:
        text = re.sub(r"# settings begin\n.*# settings end\n", "", text, flags=re.S)
    else:
        url = "http://127.0.0.1:%d" % port
        text = (text.replace("@ENABLED@", str(int(settings[0]))).replace("@TEST_MODE@", str(int(settings[1])))
                .replace("@EVENT_URL@", url + "/events").replace("@CONFIG_URL@", url + "/config"))
    os.makedirs(folder)
    with open(os.path.join(folder, "AnalyticsCheck.txt"), "w") as f:
        f.write(text)
    shutil.copytree(os.path.join(HERE, "Scripts"), os.path.join(folder, "Scripts"))
    data = os.path.join(folder, "Data")
    built = subprocess.run([args.builder, "--managed", os.path.join(args.engine, "Managed"),
                            os.path.join(folder, "AnalyticsCheck.txt"), data], capture_output=True, text=True)
    expect(built.returncode == 0, "the data builder failed:\n" + built.stdout + built.stderr)
    os.symlink(os.path.join(args.engine, "kyvex default resources"), os.path.join(data, "kyvex default resources"))
    return data


def run_player(args, folder, data, home, name):
    # Paced frames: the loopback exchanges get real time, however fast the frames run.
    result = subprocess.run([args.player, "--data", data, "--home", home, "--frames", "120", "--frame-rate", "60"],
                            capture_output=True, text=True, timeout=60)
    output = result.stdout + result.stderr
    with open(os.path.join(folder, name + ".txt"), "w") as f:
        f.write(output)
    expect(result.returncode == 0, "%s: the player exited with %d:\n%s" % (name, result.returncode, output))
    expect("Exception" not in output, "%s: an exception in the player's output:\n%s" % (name, output))
    return output


def service_folder(home):
    return os.path.join(home, "Documents", "Kyvex", PROJECT)


def archive(home):
    folder = os.path.join(service_folder(home), "Analytics", "ArchivedEvents")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def uploads(recorder):
    """The events of each upload, parsed."""
    posts = [r for r in recorder.requests if r["method"] == "POST"]
    for post in posts:
        expect(post["path"] == "/events", "an upload to " + post["path"])
    return [json.loads(post["body"])["events"] for post in posts]


def archived_events(home, block):
    """The events of an archived block's "e" file (lines "(flags)" + JSON, or JSON)."""
    events = []
    with open(os.path.join(service_folder(home), "Analytics", "ArchivedEvents", block, "e")) as f:
        for line in f.read().splitlines():
            events.append(json.loads(re.sub(r"^\(\d+\)", "", line)))
    return events


def case_upload(args, work):
    recorder = Recorder()
    try:
        data = build_data(args, work, recorder.port, (True, True))
        home = os.path.join(work, "home")
        output = run_player(args, work, data, home, "first-run")
        expect("analytics check: the custom event gave 0" in output, "the custom event was not accepted")
        first = recorder.requests[0] if recorder.requests else None
        expect(first is not None and first["method"] == "GET" and first["path"] == CONFIG_PATH,
               "the first request is not the configuration's")
        expect(first["headers"].get("x-kyvex-version") == "5.2.1f1", "no X-Kyvex-Version: 5.2.1f1 on the configuration request")
        expect("if-none-match" not in first["headers"], "a first request revalidates")
        expect(first["headers"].get("platform") == "IPhonePlayer", "the platform header")
        sent = uploads(recorder)
        expect(sent and sent[0][0]["type"] == "session_start", "the first upload does not open with the session start")
        header = json.loads([r for r in recorder.requests if r["method"] == "POST"][0]["body"])["header"]
        expect(header.get("app_id") == PROJECT and len(header.get("user_id", "")) == 36, "the upload's session header")

        count = len(recorder.requests)
        run_player(args, work, data, home, "second-run")
        again = recorder.requests[count] if len(recorder.requests) > count else None
        expect(again is not None and again["method"] == "GET" and again["path"] == CONFIG_PATH,
               "the second run does not ask for the configuration first")
        expect(again["headers"].get("if-none-match") == ENTITY_TAG, "the second run does not send If-None-Match")
        later = [json.loads(r["body"])["header"] for r in recorder.requests[count:] if r["method"] == "POST"]
        expect(later and all(h["user_id"] == header["user_id"] for h in later), "the second run's uploads, of the same user")
    except Failure as failure:
        raise logged(failure, recorder) from None
    finally:
        recorder.stop()


def case_offline(args, work):
    port = reserved_port()  # connections are refused there during the first run
    data = build_data(args, work, port, (True, True))
    home = os.path.join(work, "home")
    run_player(args, work, data, home, "offline-run")
    kept = archive(home)
    expect(kept, "the offline run kept no event blocks")
    events = []
    for block in kept:
        files = sorted(os.listdir(os.path.join(service_folder(home), "Analytics", "ArchivedEvents", block)))
        expect(files == ["e", "s"], "block %s holds %s, not the files e and s" % (block, files))
        events += archived_events(home, block)
    expect(any(e["type"] == "session_start" for e in events), "the kept blocks hold no session start")
    # Only the tracker's pause and quit report the running time.
    expect(any(e["type"] == "app_running" and e["running_seconds"] >= 1 for e in events),
           "the kept blocks hold no running time of the quit")
    expect(any(e["type"] == "custom" and e["name"] == "check" for e in events), "the kept blocks hold no custom event")

    recorder = Recorder(port)
    try:
        run_player(args, work, data, home, "online-run")
        sent = [event for upload in uploads(recorder) for event in upload]
        missing = [e for e in events if e not in sent]
        expect(not missing, "kept events not uploaded: %s" % missing)
        left = [block for block in kept if block in archive(home)]
        expect(not left, "uploaded blocks left on disk: %s" % left)
    except Failure as failure:
        raise logged(failure, recorder) from None
    finally:
        recorder.stop()


def quiet_case(settings):
    def case(args, work):
        recorder = Recorder()
        try:
            data = build_data(args, work, recorder.port, settings)
            home = os.path.join(work, "home")
            output = run_player(args, work, data, home, "run")
            expect("analytics check: the custom event gave 1" in output, "the custom event was not refused as not started")
            expect(not recorder.requests, "%d request(s) sent" % len(recorder.requests))
            expect(not os.path.exists(service_folder(home)), "a service folder was made")
        except Failure as failure:
            raise logged(failure, recorder) from None
        finally:
            recorder.stop()
    return case


CASES = {
    "upload": case_upload,
    "offline": case_offline,
    "disabled": quiet_case((False, True)),
    "defaults": quiet_case(None),
}


def run_case(args, name):
    """The case's report: "<name>: passed", or the failure with the case's logs."""
    work = os.path.join(args.work, name)
    try:
        CASES[name](args, work)
        return "%s: passed" % name
    except (Failure, subprocess.TimeoutExpired) as failure:
        report = ["%s: FAILED: %s" % (name, failure)]
        for log in sorted(os.listdir(work)) if os.path.isdir(work) else []:
            if log.endswith(".txt") and log != "AnalyticsCheck.txt":
                with open(os.path.join(work, log)) as f:
                    report += ["---- %s/%s" % (name, log), f.read()]
        return "\n".join(report)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--player", required=True)
    parser.add_argument("--builder", required=True)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("cases", nargs="*")
    args = parser.parse_args()
    names = args.cases or list(CASES)
    shutil.rmtree(args.work, ignore_errors=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(names)) as pool:
        reports = list(pool.map(lambda name: run_case(args, name), names))
    failed = 0
    for report in reports:
        failed += not report.endswith(": passed")
        print(report)
    if failed:
        print("analytics check: %d of %d cases failed" % (failed, len(names)))
        return 1
    print("analytics check: %d cases passed" % len(names))
    return 0


if __name__ == "__main__":
    sys.exit(main())
