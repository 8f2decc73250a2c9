#!/bin/bash
# Time from starting the game to the title's first clickable frame, headless.
#
#   bench/loading-time.sh [RUNS] [RUN_FOLDER]     (defaults: 10, build/run)
#
# On the virtual clock the host starts the game only once everything has
# loaded, then prints "the game is running"; the first frame after that finds
# loading finished and makes the title clickable. So the time to that line is
# the loading time, without the frames' pacing. Every run shares one fresh
# data folder; a first run, not counted, fills its sound cache as a player's
# first start does, and its time is printed apart.
set -euo pipefail

runs=${1:-10}
run_folder=${2:-build/run}
host="$run_folder/korvane"
if [ ! -x "$host" ]; then
    echo "no $host: build first (cmake --build build)" >&2
    exit 2
fi

data_home=$(mktemp -d)
trap 'rm -rf "$data_home"' EXIT

# Milliseconds from the start to the line, for one run.
one_start() {
    local started now line
    started=$EPOCHREALTIME
    while IFS= read -r line; do
        if [ "$line" = "korvane: the game is running" ]; then
            now=$EPOCHREALTIME
            echo $(( (${now//[.,]/} - ${started//[.,]/}) / 1000 ))
        fi
    done < <(XDG_DATA_HOME="$data_home" "$host" --headless --virtual-clock --frames 1 2>/dev/null)
}

# A start that never says it runs has no time: the game failed.
timed_start() {
    local ms
    ms=$(one_start)
    if [ -z "$ms" ]; then
        echo "the game did not start (run $host --headless --virtual-clock --frames 1 to see why)" >&2
        exit 1
    fi
    echo "$ms"
}

first=$(timed_start)
times=()
for _ in $(seq "$runs"); do
    times+=("$(timed_start)")
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo "first start (empty sound cache): $first ms"
echo "starts: $(echo $sorted) ms"
echo "median of $runs starts: $median ms"
