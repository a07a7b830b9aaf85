#!/usr/bin/env python3
"""Checks that every relative link of the README and of docs/ leads to a
file of the checkout, and that a link's #anchor is a heading of that page.

Usage: check_doc_links.py ROOT
Prints one line per broken link; exit status 1 when there is one."""
import glob
import os
import re
import sys

LINK = re.compile(r"\]\(([^)\s]+)\)")


def anchors(path):
    """The anchors of a page's headings, as a Markdown viewer makes them."""
    with open(path, encoding="utf-8") as page:
        headings = re.findall(r"^#+ (.+)$", page.read(), re.M)
    return {re.sub(r"[^\w\- ]", "", h.lower()).replace(" ", "-") for h in headings}


def main(root):
    pages = [os.path.join(root, "README.md")] + glob.glob(os.path.join(root, "docs", "**", "*.md"), recursive=True)
    broken = []
    for page in pages:
        with open(page, encoding="utf-8") as text:
            links = LINK.findall(text.read())
        for link in links:
            if "://" in link:
                continue
            target, _, anchor = link.partition("#")
            path = os.path.normpath(os.path.join(os.path.dirname(page), target)) if target else page
            if not os.path.exists(path):
                broken.append(f"{os.path.relpath(page, root)}: {link}: no such file")
            elif anchor and path.endswith(".md") and anchor not in anchors(path):
                broken.append(f"{os.path.relpath(page, root)}: {link}: no such heading")
    for line in broken:
        print(line)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
