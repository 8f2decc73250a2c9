#!/bin/sh
# The windowed host without a display, and on each of SDL's video drivers
# that show nothing, must say it cannot open a window and end with a
# failure, rather than run unseen.
#   no-display.sh FOLDER HOST
set -u
folder=$1
host=$2
rm -rf "$folder"
mkdir -p "$folder/data"
failed=0
for driver in "" dummy offscreen; do
  if [ -z "$driver" ]; then
    set -- env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
    case="no display"
  else
    set -- env SDL_VIDEODRIVER="$driver"
    case="SDL_VIDEODRIVER=$driver"
  fi
  XDG_DATA_HOME="$folder/data" SDL_AUDIODRIVER=dummy timeout -s KILL 20 "$@" "$host" --frames 10 \
    >"$folder/out.txt" 2>&1
  status=$?
  if [ $status -eq 0 ] || [ $status -eq 137 ]; then
    echo "no-display: $case: status $status, not a refusal" >&2
    failed=1
  elif ! grep -q 'cannot open a window: .*(try --headless)' "$folder/out.txt"; then
    echo "no-display: $case: no \"cannot open a window\" message" >&2
    failed=1
  else
    echo "no-display: $case: refused with status $status"
  fi
  cat "$folder/out.txt"
done
exit $failed
