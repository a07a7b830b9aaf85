#!/usr/bin/env bash
# A new compiler warning fails the build: every compile command of the
# project's own sources carries -Werror (after -Wall -Wextra), and, to show
# it bites, a copy of one source with a planted unused variable fails to
# compile with its own command, naming the variable.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

build=${BUILD:-build}
build_targets "$build" "" kyvex_foundation > /dev/null
plant=$(mktemp -d)
trap 'rm -rf "$plant"' EXIT
python3 - "$build/compile_commands.json" "$PWD" "$plant" <<'CHECK'
import json, os, shlex, subprocess, sys
commands, root, plant = json.load(open(sys.argv[1])), sys.argv[2] + "/", sys.argv[3]
# The build compiles the project's sources only (the libraries' in units of
# several, under the build folder); Debian's code comes in as headers.
own = [c for c in commands if c["file"].startswith(root)]
lacking = [c["file"] for c in own if "-Werror" not in shlex.split(c["command"])]
if not own or lacking:
    sys.exit("warnings: compiled without -Werror: " + (", ".join(lacking[:10]) or "no own sources found"))
print(f"warnings: all {len(own)} compile commands of the project's sources carry -Werror")
entry = next(c for c in own if c["file"].endswith(".cpp"))
source = os.path.join(plant, "planted.cpp")
with open(source, "w") as out:
    out.write("void Planted()\n{\n    int plantedUnused = 0;\n}\n")
words = shlex.split(entry["command"])
words = [source if w == entry["file"] else w for w in words]
words[words.index("-o") + 1] = os.path.join(plant, "planted.o")
# Without the precompiled header, which the planted file was not made with.
words = [w for w in words if w != "-include" and "cmake_pch" not in w]
run = subprocess.run(words, cwd=entry["directory"], capture_output=True, text=True)
if run.returncode == 0 or "error: unused variable 'plantedUnused'" not in run.stderr.replace("\u2018", "'").replace("\u2019", "'"):
    sys.exit("warnings: a planted unused variable did not fail the compile:\n" + run.stderr[-2000:])
print("warnings: a planted unused variable fails the compile, as it must")
CHECK
