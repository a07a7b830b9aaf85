#!/usr/bin/env bash
# Runs the image decoder and writer tests under AddressSanitizer with
# LeakSanitizer: libpng and libjpeg report errors by jumping out of the
# middle of a decode, and whatever a decode allocated before the jump (row
# pointers, codec structures) must still be freed. Only the image test
# executable is built.
set -euo pipefail
cd "$(dirname "$0")/../.."

out=build-asan
cmake -S . -B "$out" -G Ninja -DKYVEX_SANITIZE=address,undefined -DKYVEX_BENCH=OFF > "$out.configure.log" 2>&1 \
  || { cat "$out.configure.log"; exit 1; }
cmake --build "$out" --target kyvex_image_tests

ASAN_OPTIONS="detect_leaks=1 halt_on_error=1 ${ASAN_OPTIONS:-}" \
  "$out/bin/kyvex_image_tests" --gtest_color=no --gtest_filter='PngDecoderTest.*:JpegDecoderTest.*:ImageDecoderTest.*:PngWriterTest.*'
