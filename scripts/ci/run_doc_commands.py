#!/usr/bin/env python3
"""Runs the commands of the README and of every page of docs/ as written.

The commands of a page are its ```bash blocks (blocks of other kinds, such
as the ```text block of `make run` and `make test`, are shown, not run).
Each page's blocks run in order in one bash session (set -euo pipefail)
from the checkout, as a reader who types them one after the other; the
session has a process group of its own, ended with everything it started
in the background (a service) once the page is done.

Usage: run_doc_commands.py ROOT LOG_FOLDER
Prints one line per page; exit status 1 when a page's commands fail (with
the end of its log), else 0.
"""
import glob
import os
import re
import signal
import subprocess
import sys

BLOCK = re.compile(r"^```bash\n(.*?)^```$", re.M | re.S)
PAGE_TIME_LIMIT = 900  # seconds


def pages(root):
    found = [os.path.join(root, "README.md")]
    found += sorted(glob.glob(os.path.join(root, "docs", "**", "*.md"), recursive=True))
    return found


def run_page(root, commands, log_path):
    script = "set -euo pipefail\n" + "\n".join(commands)
    with open(log_path, "w") as log:
        session = subprocess.Popen(["bash", "-c", script], cwd=root, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        try:
            status = session.wait(timeout=PAGE_TIME_LIMIT)
        except subprocess.TimeoutExpired:
            status = "timed out"
        finally:
            try:
                os.killpg(session.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
    return status


def main(root, logs):
    os.makedirs(logs, exist_ok=True)
    failed = False
    for page in pages(root):
        with open(page, encoding="utf-8") as text:
            commands = BLOCK.findall(text.read())
        name = os.path.relpath(page, root)
        if not commands:
            continue
        log_path = os.path.join(logs, name.replace(os.sep, "_") + ".log")
        status = run_page(root, commands, log_path)
        if status == 0:
            print(f"doc commands: {name}: {len(commands)} block(s) ran")
            continue
        failed = True
        print(f"doc commands: {name}: failed ({status}); the end of its log:")
        with open(log_path, errors="replace") as log:
            print("".join(log.readlines()[-40:]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
