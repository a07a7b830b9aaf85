#!/usr/bin/env bash
# The folder tree is the library graph: one top-level folder per library,
# named after it, and no file includes a header of a library its own does
# not depend on (scripts/ci/check_layers.py, over the build's CMake code
# model). First shows the check failing on doctored copies of two files (the
# graphics device including a material header from above it, a kit including
# an engine header), then runs it on the tree as it is.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${BUILD:-build}
# The check may re-run CMake in the build folder, which the other CI lane
# builds in: hold the folder's lock (scripts/ci/lib/build-targets.sh).
exec 9> "$build.lock"
flock 9
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja > /dev/null
check() { python3 scripts/ci/check_layers.py "$build" "$@"; }

fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
plant() {  # FILE HEADER EXPECTED-OWNER FILE-OWNER
  mkdir -p "$fake/$(dirname "$1")"
  cp "$1" "$fake/$1"
  printf '\n#include "%s"\n' "$2" >> "$fake/$1"
  line=$(wc -l < "$fake/$1")
  if report=$(check --overlay "$fake"); then
    echo "layers: the check passed with $1 including $2"; exit 1
  fi
  expected="$1:$line: includes $2 of $3, which $4 does not depend on"
  if ! grep -qxF "$expected" <<<"$report"; then
    echo "layers: the check failed without naming the planted include of $2 in $1:"
    echo "$report"; exit 1
  fi
  echo "layers: $1 including $2 is refused, as it must be"
  rm -rf "${fake:?}"/*
}
plant Runtime/GfxDevice/GfxDevice.cpp Runtime/Shaders/Material.h kyvex_shaders kyvex_gfxdevice
plant Kits/Metal/Metal.cpp Runtime/Foundation/Logging/Log.h kyvex_foundation kyvex_kit_metal

check
echo "layers: every library in a folder of its own, every include downward"
