#!/bin/sh
# The CPU that the windowed game takes while the player looks at it: the
# real SDL window on a virtual X server (Xvfb), the game led by a script to
# a screen and left there, and the game process's CPU time (all its threads,
# from /proc) read over a stretch of seconds. The X server's own time is
# shown beside it. Each screen starts on a fresh data folder (a first start).
#   bench/idle-cpu.sh BUILD [SECONDS] [WxH]
# BUILD is a build folder (its run/korvane is started); SECONDS the stretch
# measured (default 10); WxH the window's size (default 800x600).
#   title     the title once everything has loaded
#   board     the board screen waiting for the first roll
#   question  the first question's card, its time bar running
set -u
build=${1:?usage: bench/idle-cpu.sh BUILD [SECONDS] [WxH]}
seconds=${2:-10}
size=${3:-800x600}
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../tests/host"
host="$build/run/korvane"
[ -x "$host" ] || { echo "idle-cpu: no $host" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "idle-cpu: Xvfb is not installed" >&2; exit 2; }
work=$(mktemp -d)
xvfb=""
game=""
finish() {
  [ -n "$game" ] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
tries=0
while [ ! -s "$work/display" ]; do
  tries=$((tries + 1))
  [ $tries -gt 100 ] && { echo "idle-cpu: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
DISPLAY=:$(cat "$work/display")
export DISPLAY
ticks=$(getconf CLK_TCK)

# utime + stime of a process, in clock ticks (fields 14 and 15 of its stat,
# counted after the command name, which may hold spaces).
cpuTicks() {
  sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# measure NAME SETTLE SCRIPT: starts the game, waits SETTLE seconds, then
# prints the share of a core over the stretch.
measure() {
  name=$1
  settle=$2
  script=$3
  mkdir -p "$work/$name"
  XDG_DATA_HOME="$work/$name" "$host" --size "$size" --param seed=7 --script "$script" \
    --screenshot "$work/$name.png" >"$work/$name.log" 2>&1 &
  game=$!
  sleep "$settle"
  if ! kill -0 "$game" 2>/dev/null; then
    echo "idle-cpu: the game ended early on $name:" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  g0=$(cpuTicks "$game")
  x0=$(cpuTicks "$xvfb")
  sleep "$seconds"
  g1=$(cpuTicks "$game")
  x1=$(cpuTicks "$xvfb")
  kill "$game"
  wait "$game" 2>/dev/null
  game=""
  awk -v n="$name" -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v t="$ticks" -v s="$seconds" -v size="$size" \
    'BEGIN { printf "%-9s %s  game %5.1f %% of a core   X server %5.1f %%\n", n, size, 100 * g / t / s, 100 * x / t / s }'
  [ -n "${KEEP_SCREENSHOTS:-}" ] && cp "$work/$name.png" "$KEEP_SCREENSHOTS-$name.png"
}

# The scripts of the host tests, cut where the screen is reached, their
# clicks moved to where a window of this size shows those points of the
# game's 800 x 600 picture (as tests/host/scaled-window.sh does).
cut() {
  awk -v w="${size%x*}" -v h="${size#*x}" -v stop="$2" '
    BEGIN {
      if (w * 600 <= h * 800) { sw = w; sh = int((2 * w * 600 + 800) / 1600) } else { sh = h; sw = int((2 * h * 800 + 600) / 1200) }
      sx = int((w - sw) / 2); sy = int((h - sh) / 2)
    }
    $1 ~ /^#/ || $1 + 0 >= stop { next }
    NF >= 4 && $4 ~ /^[0-9]+,[0-9]+$/ {
      split($4, p, ","); $4 = (sx + int((2 * p[1] + 1) * sw / 1600)) "," (sy + int((2 * p[2] + 1) * sh / 1200))
    }
    { print }' "$1"
}
: >"$work/title.script"
cut "$scripts/start-game.script" 9600 >"$work/board.script"
cut "$scripts/whole-game.script" 19100 >"$work/question.script"

measure title 8 "$work/title.script"
measure board 12 "$work/board.script"
measure question 23 "$work/question.script"
