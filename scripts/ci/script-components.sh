#!/usr/bin/env bash
# Plays the sample data folder for three frames and checks that its scripted
# coin went through its life in order with the value stored in the scene:
# Awake, OnEnable and Start once, then in every frame one or more fixed steps
# (the sample's fixed time step is short), Update and LateUpdate. Then plays
# sixty frames and checks the coin's walk coroutine: it moved its transform
# one step a frame, waited for the end of a frame and for a nested coroutine,
# each resume after the Update it belongs to.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib/build-targets.sh

build=${BUILD:-build}
build_targets "$build" "" kyvex-player kyvex_sample_data > /dev/null
log=$(timeout 120 "$build/bin/kyvex-player" --data "$build/Data" --frames 3 2>&1)
# With its output a pipe the player writes its console to the system log
# (standard error), each line behind the log's tag.
steps=$(grep -E '^(kyvex-host: )?Coin [A-Za-z]+: value ' <<< "$log" \
  | sed -E 's/^(kyvex-host: )?Coin ([A-Za-z]+): value (.*)$/\2=\3/' \
  | uniq | tr '\n' ' ')
frame="FixedUpdate=25 Update=25 LateUpdate=25 "
# Three frames, then the one the application repaints as it resigns on quitting.
expected="Awake=25 OnEnable=25 Start=25 $frame$frame$frame$frame"
if [[ "$steps" != "$expected" ]]; then
  echo "script components: unexpected coin log"
  echo "  got:      $steps"
  echo "  expected: $expected"
  exit 1
fi
echo "script components: the coin ran Awake, OnEnable, Start, then FixedUpdate, Update and LateUpdate per frame"

log=$(timeout 120 "$build/bin/kyvex-player" --data "$build/Data" --frames 60 2>&1)
walk=$(grep -E '^(kyvex-host: )?Coin walk: ' <<< "$log" | sed -E 's/^(kyvex-host: )?Coin walk: //' | tr '\n' ';')
# Step 1 runs inside Start, before the first Update; every yield of null
# resumes after the next frame's Update; the end-of-frame wait resumes in
# the same frame; the two-frame rest ends two Updates later.
expected="step 1 at height 1.5 after update 0;step 2 at height 2.5 after update 2;step 3 at height 3.5 after update 3;"
expected+="end of frame after update 4;rested after update 6;"
if [[ "$walk" != "$expected" ]]; then
  echo "script components: unexpected coin walk"
  echo "  got:      $walk"
  echo "  expected: $expected"
  exit 1
fi
echo "script components: the coin's coroutine moved its transform and waited in frame order"
