#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (in build-fuzz/) and runs each one from its
# seed corpus in fuzz/corpus/NAME/. A crash, a sanitizer report or a broken check fails the run
# and leaves the input that caused it in build-fuzz/crashes/.
#
#   bash tools/fuzz.sh                          # every target, a bounded number of runs (CI)
#   bash tools/fuzz.sh --time=600 http_answer   # one target for ten minutes, no run limit
#   bash tools/fuzz.sh --runs=1000000 nmea url_answer
#
# New inputs found go to a scratch folder, never into the committed corpus; copy the ones worth
# keeping into fuzz/corpus/NAME/ by hand (small ones: the corpus stays a few kilobytes).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

runs=20000
seconds=120
targets=()
for a in "$@"; do
  case "$a" in
    --runs=*) runs="${a#--runs=}"; seconds=0 ;;  # the runs asked for, however long they take
    --time=*) seconds="${a#--time=}"; runs=-1 ;;
    --*) echo "fuzz.sh: unknown option $a" >&2; exit 2 ;;
    *) targets+=("$a") ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for d in fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi

jobs="$(nproc)"
[ "$jobs" -gt 10 ] && jobs=10
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON >/dev/null
ninja -C build-fuzz -j "$jobs"

mkdir -p build-fuzz/crashes
export QT_QPA_PLATFORM=offscreen
for t in "${targets[@]}"; do
  bin="build-fuzz/fuzz/${t}_fuzz"
  [ -x "$bin" ] || { echo "fuzz.sh: no target $t" >&2; exit 2; }
  scratch="$(mktemp -d)"
  cp fuzz/corpus/"$t"/* "$scratch"/
  echo "== fuzz $t"
  status=0
  "$bin" -runs="$runs" -max_total_time="$seconds" -seed=1 -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="build-fuzz/crashes/$t-" "$scratch" >"$scratch.log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then grep -E '^Done' "$scratch.log" || true; else tail -n 40 "$scratch.log"; fi
  rm -rf "$scratch" "$scratch.log"
  [ "$status" -eq 0 ] || { echo "fuzz.sh: $t failed; the input is in build-fuzz/crashes/" >&2; exit 1; }
done
