#!/usr/bin/env bash
# Installs what Quorvel needs, builds it, starts the local game service and tile server of
# tools/ on this machine (unless quorvel.settings names other ones) and opens the game.
# Extra arguments go to the game (--key=value settings, e.g. --locationSource=nmea:FILE).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash tools/install_deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j "$(nproc)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
if [ ! -f quorvel.settings ]; then
  [ -x build/game_service ] && { build/game_service 8642 & pids+=($!); }
  [ -x build/tile_server ] && { build/tile_server 8643 & pids+=($!); }
fi
build/quorvel "$@"
