#!/usr/bin/env bash
# Downloads under ThreadSanitizer: the engine's downloads over the host's
# connections, among them a download released on another thread while its
# connection runs on the main thread (the teardown must move to the main
# thread), the URL loading kit's own tests (the run loop woken from other
# threads while it sleeps in the transfer wait), and asset bundles: loaded
# from loopback downloads while their archives decode on their own
# threads, and the registry read by the loading thread while it changes.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

tsan=build-tsan
build_targets "$tsan" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_host_kyvex_tests kyvex_kit_hostos_tests kyvex_host_bundle_tests kyvex_bundles_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  "$tsan/bin/kyvex_host_kyvex_tests" --gtest_color=no --gtest_filter='-*ClassNamesMust*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  "$tsan/bin/kyvex_kit_hostos_tests" --gtest_color=no --gtest_filter='UrlConnection*:Tls*:RunLoop*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  "$tsan/bin/kyvex_host_bundle_tests" --gtest_color=no
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  "$tsan/bin/kyvex_bundles_tests" --gtest_color=no
