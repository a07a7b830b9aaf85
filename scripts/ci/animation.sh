#!/usr/bin/env bash
# Runs the director's tests under ThreadSanitizer: the playable node pool
# acquired, grown and released from eight threads at once, and the
# director's clocks and stages with 0 and 7 workers (prepare walks in jobs,
# a binding moved to the main thread when its graph gains a node that must
# prepare there, players, roots and graphs retired between stages). Only the
# animation test executable is built.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

out=build-tsan
build_targets "$out" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_animation_tests

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  "$out/bin/kyvex_animation_tests" --gtest_color=no \
  --gtest_filter='PlayableNodePool.*:DirectorTest.*:Workers/DirectorStageTest.*' --gtest_repeat=2
