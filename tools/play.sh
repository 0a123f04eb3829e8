#!/usr/bin/env bash
# Installs what Quorvel needs, builds it, starts the local game service and tile server of
# tools/ on this machine (unless quorvel.settings names other ones) and opens the game.
# Extra arguments go to the game (--key=value settings, e.g. --locationSource=device).
# A desktop has no GPS: unless the command line or the settings name a location source, the
# game replays the recorded five-level run of tools/tracks/ from the start of each run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash tools/install_deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j "$(nproc)"

# Does a settings file or the command line choose a location source?
names_location() { [ -f "$1" ] && grep -Eq '^[[:space:]]*locationSource[[:space:]]*=' "$1"; }
location_set=no
names_location quorvel.settings && location_set=yes
for a in "$@"; do
  case "$a" in
    --locationSource=*) location_set=yes ;;
    --settings=*) names_location "${a#--settings=}" && location_set=yes ;;
  esac
done
extra=()
[ "$location_set" = no ] && extra+=("--locationSource=nmea:$here/tools/tracks/five_levels.nmea")

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
if [ ! -f quorvel.settings ]; then
  [ -x build/game_service ] && { build/game_service 8642 & pids+=($!); }
  [ -x build/tile_server ] && { build/tile_server 8643 & pids+=($!); }
fi
build/quorvel "${extra[@]}" "$@"
