#!/usr/bin/env bash
# Runs the batch deleter and the unused-asset collection tests (objects
# released on the main thread and freed on the "BatchDeleteObjects" thread;
# the queued operation across the preload thread) under ThreadSanitizer, in
# the build folder the other thread-sanitizer runs share.
set -euo pipefail
cd "$(dirname "$0")/../.."

out=build-tsan
cmake -S . -B "$out" -G Ninja -DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF > "$out.configure.log" 2>&1 \
  || { cat "$out.configure.log"; exit 1; }
cmake --build "$out" --target kyvex_assets_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 detect_deadlocks=1 suppressions=$PWD/scripts/ci/loading.tsan-suppressions" \
  "$out/bin/kyvex_assets_tests" --gtest_filter='BatchDeleteTest.*:UnloadUnusedAssetsTest.*' --gtest_repeat=2
