#!/usr/bin/env bash
# What a still screen costs: the real app in a real X window (Xvfb) with the local services, its
# CPU use on the still title and the still player menu against a bare Qt window with a 30 Hz
# timer measured in the same run. The last line reads
#   idle: title X% menu Y% of a core = R x timer floor
# Usage: bash tools/idle_bench.sh [BUILD_DIR] [--seconds=N]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  build="$1"
  shift
fi
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "idle_bench: $tool is missing; run bash tools/install_deps.sh" >&2; exit 2; }
done
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
ninja -C "$build" quorvel game_service tile_server idle_bench >/dev/null
exec "$build/idle_bench" "$@"
