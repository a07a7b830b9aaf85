#!/usr/bin/env bash
# The cloud web services under ThreadSanitizer: the event queue's jobs on
# the service's worker beside the main thread's timers and stops, the
# dispatcher handing prepared requests to the main thread, which alone
# creates, polls and releases them (a scripted download platform), whole
# services with their downloads, background restores and releases handed
# over from other threads, the job queue under the scheduler, and the
# uploads and downloads over the host's real connections to a loopback
# server. Only those test executables are built.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

tsan=build-tsan
build_targets "$tsan" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_cloudwebservices_tests \
  kyvex_cloudwebservices_loopback_tests kyvex_foundation_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$tsan/bin/kyvex_cloudwebservices_tests" --gtest_color=no --gtest_repeat=3
"$tsan/bin/kyvex_cloudwebservices_loopback_tests" --gtest_color=no
"$tsan/bin/kyvex_foundation_tests" --gtest_color=no --gtest_filter='JobQueue.*'
