#!/usr/bin/env bash
# Builds Quorvel twice (plain, and with AddressSanitizer + UndefinedBehaviorSanitizer), runs the
# fuzz targets for a bounded number of inputs (tools/fuzz.sh), then the whole test suite on both
# builds. Any failure or sanitizer report fails the run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash tools/install_deps.sh
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON >/dev/null
ninja -C build -j "$jobs"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON >/dev/null
ninja -C build-asan -j "$jobs"

# The tests that use the keychain need a D-Bus session with an unlocked keyring.
run_ctest() {
  local dir="$1"
  if command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null; then
    dbus-run-session -- bash -c "echo -n quorvel-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; ctest --test-dir '$dir' --output-on-failure -j '$jobs' --timeout 300"
  else
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
  fi
}
# The fuzz targets run first, so the test runner's summary is what the run ends on.
echo "== fuzz targets"
bash tools/fuzz.sh
echo "== plain build"
run_ctest build
echo "== sanitizer build"
run_ctest build-asan
