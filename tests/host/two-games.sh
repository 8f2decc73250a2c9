#!/bin/sh
# Two games on one data folder. The first one runs on while a second plays
# from SCRIPT to the board and back (which saves the profiles): the second
# must say that the profiles are in use and write no players list. Then the
# first is killed, as a crash would end it, and a third game plays the same
# script: it takes over the lock that the kill let go, says nothing of it,
# and saves.
#   two-games.sh FOLDER SCRIPT -- HOST [ARGUMENTS...]
set -u
folder=$1
script=$2
shift 2
[ "$1" = "--" ] && shift
rm -rf "$folder"
mkdir -p "$folder/data"
stored="$folder/data/Vantu/Games/Korvane/players/players.plrs.!"

XDG_DATA_HOME="$folder/data" "$@" --headless --frames 4000000000 >"$folder/first.txt" 2>&1 &
first=$!
tries=0
until grep -q 'the game is running' "$folder/first.txt"; do
  tries=$((tries + 1))
  if [ $tries -gt 600 ] || ! kill -0 $first 2>/dev/null; then
    echo "two-games: the first game never said it runs" >&2
    cat "$folder/first.txt" >&2
    kill -KILL $first 2>/dev/null
    exit 1
  fi
  sleep 0.1
done

# Plays one script with the data folder; its output goes to FILE.
play() {
  if ! XDG_DATA_HOME="$folder/data" "$@" --headless --virtual-clock --frames 100000 --script "$script" \
      >"$folder/$name.txt" 2>&1; then
    echo "two-games: the $name game ended badly:" >&2
    cat "$folder/$name.txt" >&2
    return 1
  fi
}

name=second
play "$@" || { kill -KILL $first; exit 1; }
if ! grep -q 'in use by another game' "$folder/second.txt"; then
  echo "two-games: the second game did not say that the profiles are in use:" >&2
  cat "$folder/second.txt" >&2
  kill -KILL $first
  exit 1
fi
if [ -e "$stored" ]; then
  echo "two-games: the second game wrote the players list that the first one holds" >&2
  kill -KILL $first
  exit 1
fi

kill -KILL $first
wait $first 2>/dev/null

name=third
play "$@" || exit 1
if grep -q 'in use by another game' "$folder/third.txt"; then
  echo "two-games: the killed game's lock was not taken over:" >&2
  cat "$folder/third.txt" >&2
  exit 1
fi
if [ ! -f "$stored" ]; then
  echo "two-games: the third game saved no players list" >&2
  cat "$folder/third.txt" >&2
  exit 1
fi
echo "two-games: the second game saved nothing and said so; the third took the lock over and saved"
