#!/usr/bin/env bash
# Fuzzes the serialized-file reader for a fixed number of runs with libFuzzer
# under ASan and UBSan (clang only; skipped when clang is absent), then the
# same files read as audio mixers (their constant blobs, which come from
# downloaded bundles, and the constant's validation). Seeds come from the
# data builder, so nothing binary is committed.
# Only the serialization sources are built with clang and instrumented; the
# libraries below them, and the one serialization source that includes the
# engine log's header (which needs a newer clang), come from the plain build
# that `make test` made in build/. The platform library's files are compiled
# as units, so the link takes its dependencies too (the device kit, which
# the clock and the digests pull in, and the kit's own libraries).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

if ! command -v clang++ >/dev/null 2>&1; then
  echo "serialize fuzz: clang++ not found, skipped"
  exit 0
fi

deps=build
out=build-fuzz-serialize
build_targets "$deps" "" kyvex_serialize kyvex_files kyvex_foundation kyvex_platform kyvex-databuilder
mkdir -p "$out"

mapfile -t sources < <(find Runtime/Serialize -name '*.cpp' -not -path '*/Tests/*' -not -path '*/Fuzz/*' \
  -not -name SerializeLog.cpp | sort)
source scripts/ci/lib/fuzz-objects.sh
flags="-std=c++20 -O1 -g -mcx16 -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
fuzz_objects "$out" "$flags -fsanitize=fuzzer-no-link,address,undefined" \
  "${sources[@]}" Runtime/Serialize/Fuzz/SerializedFileFuzz.cpp
clang++ $flags -fsanitize=fuzzer,address,undefined "${FUZZ_OBJECTS[@]}" \
  "$deps/lib/libkyvex_serialize.a" "$deps/lib/libkyvex_files.a" "$deps/lib/libkyvex_foundation.a" "$deps/lib/libkyvex_platform.a" \
  "$deps/lib/libkyvex_kit_hostos.a" $(pkg-config --libs libplist-2.0 egl glesv2 fontconfig libcurl libpng openssl) \
  -lpthread -ldl -o "$out/serialized_file_fuzz"

corpus="$out/corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
"$deps/bin/kyvex-databuilder" --fuzz-seeds "$corpus"

# The memory limits make any allocation a file can cause beyond the bound a failure.
"$out/serialized_file_fuzz" -runs=50000 "$FUZZ_TIME_LIMIT" -max_len=4096 -rss_limit_mb=1024 -malloc_limit_mb=128 \
  -timeout=10 -seed=1 -artifact_prefix="$out/" "$corpus"

fuzz_objects "$out/mixer" "$flags -fsanitize=fuzzer-no-link,address,undefined" \
  "${sources[@]}" Runtime/Audio/mixer/AudioMixerConstant.cpp Runtime/Audio/Fuzz/MixerFileFuzz.cpp
clang++ $flags -fsanitize=fuzzer,address,undefined "${FUZZ_OBJECTS[@]}" \
  "$deps/lib/libkyvex_serialize.a" "$deps/lib/libkyvex_files.a" "$deps/lib/libkyvex_foundation.a" "$deps/lib/libkyvex_platform.a" \
  "$deps/lib/libkyvex_kit_hostos.a" $(pkg-config --libs libplist-2.0 egl glesv2 fontconfig libcurl libpng openssl) \
  -lpthread -ldl -o "$out/mixer_file_fuzz"
"$out/mixer_file_fuzz" -runs=50000 "$FUZZ_TIME_LIMIT" -max_len=4096 -rss_limit_mb=1024 -malloc_limit_mb=128 \
  -timeout=10 -seed=1 -artifact_prefix="$out/mixer-" "$corpus"
