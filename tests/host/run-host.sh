#!/bin/sh
# Runs the host once with a data folder of its own, made fresh, so that
# every run takes the first-start path; expects a clean end, the game's
# players folder made in that data folder, and the screenshot that CHECK accepts.
#   run-host.sh FOLDER CHECK SIZE PIXELS -- HOST [ARGUMENTS...]
# SIZE and PIXELS (one word, pixels split by spaces) go to CHECK; the host
# is given --screenshot FOLDER/screenshot.png.
set -u
folder=$1
check=$2
size=$3
pixels=$4
shift 4
[ "$1" = "--" ] && shift
rm -rf "$folder"
mkdir -p "$folder/data"
XDG_DATA_HOME="$folder/data" "$@" --screenshot "$folder/screenshot.png"
status=$?
if [ $status -ne 0 ]; then
  echo "run-host: the host ended with status $status" >&2
  exit 1
fi
if [ ! -d "$folder/data/Vantu/Games/Korvane/players" ]; then
  echo "run-host: the first start made no players folder in $folder/data" >&2
  exit 1
fi
# shellcheck disable=SC2086 # the pixels are words of their own
"$check" "$folder/screenshot.png" "$size" $pixels
