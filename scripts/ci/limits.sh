#!/usr/bin/env bash
# docs/limits.md stays true: every entry names, in backticks, code that is
# in the checkout (scripts/ci/check_limits.py). First shows the check
# failing on a doctored copy (an entry about a file and a class that do not
# exist, and one that names nothing), then runs it on the page as it is.
set -euo pipefail
cd "$(dirname "$0")/../.."

fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
cp docs/limits.md "$fake/limits.md"
# A made-up class name, so that not even this script holds it.
missing="Planted$RANDOM${RANDOM}Class"
cat >> "$fake/limits.md" <<PLANTED
- A planted entry about \`Runtime/NoSuchFolder/Gone.h\` and \`$missing\`.
- A planted entry that names nothing.
PLANTED
if report=$(python3 scripts/ci/check_limits.py . "$fake/limits.md"); then
  echo "limits: the check passed a page naming what does not exist"; exit 1
fi
for expected in '`Runtime/NoSuchFolder/Gone.h` is not in the checkout' \
                "\`$missing\` is not in the checkout" 'the entry names nothing in backticks'; do
  if ! grep -qF "$expected" <<<"$report"; then
    echo "limits: the check missed a planted fault ($expected):"
    echo "$report"; exit 1
  fi
done
echo "limits: planted entries about missing code are refused, as they must be"

python3 scripts/ci/check_limits.py .
echo "limits: every entry of docs/limits.md names code that exists"
