#!/usr/bin/env bash
# Streamed bundle archives and the download cache: their tests under
# ThreadSanitizer (the decompression and index threads against the main
# thread), then a fixed number of libFuzzer runs over header and directory
# parsing under ASan and UBSan (clang only; skipped when clang is absent).
# Seeds are written here, so nothing binary is committed.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

tsan=build-tsan
build_targets "$tsan" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_archives_tests kyvex_downloadcache_tests
for tests in kyvex_archives_tests kyvex_downloadcache_tests; do
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 detect_deadlocks=1" "$tsan/bin/$tests"
done

if ! command -v clang++ >/dev/null 2>&1; then
  echo "archive fuzz: clang++ not found, skipped"
  exit 0
fi
deps=build
out=build-fuzz-archives
build_targets "$deps" "" kyvex_files kyvex_foundation kyvex_platform
mkdir -p "$out"
source scripts/ci/lib/fuzz-objects.sh
flags="-std=c++20 -O1 -g -mcx16 -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
fuzz_objects "$out" "$flags -fsanitize=fuzzer-no-link,address,undefined" \
  Runtime/Archives/ArchiveHeader.cpp Runtime/Archives/FileStream.cpp \
  Runtime/Archives/ArchiveDirectoryReader.cpp Runtime/Archives/ArchiveLimits.cpp \
  Runtime/Archives/Fuzz/ArchiveParseFuzz.cpp
clang++ $flags -fsanitize=fuzzer,address,undefined "${FUZZ_OBJECTS[@]}" \
  "$deps/lib/libkyvex_files.a" "$deps/lib/libkyvex_foundation.a" "$deps/lib/libkyvex_platform.a" -lpthread -ldl \
  -o "$out/archive_parse_fuzz"

corpus="$out/corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
python3 - "$corpus" <<'PY'
import struct, sys
def u32(v): return struct.pack(">I", v)
def header(version, levels):
    fields = b"KyvexWeb\0" + u32(version) + b"3.x.x\0" + b"5.2.1f1\0" + u32(0)
    size = len(fields) + 4 + 8 + 8 * len(levels) + (4 if version >= 2 else 0) + (4 if version >= 3 else 0)
    out = fields + u32(size) + u32(len(levels)) + u32(len(levels))
    for end in levels: out += u32(0) + u32(end)
    if version >= 2: out += u32(size + 64)
    if version >= 3: out += u32(0)
    return out
def directory(names):
    out = u32(len(names)); offset = 4 + sum(len(n) + 9 for n in names)
    for n in names: out += n + b"\0" + u32(offset) + u32(3); offset += 3
    return out + b"abc" * len(names)
seeds = [header(3, [40]) + directory([b"CAB-1", b"a/./b"]), header(1, []) + directory([b"x"]),
         header(2, [10, 20]) + directory([b"..\\y", b"__info"])]
for i, seed in enumerate(seeds):
    open(f"{sys.argv[1]}/seed{i}", "wb").write(seed)
PY
"$out/archive_parse_fuzz" -runs=50000 "$FUZZ_TIME_LIMIT" -max_len=4096 -rss_limit_mb=1024 -malloc_limit_mb=64 \
  -timeout=10 -seed=1 -artifact_prefix="$out/" "$corpus"
