#!/usr/bin/env bash
# Runs the font tests whose glyphs are rendered ahead on a job worker under
# ThreadSanitizer, so that a race between the worker rendering a request's
# glyphs and the caller packing the earlier ones fails CI: the render queue's
# hand-over of the faces and the atlas fills with a worker.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

out=build-tsan
build_targets "$out" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_text_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$out/bin/kyvex_text_tests" \
  --gtest_filter='GlyphRenderQueueTest.*:AtlasFingerprintTest.*' --gtest_repeat=3
