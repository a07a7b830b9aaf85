#!/usr/bin/env bash
# Audio under ThreadSanitizer: clips streaming from downloads whose bytes
# the main thread appends while the sound kit's stream thread reads them
# (each side under the download's lock), script audio filters destroyed
# while the mixer thread runs them, and the kit's own threads: the mixer
# running custom units, the stream thread decoding ahead, the loader
# opening without blocking, and their stop.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

tsan=build-tsan
build_targets "$tsan" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_audio_tests kyvex_kit_sound_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  "$tsan/bin/kyvex_audio_tests" --gtest_color=no --gtest_filter='DownloadClip*:AudioModule*:AudioCustomFilter*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  "$tsan/bin/kyvex_kit_sound_tests" --gtest_color=no
