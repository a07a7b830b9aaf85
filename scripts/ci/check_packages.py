#!/usr/bin/env python3
"""Proves from a finished build that a fresh machine can repeat it.

Every file outside the checkout that the build used must come from a Debian
package that scripts/packages/*.txt lists, that a listed package depends on
(recursively, among installed packages), or that the base system provides
(essential or required priority). A package installed by hand on the machine
that ran the build would otherwise hide a missing install step.

The files looked at:
  - the headers of every object file (ninja's dependency log);
  - every absolute path in build.ninja (link libraries, tools such as the C#
    compiler and the runtime that run during the build);
  - the files CMake found (FILEPATH and PATH entries of CMakeCache.txt);
  - the shared libraries the built executables load (ldd);
  - files and folders outside the build that the build tree links to;
  - the tools named with --tool, as found on PATH (those that scripts run
    outside the build: the C# compiler's runtime, clang for the fuzzers).

Usage: check_packages.py BUILD_DIR [--lists DIR] [--tool NAME ...]
Exit status 0 when everything is covered, 1 with one line per file otherwise.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys

SYSTEM_ROOTS = ("/usr/", "/lib", "/bin/", "/sbin/", "/etc/", "/opt/")


def run(args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def read_lists(lists_dir):
    """Package name -> list file that names it."""
    listed = {}
    for path in sorted(glob.glob(os.path.join(lists_dir, "*.txt"))):
        with open(path) as f:
            for line in f:
                for name in line.split("#", 1)[0].split():
                    listed.setdefault(name, os.path.basename(path))
    return listed


def strip_arch(name):
    return name.strip("<>").split(":", 1)[0]


def dependency_closure(listed):
    """Installed packages reached from the listed ones through dependencies."""
    out = run(["apt-cache", "depends", "--recurse", "--installed", "--no-recommends",
               "--no-suggests", "--no-conflicts", "--no-breaks", "--no-replaces",
               "--no-enhances", *sorted(listed)])
    reached = set(listed)
    for line in out.splitlines():
        line = line.strip()
        if ":" in line and line.split(":", 1)[0] in ("Depends", "PreDepends", "|Depends", "|PreDepends"):
            line = line.split(":", 1)[1]
        reached.add(strip_arch(line.strip()))
    return reached


def installed_packages():
    """Package -> (source package, is base system)."""
    out = run(["dpkg-query", "-W", "-f=${Package}\t${source:Package}\t${Essential}\t${Priority}\t${Status}\n"])
    packages = {}
    for line in out.splitlines():
        name, source, essential, priority, status = line.split("\t")
        if status.endswith(" installed"):
            packages[name] = (source or name, essential == "yes" or priority == "required")
    return packages


def file_owners():
    """Path -> owning packages, from dpkg's file lists (one read, no dpkg -S per file)."""
    owners = {}
    for list_path in glob.glob("/var/lib/dpkg/info/*.list"):
        package = strip_arch(os.path.basename(list_path)[:-len(".list")])
        with open(list_path, errors="replace") as f:
            for line in f:
                owners.setdefault(line.rstrip("\n"), set()).add(package)
    return owners


def path_variants(path):
    """The same file under the names dpkg may have recorded (symlinks, merged /usr)."""
    variants = []
    for p in (os.path.normpath(path), os.path.realpath(path)):
        variants.append(p)
        if p.startswith("/usr/"):
            variants.append(p[len("/usr"):])
        else:
            variants.append("/usr" + p)
    return variants


def owners_of(path, owners):
    found = set()
    for variant in path_variants(path):
        found |= owners.get(variant, set())
    return found


def is_system_path(path):
    return path.startswith(SYSTEM_ROOTS)


def folder_of_object(object_path):
    """The subsystem folder ("Runtime/Mono") a build output belongs to."""
    parts = object_path.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 else ""


def ninja_dependencies(build_dir):
    """(file, folder using it) for every header recorded in ninja's log."""
    out = run(["ninja", "-C", build_dir, "-t", "deps"])
    current = ""
    for line in out.splitlines():
        if not line.startswith(" ") and line:
            current = folder_of_object(line.split(":", 1)[0])
        elif line.strip():
            yield line.strip(), current


def absolute_paths_in(text):
    for match in re.finditer(r"(?<![\w.-])(/(?:usr|lib|lib64|bin|sbin|etc|opt)/[^\s\"';:$]+)", text):
        yield match.group(1)


def build_file_references(build_dir):
    with open(os.path.join(build_dir, "build.ninja")) as f:
        ninja = f.read()
    folder = ""
    for line in ninja.splitlines():
        m = re.match(r"\s*OBJECT_DIR = (\S+)", line)
        if m:
            folder = folder_of_object(m.group(1))
        for path in absolute_paths_in(line):
            yield path, folder
    cache = os.path.join(build_dir, "CMakeCache.txt")
    with open(cache) as f:
        for line in f:
            m = re.match(r"[^#/][^:]*:(FILEPATH|PATH)=(/\S.*)$", line.strip())
            if m:
                yield m.group(2), ""


def loaded_libraries(build_dir):
    for exe in sorted(glob.glob(os.path.join(build_dir, "bin", "*"))):
        if not (os.path.isfile(exe) and os.access(exe, os.X_OK)):
            continue
        try:
            out = run(["ldd", exe])
        except subprocess.CalledProcessError:
            continue
        for m in re.finditer(r"=> (/\S+)", out):
            yield m.group(1), ""


def links_out_of_tree(build_dir):
    for root, dirs, files in os.walk(build_dir):
        for name in dirs + files:
            path = os.path.join(root, name)
            if os.path.islink(path):
                target = os.path.realpath(path)
                if is_system_path(target):
                    yield target, folder_of_object(os.path.relpath(path, build_dir))
        dirs[:] = [d for d in dirs if not os.path.islink(os.path.join(root, d))]


def tools_on_path(names):
    for name in names:
        path = shutil.which(name)
        if path:
            yield path, ""


def suggested_list(package, folder, packages, listed):
    """The list a missing package belongs in: one naming a package of the same
    source, else the list of the folder that used it, else build.txt."""
    source = packages.get(package, (package, False))[0]
    for name, list_file in sorted(listed.items()):
        if packages.get(name, (name, False))[0] == source:
            return list_file
    if folder:
        return os.path.basename(folder).lower() + ".txt"
    return "build.txt"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--lists", default=os.path.join(os.path.dirname(__file__), "..", "packages"))
    parser.add_argument("--tool", action="append", default=[],
                        help="a program to check when PATH has it")
    args = parser.parse_args()
    build_dir = os.path.realpath(args.build_dir)

    listed = read_lists(args.lists)
    allowed = dependency_closure(listed)
    packages = installed_packages()
    allowed |= {name for name, (_, base) in packages.items() if base}
    owners = file_owners()

    used = {}
    for source in (ninja_dependencies(build_dir), build_file_references(build_dir),
                   loaded_libraries(build_dir), links_out_of_tree(build_dir), tools_on_path(args.tool)):
        for path, folder in source:
            if is_system_path(path) and os.path.exists(path):
                used.setdefault(os.path.normpath(path), folder)

    problems = []
    for path, folder in sorted(used.items()):
        found = owners_of(path, owners)
        if found & allowed:
            continue
        if not found:
            if os.path.isdir(path):
                continue  # a folder no package records as its own (made by a maintainer script)
            problems.append(f"{path}: belongs to no Debian package; the build must not use it")
            continue
        package = sorted(found)[0]
        problems.append(f"{path}: from package {package}, which scripts/packages does not list; "
                        f"add {package} to scripts/packages/{suggested_list(package, folder, packages, listed)}")

    for line in problems:
        print(line)
    print(f"checked {len(used)} files used by the build: {len(problems)} not covered by scripts/packages")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
