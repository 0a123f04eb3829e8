#!/usr/bin/env bash
# Halves the reference shots and keeps them small (ImageMagick).
set -euo pipefail
cd "$(dirname "$0")"
for f in title player_menu run result rank; do
  convert "$f.png" -resize 50% -colors 200 -strip "PNG8:$f.png"
done
