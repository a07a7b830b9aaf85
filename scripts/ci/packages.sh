#!/usr/bin/env bash
# Proves that a fresh machine can repeat the plain build: every file and tool
# it used comes from a package that scripts/packages lists (or one they pull
# in, or the base system). First shows the check failing on a copy of the
# lists without Mono's headers package, then runs it on the real lists.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build
# The check reads the build folder's ninja files, which the other CI lane may
# be regenerating: hold the folder's lock (scripts/ci/lib/build-targets.sh).
exec 9> "$build.lock"
flock 9
tools=(mcs mono clang++)
check() { python3 scripts/ci/check_packages.py "$build" "${tools[@]/#/--tool=}" "$@"; }

fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
cp scripts/packages/*.txt "$fake"
sed -i -e 's/\blibmono-2\.0-dev\b//' "$fake/mono.txt"
if report=$(check --lists "$fake"); then
  echo "packages: the check passed on lists without libmono-2.0-dev"; exit 1
fi
expected="/usr/include/mono-2.0/mono/jit/jit.h: from package libmono-2.0-dev, which scripts/packages does not list; add libmono-2.0-dev to scripts/packages/mono.txt"
if ! grep -qxF "$expected" <<<"$report"; then
  echo "packages: the check failed without naming Mono's header, its package and list:"
  echo "$report"; exit 1
fi
echo "packages: lists without libmono-2.0-dev are refused, as they must be"

check
