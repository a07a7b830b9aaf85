#!/usr/bin/env bash
# Runs the image decoder and writer tests under AddressSanitizer with
# LeakSanitizer: libpng and libjpeg report errors by jumping out of the
# middle of a decode, and whatever a decode allocated before the jump (row
# pointers, codec structures) must still be freed. Only the image test
# executable is built.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

out=build-asan
build_targets "$out" "-DKYVEX_SANITIZE=address,undefined -DKYVEX_BENCH=OFF" kyvex_image_tests

ASAN_OPTIONS="detect_leaks=1 halt_on_error=1 ${ASAN_OPTIONS:-}" \
  "$out/bin/kyvex_image_tests" --gtest_color=no --gtest_filter='PngDecoderTest.*:JpegDecoderTest.*:ImageDecoderTest.*:PngWriterTest.*'
