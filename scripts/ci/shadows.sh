#!/usr/bin/env bash
# Runs the shadow tests under ThreadSanitizer: the shadow-caster culling
# jobs of three lights over five node lists on up to seven workers, camera
# culls with two shadowed lights, and the shadow-map job reading its header
# while the main thread changes the scene's node arrays. Only the lighting
# and camera test executables are built.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

out=build-tsan
build_targets "$out" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_lighting_tests kyvex_camera_tests

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$out/bin/kyvex_lighting_tests" --gtest_color=no --gtest_filter='ShadowCasterCulling*'
"$out/bin/kyvex_camera_tests" --gtest_color=no --gtest_filter='ShadowMapJob*:CameraShadowCulling*'
