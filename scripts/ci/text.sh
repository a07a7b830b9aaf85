#!/usr/bin/env bash
# Runs the font tests whose glyphs are rendered ahead on a job worker under
# ThreadSanitizer, so that a race between the worker and the caller rendering
# a request's glyphs at once (each with faces of its own) while the caller
# packs them fails CI: the render queue's claims and hand-overs and the atlas
# fills with a worker.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

out=build-tsan
build_targets "$out" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_text_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$out/bin/kyvex_text_tests" \
  --gtest_filter='GlyphRenderQueueTest.*:AtlasFingerprintTest.*' --gtest_repeat=3
