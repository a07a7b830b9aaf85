#!/usr/bin/env bash
# Plays the sample data folder for three frames and checks that its scripted
# coin went through its life in order with the value stored in the scene:
# Awake, OnEnable and Start once, then in every frame one or more fixed steps
# (the sample's fixed time step is short), Update and LateUpdate.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${BUILD:-build}
cmake --build "$build" --target kyvex-player kyvex_sample_data > /dev/null
log=$(timeout 120 "$build/bin/kyvex-player" --data "$build/Data" --frames 3 2>&1)
steps=$(grep -E '^Coin [A-Za-z]+: value ' <<< "$log" | sed -E 's/^Coin ([A-Za-z]+): value (.*)$/\1=\2/' \
  | uniq | tr '\n' ' ')
frame="FixedUpdate=25 Update=25 LateUpdate=25 "
expected="Awake=25 OnEnable=25 Start=25 $frame$frame$frame"
if [[ "$steps" != "$expected" ]]; then
  echo "script components: unexpected coin log"
  echo "  got:      $steps"
  echo "  expected: $expected"
  exit 1
fi
echo "script components: the coin ran Awake, OnEnable, Start, then FixedUpdate, Update and LateUpdate per frame"
