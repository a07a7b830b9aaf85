#!/usr/bin/env bash
# Runs the canvas batch-build tests under ThreadSanitizer: item extraction in
# blocks on several workers, the ordering and merging jobs after them and the
# geometry job through the device, with 0, 1, 2 and 8 workers (the same
# batches and bytes on every count, one worker finishing the chain alone,
# mesh references given back). Only the UI test executable is built.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

out=build-tsan
build_targets "$out" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_ui_tests

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  "$out/bin/kyvex_ui_tests" --gtest_color=no --gtest_filter='CanvasBatchBuildTest.*' --gtest_repeat=3
