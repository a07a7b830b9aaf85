#!/usr/bin/env python3
"""Checks that every entry of docs/limits.md names something that exists.

An entry is a bullet ("- " at the start of a line) with the lines that
continue it. Each entry must name at least one thing in backticks, and
every name must exist:
  - a name with a "/" is a path relative to the checkout (file or folder);
  - a name with a space is a phrase found verbatim in the sources;
  - a dotted name (Class.member) is a class and a member, each a word
    found in the sources, the member in a file that names the class;
  - any other name is a word found in the sources.
The sources are the checkout's tracked files less the pages that describe
them (docs/ and README.md), so that a name cannot stand for itself.

Usage: check_limits.py ROOT [LIMITS_FILE]
Exit status 0 when every entry holds, 1 with one line per fault otherwise.
"""
import os
import re
import subprocess
import sys

NAME = re.compile(r"`([^`]+)`")
OUTSIDE_THE_PAGES = [":(exclude)docs", ":(exclude)README.md"]


def entries(text):
    """(first line number, text) of each bullet, its continuation lines joined."""
    found, open_entry = [], False
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("- "):
            found.append([number, line[2:]])
            open_entry = True
        elif open_entry and line.startswith("  ") and line.strip():
            found[-1][1] += " " + line.strip()
        else:
            open_entry = False
    return found


def in_sources(root, name, whole_word):
    command = ["git", "-C", root, "grep", "-q", "-F"] + (["-w"] if whole_word else []) + ["--", name]
    return subprocess.run(command + OUTSIDE_THE_PAGES).returncode == 0


def member_in_sources(root, owner, member):
    """Whether a file that names the class OWNER also has the word MEMBER."""
    listed = subprocess.run(["git", "-C", root, "grep", "-l", "-F", "-w", "--", owner] + OUTSIDE_THE_PAGES,
                            capture_output=True, text=True).stdout.split()
    return bool(listed) and subprocess.run(["git", "-C", root, "grep", "-q", "-F", "-w", "--", member, "--"] +
                                           listed).returncode == 0


def exists(root, name):
    if "/" in name:
        return os.path.exists(os.path.join(root, name))
    if " " in name:
        return in_sources(root, name, whole_word=False)
    if "." in name.strip("."):
        owner, member = name.rsplit(".", 1)
        return member_in_sources(root, owner, member)
    return in_sources(root, name, whole_word=True)


def faults(root, limits_file):
    with open(limits_file, encoding="utf-8") as page:
        text = page.read()
    found = []
    for number, entry in entries(text):
        names = NAME.findall(entry)
        if not names:
            found.append(f"{limits_file}:{number}: the entry names nothing in backticks")
        for name in names:
            if not exists(root, name):
                found.append(f"{limits_file}:{number}: `{name}` is not in the checkout")
    return found


def main(root, limits_file=None):
    limits_file = limits_file or os.path.join(root, "docs", "limits.md")
    found = faults(root, limits_file)
    for fault in found:
        print(fault)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
