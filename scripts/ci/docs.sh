#!/usr/bin/env bash
# The manual holds: its links lead somewhere (scripts/ci/check_doc_links.py);
# the script API index (docs/script-api.md) is the one the built
# assemblies give; every ```bash block of the README and of
# docs/ runs as written, from a fresh start (the folders the commands make
# are removed first, as a newcomer has none); and a frame of each run the
# README's commands make shows what the README says: the quick start's
# scene, the app's home after its first run and the app reading a code
# from recorded camera frames (scripts/ci/check_doc_frames.py).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

build=build
python3 scripts/ci/check_doc_links.py .
echo "docs: every link of the README and of docs/ leads to its page"
build_targets "$build" "" all > /dev/null

index=$(mktemp)
logs=$(mktemp -d)
trap 'rm -rf "$index" "$logs"' EXIT
bash scripts/docs/script-api.sh "$build" "$index"
if ! diff -u docs/script-api.md "$index"; then
  echo "docs: docs/script-api.md is not the built script API; write it again with bash scripts/docs/script-api.sh"
  exit 1
fi
echo "docs: docs/script-api.md lists the built script API"

rm -rf "$build/MyScene" "$build/AppService" "$build/AppHome" "$build/AppFrames"
python3 scripts/ci/run_doc_commands.py . "$logs"
python3 scripts/ci/check_doc_frames.py "$build"
