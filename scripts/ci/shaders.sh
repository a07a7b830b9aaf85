#!/usr/bin/env bash
# Fuzzes the Quillform parse driver (scanner and parser) for a fixed number
# of runs with libFuzzer under ASan and UBSan (clang only; skipped when clang
# is absent), seeded with the committed seed texts.
# The Quillform sources and the generated scanner and parser are built with
# clang and instrumented; the libraries below them (the shaders library and
# the graphics device's name tables and channel-bindings record under it)
# come from the plain build that `make test` made in build/.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v clang++ >/dev/null 2>&1; then
  echo "shaders fuzz: clang++ not found, skipped"
  exit 0
fi

deps=build
out=build-fuzz-shaders
cmake -S . -B "$deps" -G Ninja > "$deps.configure.log" 2>&1 || { cat "$deps.configure.log"; exit 1; }
cmake --build "$deps" --target kyvex_shaders kyvex_gfxdevice kyvex_foundation kyvex_platform
mkdir -p "$out"

generated="$deps/Runtime/Shaders/Generated"
mapfile -t sources < <(find Runtime/Shaders/Quillform -maxdepth 1 -name '*.cpp' | sort)
clang++ -std=c++20 -O1 -g -I. -I"$generated" -mcx16 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Wno-unused-function \
  "${sources[@]}" "$generated/QuillformGrammar.cpp" "$generated/QuillformScanner.cpp" \
  Runtime/Shaders/Quillform/Fuzz/ParseShaderTextFuzz.cpp \
  "$deps/lib/libkyvex_shaders.a" "$deps/lib/libkyvex_gfxdevice.a" "$deps/lib/libkyvex_foundation.a" "$deps/lib/libkyvex_platform.a" -lpthread -ldl \
  -o "$out/quillform_fuzz"

corpus="$out/corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
cp Runtime/Shaders/Quillform/Fuzz/Seeds/* "$corpus/"

"$out/quillform_fuzz" -runs=50000 -max_len=8192 -rss_limit_mb=1024 -malloc_limit_mb=256 \
  -timeout=10 -seed=1 -artifact_prefix="$out/" "$corpus"
