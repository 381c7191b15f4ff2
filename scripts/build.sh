#!/usr/bin/env bash
# Makes the build tree up to date: the Debian packages the suite needs (added
# when missing and run as root), the configuration (Release), then only what
# changed. Usage: scripts/build.sh [BUILD_DIR [extra cmake options...]]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
shift || true

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
          libsdl2-dev xvfb imagemagick)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${missing[*]} ..." >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2
    apt-get install -y -qq "${missing[@]}" >&2
  else
    echo "Missing packages: ${missing[*]} (install them, or run this once as root)" >&2
    exit 1
  fi
fi

log=$build/build.log
mkdir -p "$build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
fi
cmake --build "$build" -j"$(nproc)" >"$log" 2>&1 || { grep -E 'error|Error' -A3 "$log" | head -n 60 >&2; echo "Build failed; the whole log is in $log" >&2; exit 1; }
