#!/usr/bin/env python3
"""Checks that the folder tree is the library graph and that no file reaches
a library its own does not depend on.

The libraries, their folders, their sources and their dependencies come from
CMake itself (the file API's code model of a configured build folder), so
the check follows the CMakeLists.txt files as they are.

The tree is the library list:
  - every top-level folder of Runtime/ is the home of one static library,
    named kyvex_<folder in lower case>; every folder of Kits/ one named
    kyvex_kit_<folder>; every folder of Classes/ but Tests/ one named
    kyvex_host_<folder>; a folder of Tools/ with a library names it
    kyvex_<folder>;
  - every static library lives in such a folder and builds only sources
    under it (a library that grew inside another's folder, or that builds
    another folder's code, is refused). Test-support libraries (all their
    sources under Tests/ or Testing/) are exempt.

No upward reach: each quoted #include that names a file of the checkout
belongs to the library of that file's top-level folder. A file of a library
may include only its own library's headers and those of the libraries it
depends on (directly or not). Test code (under Tests/, Testing/ or Fuzz/),
files outside the libraries' folders (bench/, Classes/main.cpp) and sources
in a library's folder that only an executable compiles (a tool's command
beside its library) are checked for each target that compiles them, against
what that target links: their includes are followed into other test code.

Usage: check_layers.py BUILD_DIR [--overlay DIR]
  BUILD_DIR: a build folder configured from this checkout (the code model is
  asked for and CMake re-run there when it has none).
  --overlay DIR: files under DIR (same relative paths) stand in for the
  checkout's own, to show the check failing on a doctored copy.
Exit status 0 when the tree holds, 1 with one line per fault otherwise.
"""
import argparse
import glob
import json
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CODE = (".h", ".hpp", ".cpp", ".c", ".cc", ".inl", ".y", ".l")
TEST_PARTS = {"Tests", "Testing", "Fuzz"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
# Top-level folders of the checkout whose folders are libraries, with the
# target name prefix and whether every folder must have a library.
LIBRARY_ROOTS = {"Runtime": ("kyvex_", True), "Kits": ("kyvex_kit_", True),
                 "Classes": ("kyvex_host_", True), "Tools": ("kyvex_", False)}
NOT_LIBRARY_FOLDERS = {"Tests"}


def code_model(build):
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    query = os.path.join(build, ".cmake", "api", "v1", "query", "codemodel-v2")
    if not os.path.exists(query) or not glob.glob(os.path.join(reply, "index-*.json")):
        os.makedirs(os.path.dirname(query), exist_ok=True)
        open(query, "w").close()
        subprocess.run(["cmake", build], check=True, stdout=subprocess.DEVNULL)
    index = json.load(open(sorted(glob.glob(os.path.join(reply, "index-*.json")))[-1]))
    model = next(o for o in index["objects"] if o["kind"] == "codemodel")
    model = json.load(open(os.path.join(reply, model["jsonFile"])))
    targets = [json.load(open(os.path.join(reply, t["jsonFile"])))
               for t in model["configurations"][0]["targets"]]
    by_id = {t["id"]: t for t in targets}
    out = {}
    for t in targets:
        sources = [path for s in t.get("sources", []) if not s.get("isGenerated")
                   for path in unit_members(build, s["path"])
                   if not os.path.isabs(path) and path.endswith(CODE)]
        out[t["name"]] = {
            "type": t["type"],
            "home": t["paths"]["source"],
            "sources": sources,
            "deps": {by_id[d["id"]]["name"] for d in t.get("dependencies", [])},
        }
    return out


UNIT_MARKS = ("/* generated: test files compiled as one unit */",
              "/* generated: library files compiled as one unit */")


def unit_members(build, path):
    """A unit the build writes (several test or library files compiled as one)
    stands for the files it includes, by their checkout paths; any other
    source stands for itself."""
    full = path if os.path.isabs(path) else os.path.join(ROOT, path)
    if not full.startswith(build + os.sep) or not full.endswith(".cpp"):
        return [path]
    with open(full, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    if not lines or lines[0] not in UNIT_MARKS:
        return [path]
    return [m.group(1) for m in map(INCLUDE.match, lines[1:]) if m]


def closure(targets, name):
    seen, todo = set(), [name]
    while todo:
        for dep in targets[todo.pop()]["deps"]:
            if dep not in seen and dep in targets:
                seen.add(dep)
                todo.append(dep)
    return seen


def is_test_code(path):
    return bool(TEST_PARTS.intersection(path.split("/")[:-1]))


def library_folder(path):
    """The top-level folder a library of the file's would live in, or None."""
    parts = path.split("/")
    if len(parts) >= 3 and parts[0] in LIBRARY_ROOTS:
        return parts[0] + "/" + parts[1]
    return None


def check_layout(targets, errors):
    """The tree's library folders and the library list are one list; returns
    folder -> library."""
    owners = {}
    for name, t in sorted(targets.items()):
        if t["type"] != "STATIC_LIBRARY":
            continue
        if t["sources"] and all(is_test_code(s) for s in t["sources"]):
            continue
        folder = library_folder(t["home"] + "/x")
        if folder != t["home"]:
            errors.append(f"{t['home']}: library {name} is not in a top-level folder of its own"
                          " (a folder inside a library's folder is a concept of that library)")
            continue
        root, leaf = folder.split("/")
        expected = LIBRARY_ROOTS[root][0] + leaf.lower()
        if name != expected:
            errors.append(f"{folder}: library {name} should be named {expected} after its folder")
        if folder in owners:
            errors.append(f"{folder}: two libraries, {owners[folder]} and {name}")
        owners[folder] = name
        for source in t["sources"]:
            if not source.startswith(folder + "/"):
                errors.append(f"{source}: built into {name}, whose folder is {folder}")
    for root, (_, required) in LIBRARY_ROOTS.items():
        if not required or not os.path.isdir(os.path.join(ROOT, root)):
            continue
        for leaf in sorted(os.listdir(os.path.join(ROOT, root))):
            folder = f"{root}/{leaf}"
            if (os.path.isdir(os.path.join(ROOT, folder)) and leaf not in NOT_LIBRARY_FOLDERS
                    and folder not in owners):
                errors.append(f"{folder}: a top-level folder without a library of its own")
    return owners


class Tree:
    def __init__(self, overlay):
        self.overlay = overlay
        self.cache = {}

    def read(self, path):
        for base in ([self.overlay] if self.overlay else []) + [ROOT]:
            full = os.path.join(base, path)
            if os.path.isfile(full):
                with open(full, encoding="utf-8", errors="replace") as f:
                    return f.read().splitlines()
        return []

    def exists(self, path):
        return any(os.path.isfile(os.path.join(b, path))
                   for b in ([self.overlay] if self.overlay else []) + [ROOT])

    def includes(self, path):
        """(line number, checkout path) of each include that names a file of the checkout."""
        if path not in self.cache:
            found = []
            for number, line in enumerate(self.read(path), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1)
                for candidate in (name, os.path.normpath(os.path.join(os.path.dirname(path), name))):
                    if self.exists(candidate):
                        found.append((number, candidate))
                        break
            self.cache[path] = found
        return self.cache[path]


def code_files():
    for root in LIBRARY_ROOTS:
        for dirpath, dirs, names in os.walk(os.path.join(ROOT, root)):
            for name in sorted(names):
                if name.endswith(CODE):
                    yield os.path.relpath(os.path.join(dirpath, name), ROOT)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--overlay")
    args = parser.parse_args()
    targets = code_model(os.path.abspath(args.build))
    errors = []
    owners = check_layout(targets, errors)
    reach = {name: closure(targets, name) | {name} for name in targets}
    tree = Tree(os.path.abspath(args.overlay) if args.overlay else None)

    def owner(path):
        return owners.get(library_folder(path) or "")

    # Sources that a library compiles; any other source (a test's, a tool's
    # command beside its library) is checked with the targets that compile it.
    library_sources = {s for t in targets.values() if t["type"] == "STATIC_LIBRARY" for s in t["sources"]}

    def outside_libraries(path):
        return (owner(path) is None or is_test_code(path)
                or (path.endswith((".cpp", ".c", ".cc")) and path not in library_sources))

    # Library code: against its own library's dependencies.
    for path in code_files():
        mine = owner(path)
        if outside_libraries(path):
            continue
        for number, header in tree.includes(path):
            theirs = owner(header)
            if theirs and theirs not in reach[mine]:
                errors.append(f"{path}:{number}: includes {header} of {theirs},"
                              f" which {mine} does not depend on")

    # Test code and code outside the libraries: against each target that compiles it.
    for name, t in sorted(targets.items()):
        allowed = set(reach[name]) | {owner(s) for s in t["sources"]}
        seen = set()
        todo = [s for s in t["sources"] if outside_libraries(s)]
        while todo:
            path = todo.pop()
            if path in seen:
                continue
            seen.add(path)
            for number, header in tree.includes(path):
                theirs = owner(header)
                if theirs and theirs not in allowed:
                    errors.append(f"{path}:{number}: includes {header} of {theirs},"
                                  f" which {name} does not link")
                if owner(header) is None or is_test_code(header):
                    todo.append(header)

    for line in sorted(set(errors)):
        print(line)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
