#!/usr/bin/env bash
# Keeps `make bench` honest without timing anything: every benchmark
# executable of the plain build lists its benchmarks, and every comparison in
# bench/*/Comparisons.txt names benchmarks that exist.
set -euo pipefail
cd "$(dirname "$0")/../.."
python3 scripts/bench.py build --names-only
