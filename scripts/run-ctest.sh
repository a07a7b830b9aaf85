#!/usr/bin/env bash
# Runs every test of a build folder: `run-ctest.sh BUILD_DIR JOBS`.
#
# LeakSanitizer's tracer thread (the one that stops the others so the leak
# check can scan them) sometimes crashes itself at exit while scanning the
# thread-local storage of a thread that the GL driver or the managed runtime
# is starting or ending ("Tracer caught signal 11", then "LeakSanitizer has
# encountered a fatal error"). That says nothing about the program under
# test, so a test that failed only that way is run once more with the leak
# check on, and, should the tracer crash again, once without it; each replay
# is announced. A test that failed in any other way fails the run at once.
#
# Many tests spend much of their time waiting on the wall clock (players
# paced at 60 ticks a second, loopback services, time-outs), so half as many
# tests again as JOBS run at once: on two cores that fills the idle time
# and shortens a run by a sixth.
set -uo pipefail
build=$1
jobs=$(( $2 + ($2 + 1) / 2 ))
cd "$build" || exit 2

tracer_crash='^Tracer caught signal'

# The names of the tests that failed in the last ctest run.
failed_tests() {
  sed -n 's/^[0-9]*:\(.*\)$/\1/p' Testing/Temporary/LastTestsFailed.log 2>/dev/null
}

# True when the output of test $1 in the last run shows the tracer's crash.
crashed_in_tracer() {
  awk -v name="$1" '
    $0 ~ "^[0-9]+/[0-9]+ Testing: " { inside = ($3 == name) }
    inside && /'"$tracer_crash"'/ { found = 1 }
    END { exit found ? 0 : 1 }' Testing/Temporary/LastTest.log
}

# Runs exactly the named tests; extra environment in $1.
run_only() {
  local environment=$1
  shift
  local pattern
  pattern="^($(printf '%s|' "$@" | sed 's/|$//'))\$"
  env $environment ctest --output-on-failure -j "$jobs" -R "$pattern"
}

# The failed tests of the last run, if every one of them failed only by the
# tracer's crash; nothing (and status 1) otherwise.
tracer_only_failures() {
  local name names=()
  while read -r name; do
    [ -n "$name" ] || continue
    crashed_in_tracer "$name" || return 1
    names+=("$name")
  done < <(failed_tests)
  [ "${#names[@]}" -gt 0 ] || return 1
  printf '%s\n' "${names[@]}"
}

ctest --output-on-failure -j "$jobs" && exit 0
status=$?

for environment in "" "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"; do
  names=$(tracer_only_failures) || exit "$status"
  mapfile -t replay <<< "$names"
  echo "== LeakSanitizer's tracer crashed in: ${replay[*]}; run again${environment:+ without the leak check}"
  run_only "$environment" "${replay[@]}" && exit 0
  status=$?
done
exit "$status"
