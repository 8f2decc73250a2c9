#!/bin/sh
# Plays a whole game from one script on the virtual clock, stopped at each
# moment of a SHOT for its screenshot and then played to the script's end,
# every run with a fresh data folder. Each screenshot must pass CHECK; the
# statistics that the end saved in the player's profile (the answers by
# question set and category, the longest runs, the games by mode) must equal
# EXPECTED. The run's own statistics are left in FOLDER/statistics.txt: when
# the game changes on purpose, record them by copying that file over EXPECTED.
#   whole-game.sh FOLDER SCRAMBLER CHECK SCRIPT EXPECTED SHOT... -- HOST [ARGUMENTS...]
# A SHOT is NAME@TIME=PIXELS (the window closed at TIME ms of the script) or
# NAME=PIXELS (at the script's own end); PIXELS are CHECK's, split by spaces.
set -u
folder=$1
scrambler=$2
check=$3
script=$4
expected=$5
shift 5
shots=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  shots="$shots
$1"
  shift
done
[ "${1:-}" = "--" ] && shift
rm -rf "$folder"
mkdir -p "$folder"

echo "$shots" | while IFS= read -r shot; do
  [ -z "$shot" ] && continue
  name=${shot%%=*}
  pixels=${shot#*=}
  played=$script
  case $name in
    *@*)
      stop=${name#*@}
      name=${name%@*}
      played="$folder/$name.script"
      # The script's messages before the moment, then the window closed.
      awk -v stop="$stop" '$1 !~ /^#/ && $1 + 0 < stop && $2 != "WM_CLOSE" { print } END { print stop " WM_CLOSE" }' \
        "$script" >"$played"
      ;;
  esac
  mkdir -p "$folder/$name"
  if ! XDG_DATA_HOME="$folder/$name" "$@" --script "$played" --screenshot "$folder/$name.png" >"$folder/$name.log" 2>&1; then
    echo "whole-game: the host ended badly for $name:" >&2
    cat "$folder/$name.log" >&2
    exit 1
  fi
  # shellcheck disable=SC2086 # the pixels are words of their own
  "$check" "$folder/$name.png" 800x600 $pixels || exit 1
done || exit 1

# The last shot is the one that played the whole script.
last=$(echo "$shots" | sed '/^$/d' | tail -n 1)
last=${last%%=*}
last=${last%@*}
stored="$folder/$last/Vantu/Games/Korvane/players/players.plrs.!"
if [ ! -f "$stored" ]; then
  echo "whole-game: the end saved no players list" >&2
  exit 1
fi
"$scrambler" "$stored" "$folder/players.xml" || exit 1
# Only what the game decides: the profile's other entries hold the day of the week.
grep -E '<Statistics |<Vector id="questionset|<Question numCorrect|<GameMode ' "$folder/players.xml" |
  sed -e 's/^[[:space:]]*//' >"$folder/statistics.txt"
if ! diff -u "$expected" "$folder/statistics.txt"; then
  echo "whole-game: the statistics at the end differ from $expected" >&2
  exit 1
fi
echo "whole-game: every screenshot as expected, and the statistics too"
