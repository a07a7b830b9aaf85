#!/usr/bin/env bash
# Fuzzes the Quillform parse driver (scanner and parser) for a fixed number
# of runs with libFuzzer under ASan and UBSan (clang only; skipped when clang
# is absent), seeded with the committed seed texts.
# The Quillform sources and the generated scanner and parser are built with
# clang and instrumented; the libraries they use (the shaders library with
# the shader assets, and everything below it) come from the plain build
# that `make test` made in build/, linked as the replay target links them.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

if ! command -v clang++ >/dev/null 2>&1; then
  echo "shaders fuzz: clang++ not found, skipped"
  exit 0
fi

deps=build
out=build-fuzz-shaders
build_targets "$deps" "" kyvex_quillform_fuzz_replay
mkdir -p "$out"
# The replay target's libraries, in its link order.
read -r -a libraries < <(grep -A4 "^build bin/kyvex_quillform_fuzz_replay:" "$deps/build.ninja" |
  sed -n 's/^ *LINK_LIBRARIES = //p' | sed "s| lib/| $deps/lib/|g; s|^lib/|$deps/lib/|")

generated="$deps/Runtime/Shaders/Generated"
# Files that include the logging header come from the plain build: this
# clang cannot compile its std::source_location defaults with GCC's library.
mapfile -t sources < <(find Runtime/Shaders/Quillform -maxdepth 1 -name '*.cpp' -print0 |
  xargs -0 grep -L '#include "Runtime/Foundation/Logging/Log.h"' | sort)
source scripts/ci/lib/fuzz-objects.sh
flags="-std=c++20 -O1 -g -mcx16 -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
fuzz_objects "$out" "$flags -I$PWD/$generated -Wno-unused-function -fsanitize=fuzzer-no-link,address,undefined" \
  "${sources[@]}" "$generated/QuillformGrammar.cpp" "$generated/QuillformScanner.cpp" \
  Runtime/Shaders/Quillform/Fuzz/ParseShaderTextFuzz.cpp
clang++ $flags -fsanitize=fuzzer,address,undefined "${FUZZ_OBJECTS[@]}" \
  -Wl,--start-group "${libraries[@]}" -Wl,--end-group -lpthread -ldl \
  -o "$out/quillform_fuzz"

corpus="$out/corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
cp Runtime/Shaders/Quillform/Fuzz/Seeds/* "$corpus/"

"$out/quillform_fuzz" -runs=50000 "$FUZZ_TIME_LIMIT" -max_len=8192 -rss_limit_mb=1024 -malloc_limit_mb=256 \
  -timeout=10 -seed=1 -artifact_prefix="$out/" "$corpus"
