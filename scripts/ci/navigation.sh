#!/usr/bin/env bash
# Runs the navigation frame step and carving under ThreadSanitizer: agents
# nested two levels under other agents whose write-back blocks would differ
# in list order (written after the jobs, parents first), the crowd's jobs,
# and carve jobs that run into the next frame while surfaces are unloaded.
# Only the navigation test executable is built.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

out=build-tsan
build_targets "$out" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_navigation_tests

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  "$out/bin/kyvex_navigation_tests" --gtest_color=no \
  --gtest_filter='NavigationFrameUpdateTest.*:NavMeshCarvingTest.*:NavMeshAgentTest.*' --gtest_repeat=2
