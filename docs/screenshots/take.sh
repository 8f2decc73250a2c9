#!/bin/sh
# Takes the README's screenshots with the headless host, each run with a
# fresh data folder (a first start): the title once everything has loaded,
# the board screen after a click on the title and the setup, and, on the
# virtual clock with a fixed seed, the token after the first roll and a
# click on a square it reaches, and from the whole game that the tests
# replay, a question's card and the level end.
#   sh docs/screenshots/take.sh [BUILD_FOLDER]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
shot() {
  script=$1
  picture=$2
  shift 2
  rm -rf "$data/home" && mkdir -p "$data/home"
  XDG_DATA_HOME="$data/home" "$build/run/korvane" --headless --frames 100000 --script "$script" --screenshot "$picture" "$@"
}
shot "$here/title.script" "$here/title.png"
shot "$here/../../tests/host/start-game.script" "$here/board.png"
shot "$here/../../tests/host/roll-to-move.script" "$here/roll.png" --virtual-clock --param seed=7
whole="$here/../../tests/host/whole-game.script"
# The whole game up to a moment, then the window closed.
upto() {
  awk -v stop="$1" '$1 !~ /^#/ && $1 + 0 < stop && $2 != "WM_CLOSE" { print } END { print stop " WM_CLOSE" }' "$whole" \
    >"$data/upto.script"
  echo "$data/upto.script"
}
shot "$(upto 21800)" "$here/question.png" --virtual-clock --param seed=7 --frames 100000000
shot "$whole" "$here/level-end.png" --virtual-clock --param seed=7 --frames 100000000
