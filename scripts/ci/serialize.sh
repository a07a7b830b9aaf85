#!/usr/bin/env bash
# Fuzzes the serialized-file reader for a fixed number of runs with libFuzzer
# under ASan and UBSan (clang only; skipped when clang is absent). Seeds come
# from the data builder, so nothing binary is committed.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v clang++ >/dev/null 2>&1; then
  echo "serialize fuzz: clang++ not found, skipped"
  exit 0
fi

out=build-fuzz-serialize
CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DKYVEX_FUZZ=ON -DKYVEX_BENCH=OFF \
  -DKYVEX_SANITIZE=address,undefined > "$out.configure.log" 2>&1 || { cat "$out.configure.log"; exit 1; }
cmake --build "$out" --target kyvex_serialize_fuzz kyvex-databuilder

corpus="$out/serialize-corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
"$out/bin/kyvex-databuilder" --fuzz-seeds "$corpus"

# The memory limits make any allocation a file can cause beyond the bound a failure.
"$out/bin/kyvex_serialize_fuzz" -runs=20000 -max_len=4096 -rss_limit_mb=1024 -malloc_limit_mb=128 \
  -timeout=10 -seed=1 -artifact_prefix="$out/" "$corpus"
