#!/bin/sh
# Plays one script twice on the virtual clock, each time with a fresh data
# folder, the second time with every processor kept busy, and expects
# byte-identical screenshots: what the game shows may not hang on how fast
# the machine runs it.
#   replay-twice.sh FOLDER -- HOST [ARGUMENTS...]
set -u
folder=$1
shift
[ "$1" = "--" ] && shift
rm -rf "$folder"
mkdir -p "$folder"
burners=""
stop_burners() {
  for pid in $burners; do kill "$pid" 2>/dev/null; done
}
trap stop_burners EXIT
for run in 1 2; do
  if [ $run = 2 ]; then
    for _ in 1 2 3 4; do
      sh -c 'while :; do :; done' &
      burners="$burners $!"
    done
  fi
  mkdir -p "$folder/data$run"
  if ! XDG_DATA_HOME="$folder/data$run" "$@" --screenshot "$folder/run$run.png" >"$folder/run$run.log" 2>&1; then
    echo "replay-twice: run $run failed:" >&2
    cat "$folder/run$run.log" >&2
    exit 1
  fi
done
if ! cmp "$folder/run1.png" "$folder/run2.png"; then
  echo "replay-twice: the two runs ended on different pictures" >&2
  exit 1
fi
