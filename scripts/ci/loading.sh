#!/usr/bin/env bash
# Runs the loading and asset tests that cross threads under ThreadSanitizer,
# in their own build folder, so that a lock-order inversion or a data race
# fails CI: the integration queue between its writer and reader threads, a
# main-thread dereference while the preload thread loads, the preload
# manager's scheduling (priorities, activation gate, serial integration,
# stop), scene loads read on the preload thread and integrated on the main
# thread, the batch deleter ("BatchDeleteObjects" thread) and the
# unused-asset collection queued across the preload thread.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

out=build-tsan
build_targets "$out" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_assets_tests kyvex_loading_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 detect_deadlocks=1" \
  "$out/bin/kyvex_loading_tests" --gtest_filter='InstanceIDQueueTest.*' --gtest_repeat=3
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 detect_deadlocks=1" \
  "$out/bin/kyvex_assets_tests" \
  --gtest_filter='PreloadTest.*:PreloadSchedulingTest.*:SceneLoadTest.*:BatchDeleteTest.*:UnloadUnusedAssetsTest.*' \
  --gtest_repeat=3
