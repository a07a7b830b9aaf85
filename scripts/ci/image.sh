#!/usr/bin/env bash
# Fuzzes the CPU image code (conversion, scaling, resize, pixel access,
# PVRTC) for a fixed number of runs with libFuzzer under ASan and UBSan
# (clang only; skipped when clang is absent). The seeds are those the tests
# replay, written by a small program, so nothing binary is committed.
# Only the image sources are built with clang and instrumented; the
# foundation library comes from the plain build that `make test` made in
# build/. This clang lacks std::source_location's builtin, so the image
# sources see a layout-compatible stand-in (Fuzz/ClangSourceLocation.h).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

if ! command -v clang++ >/dev/null 2>&1; then
  echo "image fuzz: clang++ not found, skipped"
  exit 0
fi

deps=build
out=build-fuzz-image
build_targets "$deps" "" kyvex_foundation
mkdir -p "$out"

mapfile -t sources < <(find Runtime/Image -name '*.cpp' -not -path '*/Tests/*' -not -path '*/Fuzz/*' | sort)
flags="-std=c++20 -O1 -g -mcx16 -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
flags+=" -include $PWD/Runtime/Image/Fuzz/ClangSourceLocation.h"
# The image sources go into an archive, so that only what the fuzz target
# reaches is linked (the file writers and codecs need libraries it does not).
source scripts/ci/lib/fuzz-objects.sh
fuzz_objects "$out" "$flags -fsanitize=fuzzer-no-link,address,undefined" \
  Runtime/Image/Fuzz/ImageFuzz.cpp "${sources[@]}"
rm -f "$out/libimage.a" && ar rcs "$out/libimage.a" "${FUZZ_OBJECTS[@]:1}"
clang++ -I. $flags -fsanitize=fuzzer,address,undefined "${FUZZ_OBJECTS[0]}" \
  "$out/libimage.a" "$deps/lib/libkyvex_foundation.a" -lpthread -ldl -o "$out/image_fuzz"

# The seed writer: the tests' seed list, one file per seed.
cat > "$out/write_seeds.cpp" <<'CPP'
#include <cstdio>
#include <string>
#include "Runtime/Image/Tests/ImageFuzzSeeds.h"
int main(int, char** argv)
{
    int index = 0;
    for (const auto& seed : MakeImageFuzzSeeds())
    {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++);
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(seed.data(), 1, seed.size(), file);
        std::fclose(file);
    }
}
CPP
clang++ -std=c++20 -I. "$out/write_seeds.cpp" -o "$out/write_seeds"
corpus="$out/corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
"$out/write_seeds" "$corpus"

# Refused pairs log by design: the engine's console (standard output) goes
# to a file, libFuzzer's report (standard error) stays.
"$out/image_fuzz" -runs=20000 "$FUZZ_TIME_LIMIT" -max_len=2048 -rss_limit_mb=1024 -malloc_limit_mb=256 \
  -timeout=10 -seed=1 -artifact_prefix="$out/" "$corpus" > "$out/console.log"
