#!/usr/bin/env bash
# Runs the script-cache test that builds, shares and releases caches on two
# threads at once (the loading thread and the main thread do), and the
# script-field test whose two threads race to install a class's command
# table, under ThreadSanitizer, in its own build folder, so that a race on
# the cache registry, the runtime script set or the table slot fails CI. The
# managed runtime itself is not instrumented: its collector's stop signals
# are not the engine's, and races reported inside it are suppressed.
# CI lane: thread-sanitizer (one build folder, build-tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

out=build-tsan
build_targets "$out" "-DKYVEX_SANITIZE=thread -DKYVEX_BENCH=OFF" kyvex_mono_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 report_signal_unsafe=0 suppressions=$PWD/scripts/ci/tsan-mono.supp" \
  "$out/bin/kyvex_mono_tests" --gtest_color=no \
  --gtest_filter='MonoScriptCacheTest.CachesAreBuiltOnTwoThreadsAtOnce:ScriptFieldTest.RacingFirstUsesInstallOneTable' \
  --gtest_repeat=3
