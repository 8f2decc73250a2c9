#!/bin/sh
# Starts the host with a fresh data folder, waits until it says the game
# runs, sends it a signal and expects it to end of its own accord: with
# status 0 or the signal's, well within a generous bound.
#   stop-on-signal.sh INT|TERM FOLDER HOST [ARGUMENTS...]
set -u
signal=$1
folder=$2
shift 2
case $signal in
  INT) number=2 ;;
  TERM) number=15 ;;
  *) echo "stop-on-signal: INT or TERM, not $signal" >&2; exit 2 ;;
esac
rm -rf "$folder"
mkdir -p "$folder/data"
# A background job of a shell without job control starts with SIGINT
# ignored, which the host keeps; the signal is given back its default here.
XDG_DATA_HOME="$folder/data" env --default-signal="$signal" "$@" >"$folder/out.txt" 2>&1 &
pid=$!
tries=0
until grep -q 'the game is running' "$folder/out.txt"; do
  tries=$((tries + 1))
  if [ $tries -gt 600 ] || ! kill -0 $pid 2>/dev/null; then
    echo "stop-on-signal: the game never said it runs" >&2
    cat "$folder/out.txt" >&2
    kill -KILL $pid 2>/dev/null
    wait $pid
    exit 1
  fi
  sleep 0.1
done
kill -s "$signal" $pid
tries=0
while kill -0 $pid 2>/dev/null; do
  tries=$((tries + 1))
  if [ $tries -gt 300 ]; then
    echo "stop-on-signal: still running 30 s after SIG$signal" >&2
    kill -KILL $pid
    wait $pid
    cat "$folder/out.txt" >&2
    exit 1
  fi
  sleep 0.1
done
wait $pid
status=$?
cat "$folder/out.txt"
if [ $status -ne 0 ] && [ $status -ne $((128 + number)) ]; then
  echo "stop-on-signal: ended with status $status after SIG$signal" >&2
  exit 1
fi
echo "stop-on-signal: ended with status $status after SIG$signal"
