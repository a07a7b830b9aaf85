#!/usr/bin/env bash
# Fuzzes the serialized-file reader for a fixed number of runs with libFuzzer
# (clang only; skipped when clang is absent). Seeds are written by the data
# builder, so the corpus needs nothing committed.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v clang++ >/dev/null 2>&1; then
  echo "serialize fuzz: clang++ not found, skipped"
  exit 0
fi

BUILD=build-fuzz-serialize
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DKYVEX_FUZZ=ON -DKYVEX_BENCH=OFF \
  -DKYVEX_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$BUILD.configure.log" 2>&1 \
  || { cat "$BUILD.configure.log"; exit 1; }
cmake --build "$BUILD" --target kyvex_serialize_fuzz kyvex-databuilder

corpus="$BUILD/serialize-corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
"$BUILD/bin/kyvex-databuilder" --fuzz-seeds "$corpus"

# -rss_limit_mb and -malloc_limit_mb bound every allocation a file can cause.
"$BUILD/bin/kyvex_serialize_fuzz" -runs=40000 -max_len=4096 -rss_limit_mb=1024 -malloc_limit_mb=256 \
  -timeout=10 -seed=1 "$corpus"
