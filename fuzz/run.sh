#!/usr/bin/env bash
# Runs every fuzz target for a short while on its seeds and stops at the
# first finding:  fuzz/run.sh <fuzz build folder> [seconds per target]
# The corpora grow in <build>/fuzz/corpus; each target's log is kept beside.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-20}
source_dir=$(cd "$(dirname "$0")" && pwd)
work="$build/fuzz"
"$work/korvane-fuzz-seeds" "$work/seeds"

declare -A seed_dirs=(
  [png]="$work/seeds/png"
  [jpeg]="$work/seeds/jpeg"
  [fontdefinition]="$source_dir/seeds/font"
  [xml]="$source_dir/seeds/xml $source_dir/seeds/font $source_dir/../media/properties"
  [archive]="$work/seeds/archive"
  [sound]="$work/seeds/sound"
  [profiles]="$source_dir/seeds/profiles"
  [questions]="$work/seeds/questions"
  [script]="$source_dir/seeds/script"
  [dialogs]="$source_dir/seeds/dialogs $source_dir/../media/properties"
  [texts]="$source_dir/seeds/texts $source_dir/../media/properties"
)
# Leaks inside the system's libraries that our code cannot reach.
export LSAN_OPTIONS="suppressions=$source_dir/lsan.supp"
# The XML inputs may be long enough to pass the reader's nesting limit.
declare -A max_len=([xml]=65536 [profiles]=65536 [dialogs]=65536 [texts]=65536)
for name in png jpeg fontdefinition xml archive sound profiles questions script dialogs texts; do
  corpus="$work/corpus/$name"
  log="$work/$name.log"
  mkdir -p "$corpus"
  # shellcheck disable=SC2086 # the seed folders are a list
  if ! (cd "$work" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$work/korvane-fuzz-$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        ${max_len[$name]:+-max_len=${max_len[$name]}} \
        "$corpus" ${seed_dirs[$name]} >"$log" 2>&1); then
    tail -n 60 "$log" >&2
    echo "fuzz $name: finding, see $log and the crash file in $work" >&2
    exit 1
  fi
  echo "fuzz $name: $(grep -o 'Done [0-9]* runs' "$log" | tail -n 1 | tr -dc 0-9) runs in ${seconds}s, nothing found"
done
