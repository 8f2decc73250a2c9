#!/bin/sh
# Plays a script written for the game's 800 x 600 picture in a window of
# another size, as a player would: every mouse position moved to where the
# window shows that point of the picture, the game's picture fitted to the
# window with its shape kept. Then runs run-host.sh with --size and checks
# the screenshot: PIXELS are points of the picture (moved the same way),
# BANDS points of the window itself (the black bands beside the picture).
#   scaled-window.sh FOLDER CHECK WxH SCRIPT PIXELS BANDS -- HOST [ARGUMENTS...]
set -u
folder=$1
check=$2
size=$3
script=$4
pixels=$5
bands=$6
shift 6
[ "$1" = "--" ] && shift
width=${size%x*}
height=${size#*x}
mkdir -p "$(dirname "$folder")"
# Where the window shows the centre of picture pixel X, Y (WindowFit's fit).
fit='
function fit(w, h) {
  if (w * 600 <= h * 800) { sw = w; sh = int((2 * w * 600 + 800) / 1600) } else { sh = h; sw = int((2 * h * 800 + 600) / 1200) }
  sx = int((w - sw) / 2); sy = int((h - sh) / 2)
}
function at(x, y) { return (sx + int((2 * x + 1) * sw / 1600)) "," (sy + int((2 * y + 1) * sh / 1200)) }
'
scaled="$folder.script"
awk -v w="$width" -v h="$height" "$fit"'
  BEGIN { fit(w, h) }
  /^#/ || NF < 4 || $4 !~ /^[0-9]+,[0-9]+$/ { print; next }
  { split($4, p, ","); $4 = at(p[1], p[2]); print }' "$script" >"$scaled"
moved=$(echo "$pixels" | awk -v w="$width" -v h="$height" "$fit"'
  BEGIN { fit(w, h) }
  { for (i = 1; i <= NF; ++i) { split($i, p, ","); match(p[2], /^[0-9]+/);
      printf "%s%s%s", (i > 1 ? " " : ""), at(p[1], substr(p[2], 1, RLENGTH)), substr(p[2], RLENGTH + 1) } }')
exec sh "$(dirname "$0")/run-host.sh" "$folder" "$check" "$size" "$moved $bands" -- "$@" --size "$size" \
  --script "$scaled"
