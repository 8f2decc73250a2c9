#!/bin/sh
# Takes the README's screenshots with the headless host, each run with a
# fresh data folder (a first start): the title once everything has loaded,
# and the board screen after a click on the title.
#   sh docs/screenshots/take.sh [BUILD_FOLDER]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
shot() {
  rm -rf "$data/home" && mkdir -p "$data/home"
  XDG_DATA_HOME="$data/home" "$build/run/korvane" --headless --frames 100000 --script "$1" --screenshot "$2"
}
shot "$here/title.script" "$here/title.png"
shot "$here/../../tests/host/start-game.script" "$here/board.png"
