#!/usr/bin/env bash
# Checks scripts/run-ctest.sh on small projects of shell-script tests: a test
# that failed only by LeakSanitizer's tracer crash is replayed (with the leak
# check, then without it), and any other failure fails the run unreplayed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/kyvex-run-ctest-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Writes test script $1 of the project in $work/<case>/src.
write_tests() {
  local src=$1
  mkdir -p "$src"
  cat > "$src/pass.sh" <<'T'
exit 0
T
  cat > "$src/tracer-once.sh" <<'T'
[ -e "$1/crashed" ] && exit 0
touch "$1/crashed"
echo "Tracer caught signal 11: addr=0xfa0 pc=0x1 sp=0x2"
echo "==1==LeakSanitizer has encountered a fatal error."
exit 1
T
  cat > "$src/tracer-always.sh" <<'T'
case "${ASAN_OPTIONS:-}" in *detect_leaks=0*) exit 0;; esac
echo "Tracer caught signal 11: addr=0x1b30 pc=0x1 sp=0x2"
exit 1
T
  cat > "$src/real-failure.sh" <<'T'
echo "Expected: 1, actual: 2"
exit 1
T
}

# Configures a project with the named tests; prints its build folder.
make_case() {
  local name=$1
  shift
  local src=$work/$name/src build=$work/$name/build test
  write_tests "$src"
  {
    echo "cmake_minimum_required(VERSION 3.20)"
    echo "project(run_ctest_check NONE)"
    echo "enable_testing()"
    for test in "$@"; do
      echo "add_test(NAME $test COMMAND sh $src/$test.sh $work/$name)"
    done
  } > "$src/CMakeLists.txt"
  cmake -S "$src" -B "$build" > /dev/null
  echo "$build"
}

# Runs the script on a case; $1 expected exit (0 or "fail"), $2 a text the
# output must hold, $3 one it must not hold (or "").
expect() {
  local want=$1 must=$2 mustnt=$3 build=$4 out status=0
  out=$(bash "$root/scripts/run-ctest.sh" "$build" 2 2>&1) || status=$?
  if { [ "$want" = 0 ] && [ "$status" -ne 0 ]; } || { [ "$want" = fail ] && [ "$status" -eq 0 ]; }; then
    echo "FAIL: $build exited $status, expected $want"; echo "$out"; exit 1
  fi
  grep -q -- "$must" <<< "$out" || { echo "FAIL: '$must' missing in $build"; echo "$out"; exit 1; }
  if [ -n "$mustnt" ] && grep -q -- "$mustnt" <<< "$out"; then
    echo "FAIL: '$mustnt' found in $build"; echo "$out"; exit 1
  fi
  return 0
}

expect 0 "crashed in: tracer-once; run again$" "without the leak check" "$(make_case once pass tracer-once)"
expect 0 "run again without the leak check" "" "$(make_case always pass tracer-always)"
expect fail "Expected: 1, actual: 2" "run again" "$(make_case real tracer-once real-failure)"
expect 0 "100% tests passed" "run again" "$(make_case clean pass)"
echo "run-ctest: replays only tracer crashes (4 cases)"
