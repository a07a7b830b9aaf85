"""The app checks' fixture tools read their options as options: each case
runs a tool in an empty folder and checks its exit status, where its usage
went (standard output for --help, standard error for a mistake) and that
the folder is still empty afterwards (no file or folder named after an
option). Prints "fixture options: ok" when every case holds."""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Classes", "Tests"))
from LitSceneFrameCheck import report  # noqa: E402

# (tool, arguments, exit status, stream with the usage)
CASES = [
    ("page", ["--help"], 0, "stdout"),
    ("page", ["-h"], 0, "stdout"),
    ("page", ["--frames"], 2, "stderr"),
    ("page", [], 2, "stderr"),
    ("page", ["out", "more"], 2, "stderr"),
    ("video", ["--help"], 0, "stdout"),
    ("video", ["out.mkv", "--frames", "3", "--help"], 0, "stdout"),
    ("video", ["--colour", "out.mkv"], 2, "stderr"),
    ("video", ["out.mkv", "--frames"], 2, "stderr"),
    ("video", ["--frames", "3"], 2, "stderr"),
    ("video", ["a.mkv", "b.mkv"], 2, "stderr"),
]


def main():
    parser = argparse.ArgumentParser()
    for option in ("--page-fixture", "--video-fixture", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    tools = {"page": args.page_fixture, "video": args.video_fixture}
    failures = []
    for number, (tool, arguments, status, stream) in enumerate(CASES):
        folder = os.path.join(args.work, str(number))
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        run = subprocess.run([tools[tool]] + arguments, cwd=folder, capture_output=True, text=True, timeout=60)
        name = f"{tool} {' '.join(arguments) or '(no arguments)'}"
        if run.returncode != status:
            failures.append(f"{name}: exit status {run.returncode}, expected {status}")
        if "usage:" not in getattr(run, stream):
            failures.append(f"{name}: no usage on {stream}")
        left = os.listdir(folder)
        if left:
            failures.append(f"{name}: wrote {left}")
    return report("fixture options", failures)


if __name__ == "__main__":
    sys.exit(main())
