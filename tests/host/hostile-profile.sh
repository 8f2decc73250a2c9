#!/bin/sh
# Plays a game on a data folder whose players list (PLAYERS, plain XML,
# stored scrambled as the game keeps it) holds a profile with every count at
# the largest 32-bit number, past its first question; expects a clean end
# (a sanitizer build stops at an overflow) and the counts written back at
# that number, none wrapped negative, with the answer recorded.
#   hostile-profile.sh SCRAMBLER FOLDER PLAYERS -- HOST [ARGUMENTS...]
set -u
scrambler=$1
folder=$2
players=$3
shift 3
[ "$1" = "--" ] && shift
rm -rf "$folder"
list="$folder/data/Vantu/Games/Korvane/players"
(umask 077 && mkdir -p "$list") || exit 1
"$scrambler" "$players" "$list/players.plrs.!" || exit 1
if ! XDG_DATA_HOME="$folder/data" "$@" >"$folder/run.log" 2>&1; then
  echo "hostile-profile: the host ended badly:" >&2
  cat "$folder/run.log" >&2
  exit 1
fi
"$scrambler" "$list/players.plrs.!" "$folder/players.xml" || exit 1
fail() {
  echo "hostile-profile: $1:" >&2
  cat "$folder/players.xml" >&2
  exit 1
}
[ "$(grep -c '<KorvanePlayer ' "$folder/players.xml")" = 1 ] || fail "the list holds another number of players than one"
grep -q 'qrs=' "$folder/players.xml" || fail "no answer was recorded"
grep -E '<GameMode [^>]*gameModeId="1"' "$folder/players.xml" | grep -q 'numStarted="2147483647"' ||
  fail "the time-attack games started are not held at 2147483647"
[ "$(grep -c 'numAnswered="2147483647"' "$folder/players.xml")" = 12 ] ||
  fail "the answers by set and category are not all held at 2147483647"
if grep -Eq '(num[A-Za-z]+|QIdx|maxChain[A-Za-z]+)="-' "$folder/players.xml"; then
  fail "a count wrapped negative"
fi
echo "hostile-profile: the counts held at the largest number, and the answer was recorded"
