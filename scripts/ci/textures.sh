#!/usr/bin/env bash
# Runs the pending texture upload tests under ThreadSanitizer: a loading
# thread queues textures while the main thread uploads the queue (with the
# queue's mutex held for large batches), and a texture destroyed while
# queued. Only the texture test executable is built.
set -euo pipefail
cd "$(dirname "$0")/../.."

out=build-tsan
cmake -S . -B "$out" -G Ninja -DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF > "$out.configure.log" 2>&1 \
  || { cat "$out.configure.log"; exit 1; }
cmake --build "$out" --target kyvex_textures_tests

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 detect_deadlocks=1 ${TSAN_OPTIONS:-}" \
  "$out/bin/kyvex_textures_tests" --gtest_color=no --gtest_filter='PendingUploadTest.*' --gtest_repeat=3
