#!/usr/bin/env bash
# Fuzzes the serialized-file reader for a fixed number of runs with libFuzzer
# under ASan and UBSan (clang only; skipped when clang is absent). Seeds come
# from the data builder, so nothing binary is committed. The serialization
# sources are compiled directly, so the run does not depend on the rest of the
# tree building under clang.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v clang++ >/dev/null 2>&1; then
  echo "serialize fuzz: clang++ not found, skipped"
  exit 0
fi

out=build-fuzz-serialize
mkdir -p "$out"
mapfile -t library < <(find Runtime/Serialize Tools/DataBuilder -name '*.cpp' \
  -not -path '*/Tests/*' -not -path '*/Fuzz/*' -not -path '*/Command/*' | sort)
flags=(-std=c++20 -O1 -g -I. -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined)

clang++ "${flags[@]}" -fsanitize=fuzzer "${library[@]}" Runtime/Serialize/Fuzz/SerializedFileFuzz.cpp \
  -o "$out/serialized_file_fuzz"
clang++ "${flags[@]}" "${library[@]}" Tools/DataBuilder/Command/main.cpp -o "$out/kyvex-databuilder"

corpus="$out/corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
"$out/kyvex-databuilder" --fuzz-seeds "$corpus"

# The memory limits make any allocation a file can cause beyond the bound a failure.
"$out/serialized_file_fuzz" -runs=30000 -max_len=4096 -rss_limit_mb=1024 -malloc_limit_mb=128 \
  -timeout=10 -seed=1 -artifact_prefix="$out/" "$corpus"
