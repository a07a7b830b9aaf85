#!/usr/bin/env bash
# Runs the pending texture upload tests under ThreadSanitizer: a loading
# thread queues textures while the main thread uploads the queue (with the
# queue's mutex held for large batches), and a texture destroyed while
# queued. Only the texture test executable is built.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

out=build-tsan
build_targets "$out" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_textures_tests

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 detect_deadlocks=1 ${TSAN_OPTIONS:-}" \
  "$out/bin/kyvex_textures_tests" --gtest_color=no --gtest_filter='PendingUploadTest.*' --gtest_repeat=3
