#!/usr/bin/env bash
# Runs the realtime-GI tests under ThreadSanitizer: GI data loaded, solved
# frame by frame by the kit's worker threads, unloaded and the kit replaced,
# while the kit's command worker runs the queued changes and writes the
# atlas texels and probe output the main thread reads after each step. The
# tests draw on the test device, so no Mesa code runs. Only the GI test
# executables are built.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

out=build-tsan
build_targets "$out" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_lighting_gi_tests kyvex_kit_gi_tests

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$out/bin/kyvex_kit_gi_tests" --gtest_color=no
"$out/bin/kyvex_lighting_gi_tests" --gtest_color=no --gtest_filter='GIRuntimeTest.*:HLRT*' --gtest_repeat=2
