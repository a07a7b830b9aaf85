#!/usr/bin/env bash
# Runs the Animator's frame update under ThreadSanitizer with 7 workers:
# many Animators (one nested in another's hierarchy) evaluated and written
# by their jobs in one group, each job writing only its own Animator's
# records and transforms; each pass's checks made per Animator in jobs,
# their pass-wide answers gathered from every thread (a crowd with one odd
# Animator at its start, middle or end); and skinned renderers' bone-matrix
# jobs reading an Animator's pose after its evaluation while its next
# evaluation waits for them. Only the animation test executable is built.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

out=build-tsan
build_targets "$out" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_animation_tests

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  "$out/bin/kyvex_animation_tests" --gtest_color=no \
  --gtest_filter='AnimatorUpdateTest.*:Acts/OddAnimatorInACrowdTest.*' --gtest_repeat=2
