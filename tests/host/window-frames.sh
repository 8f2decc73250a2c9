#!/bin/sh
# Runs under xvfb-run: starts WindowFramesCheck, screenshots its window with
# xwd once the frame is up, then clicks into it with xdotool; then again in
# the window made wider.
#   window-frames.sh CHECK_PROGRAM FOLDER
set -u
check=$1
folder=$2
rm -rf "$folder"
mkdir -p "$folder"
"$check" "$folder" &
pid=$!
tries=0
while [ ! -f "$folder/ready" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 200 ] || ! kill -0 $pid 2>/dev/null; then
    echo "window-frames: the window never showed its frame" >&2
    kill $pid 2>/dev/null
    wait $pid
    exit 1
  fi
  sleep 0.1
done
id=$(xdotool search --name '^korvane-frames-check$' | head -n 1)
if [ -z "$id" ]; then
  echo "window-frames: no window named korvane-frames-check" >&2
  kill $pid
  wait $pid
  exit 1
fi
# The check program centred its 160 x 120 window on the 640 x 480 screen.
position=$(xdotool getwindowgeometry "$id" | sed -n 's/^ *Position: \([0-9-]*,[0-9-]*\).*/\1/p')
if [ "$position" != "240,180" ]; then
  echo "window-frames: the window is at ${position:-an unknown place}, not centred at 240,180" >&2
  kill $pid
  wait $pid
  exit 1
fi
xwd -silent -id "$id" -out "$folder/window.xwd"
xdotool windowfocus "$id" mousemove --window "$id" 30 20 click 1
# Wider: the picture keeps its shape between bands 40 pixels wide.
xdotool windowsize "$id" 240 120
sleep 1
xwd -silent -id "$id" -out "$folder/widened.xwd"
xdotool mousemove --window "$id" 70 20 click 1
wait $pid
