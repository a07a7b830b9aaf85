#!/usr/bin/env bash
# Plays the sample data folder for three frames and checks that its scripted
# coin went through its life in order with the value stored in the scene:
# Awake, OnEnable and Start once, a fixed step before the first Update (the
# first frame always steps the fixed clock; later frames step it only when a
# fixed time step has passed), and Update then LateUpdate in every frame.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${BUILD:-build}
cmake --build "$build" --target kyvex-player kyvex_sample_data > /dev/null
log=$(timeout 120 "$build/bin/kyvex-player" --data "$build/Data" --frames 3 2>&1)
steps=$(grep -E '^Coin [A-Za-z]+: value ' <<< "$log" | sed -E 's/^Coin ([A-Za-z]+): value (.*)$/\1=\2/' \
  | grep -v '^FixedUpdate=25$' | tr '\n' ' ')
expected="Awake=25 OnEnable=25 Start=25 Update=25 LateUpdate=25 Update=25 LateUpdate=25 Update=25 LateUpdate=25 "
first_fixed=$(grep -nE '^Coin FixedUpdate: value 25$' <<< "$log" | head -1 | cut -d: -f1)
first_update=$(grep -nE '^Coin Update: value 25$' <<< "$log" | head -1 | cut -d: -f1)
first_start=$(grep -nE '^Coin Start: value 25$' <<< "$log" | head -1 | cut -d: -f1)
if [[ "$steps" != "$expected" || -z "$first_fixed" || "$first_fixed" -gt "$first_update" \
      || "$first_fixed" -lt "$first_start" ]]; then
  echo "script components: unexpected coin log"
  echo "  got:      $steps (first FixedUpdate at line ${first_fixed:-none})"
  echo "  expected: $expected"
  exit 1
fi
echo "script components: the coin ran Awake, OnEnable, Start, FixedUpdate, then Update and LateUpdate per frame"
