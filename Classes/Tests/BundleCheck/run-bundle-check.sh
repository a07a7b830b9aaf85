#!/bin/sh
# The player's bundle check: starts the loopback server, runs the player on
# the check's data with the server's address in KYVEX_TEST_SERVER, then
# prints the player's output, its exit status and the server's log. Every
# wait has a time limit: the server's start (30 s, for a loaded machine), the player (60 s) and the
# server itself (90 s). Last, the lines of expected.txt (extended regular
# expressions) must be found in that order.
#   run-bundle-check.sh <player> <data folder> <home> <archive>
player=$1 data=$2 home=$3 archive=$4
here=$(dirname "$0")
rm -rf "$home" && mkdir -p "$home"
python3 "$here/bundle_server.py" "$archive" "$home" 90 > "$home/server.txt" 2>&1 &
server=$!
tries=0
while [ ! -f "$home/port" ] && [ $tries -lt 300 ]; do sleep 0.1; tries=$((tries + 1)); done
[ -f "$home/port" ] || { echo "the server did not start"; kill $server; exit 1; }
KYVEX_TEST_SERVER="http://127.0.0.1:$(cat "$home/port")" \
  timeout 60 "$player" --data "$data" --home "$home" --frames 3000 > "$home/out.txt" 2>&1
status=$?
kill $server 2>/dev/null
wait $server 2>/dev/null
{
  cat "$home/out.txt"
  echo "exit status $status"
  echo "server log:"
  cat "$home/server.txt"
} > "$home/all.txt"
cat "$home/all.txt"
# Each expected line after the previous one.
line=0
while IFS= read -r pattern; do
  found=$(tail -n "+$((line + 1))" "$home/all.txt" | grep -n -m 1 -E -e "$pattern" | cut -d: -f1)
  [ -n "$found" ] || { echo "bundle check: missing, in order: $pattern"; exit 1; }
  line=$((line + found))
done < "$here/expected.txt"
echo "bundle check passed"
