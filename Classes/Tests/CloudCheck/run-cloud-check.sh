#!/bin/sh
# The player's cloud check: starts the recorder, writes the check's data
# folder with the recorder's address as the test event URL ("url") or with
# none ("none"), runs the player, then prints the player's output, its exit
# status, the recorder's log and the archive left behind. With a URL the
# recorder must have logged exactly one POST carrying the three events and
# the archive must be empty; without one no request at all and the block
# kept in the archive. Every wait has a time limit.
#   run-cloud-check.sh <player> <data builder> <engine data folder> <work folder> url|none
player=$1 builder=$2 engine=$3 work=$4 mode=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work/home"
python3 "$here/recorder.py" "$work" 90 > "$work/recorder.txt" 2>&1 &
recorder=$!
tries=0
while [ ! -f "$work/port" ] && [ $tries -lt 300 ]; do sleep 0.1; tries=$((tries + 1)); done
[ -f "$work/port" ] || { echo "the recorder did not start"; kill $recorder; exit 1; }
url=""
[ "$mode" = url ] && url="http://127.0.0.1:$(cat "$work/port")/events"
sed "s#@EVENT_URL@#$url#" "$here/CloudCheck.txt" > "$work/CloudCheck.txt"
cp -r "$here/Scripts" "$work/Scripts"
"$builder" --managed "$engine/Managed" "$work/CloudCheck.txt" "$work/Data" || { kill $recorder; exit 1; }
ln -s "$engine/kyvex default resources" "$work/Data/kyvex default resources"
# 600 ticks (not 240) leave a loaded machine time for the flush
# and the upload thread's post after the events are queued.
timeout 60 "$player" --data "$work/Data" --home "$work/home" --frames 600 > "$work/out.txt" 2>&1
status=$?
kill $recorder 2>/dev/null
wait $recorder 2>/dev/null
archive="$work/home/Documents/Kyvex/cloud-check/Analytics/ArchivedEvents"
cat "$work/out.txt"
echo "exit status $status"
echo "recorder log:"
cat "$work/recorder.txt"
echo "archive: $(ls "$archive" | wc -l) block folder(s)"
[ $status -eq 0 ] || { echo "cloud check: the player failed"; exit 1; }
posts=$(grep -c '^POST ' "$work/recorder.txt")
requests=$(grep -c -E '^[A-Z]+ /' "$work/recorder.txt")
if [ "$mode" = url ]; then
  [ "$posts" -eq 1 ] && [ "$requests" -eq 1 ] || { echo "cloud check: $requests request(s), $posts POST(s); one POST expected"; exit 1; }
  grep -qxF 'POST /events {"header":{"check":1},"events":[{"e":1},{"e":2},{"e":3}]}' "$work/recorder.txt" ||
    { echo "cloud check: the POST does not carry the three events"; exit 1; }
  [ -z "$(ls "$archive")" ] || { echo "cloud check: the sent block is still archived"; exit 1; }
else
  [ "$requests" -eq 0 ] || { echo "cloud check: $requests request(s) without an upload URL"; exit 1; }
  [ "$(ls "$archive" | wc -l)" -eq 1 ] || { echo "cloud check: the block is not kept in the archive"; exit 1; }
fi
echo "cloud check passed"
