#!/bin/sh
# Runs the host as run-host.sh does, with a fresh data folder, then turns the
# players list that the run saved back into plain text with the scrambler and
# expects exactly one player, the default one, who is the current player.
#   one-player.sh SCRAMBLER FOLDER CHECK SIZE PIXELS -- HOST [ARGUMENTS...]
set -u
scrambler=$1
folder=$2
shift 2
sh "$(dirname "$0")/run-host.sh" "$folder" "$@" || exit 1
stored="$folder/data/Vantu/Games/Korvane/players/players.plrs.!"
if [ ! -f "$stored" ]; then
  echo "one-player: the run saved no players list" >&2
  exit 1
fi
"$scrambler" "$stored" "$folder/players.xml" || exit 1
players=$(grep -c '<KorvanePlayer ' "$folder/players.xml")
if [ "$players" != 1 ] || ! grep -q '<KorvanePlayer [^>]*name="defaultPlayer"' "$folder/players.xml" ||
   ! grep -q 'currentplayer="defaultPlayer"' "$folder/players.xml"; then
  echo "one-player: the list holds $players players, not the one current defaultPlayer:" >&2
  cat "$folder/players.xml" >&2
  exit 1
fi
echo "one-player: one player, defaultPlayer, the current one"
