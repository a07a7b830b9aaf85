#!/usr/bin/env bash
# Runs the particle tests under ThreadSanitizer: the manager's two job
# groups (a thousand systems on seven workers), systems colliding with a
# fake physics world that answers batch casts from several jobs at once,
# sub-emission requests carried out after the jobs, and the missing-physics
# warning given once from any thread. Only the particle test executable is
# built.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

out=build-tsan
build_targets "$out" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_particles_tests

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" "$out/bin/kyvex_particles_tests" --gtest_color=no
