#!/usr/bin/env bash
# Makes the build tree up to date: the Debian packages it needs (added when
# missing and run as root), the configuration (Release), then only what
# changed. CMake options given here configure the tree again with them.
# Usage: scripts/build.sh [--for-tests] [BUILD_DIR [extra cmake options...]]
#   --for-tests  also the packages the tests need (GoogleTest, the window
#                tests' X server and ImageMagick, clang for the fuzz targets,
#                dpkg-dev for the package test)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
for_tests=no
if [ "${1:-}" = --for-tests ]; then
  for_tests=yes
  shift
fi
build=${1:-$root/build}
shift || true

build_packages=(cmake g++ make pkg-config libpng-dev libsdl2-dev libmpfr-dev help2man)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb imagemagick xdotool clang libclang-rt-dev
               dpkg-dev)
setup_log=$root/build/setup.log

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

# install_packages WHAT PACKAGES...: one line on the terminal, the package
# manager's own output in the setup log; on failure the log's last lines and
# the status.
install_packages() {
  local what=$1
  shift
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing $what packages: $* (install them, or run this once as root)" >&2
    exit 1
  fi
  mkdir -p "$(dirname "$setup_log")"
  echo "Installing the $what packages: $* (log: ${setup_log#"$PWD"/})" >&2
  local status=0
  {
    echo "== $(date -u '+%F %T') installing $*"
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=300 update &&
      apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends "$@"
  } >>"$setup_log" 2>&1 </dev/null || status=$?
  if [ $status -ne 0 ]; then
    tail -n 15 "$setup_log" >&2
    echo "Installing the $what packages failed (status $status); the whole log is in $setup_log" >&2
    exit $status
  fi
  installed=yes
}

installed=no
mapfile -t missing < <(missing_of "${build_packages[@]}")
[ ${#missing[@]} -eq 0 ] || install_packages build "${missing[@]}"
if [ $for_tests = yes ]; then
  mapfile -t missing < <(missing_of "${test_packages[@]}")
  [ ${#missing[@]} -eq 0 ] || install_packages test "${missing[@]}"
fi

log=$build/build.log
mkdir -p "$build"
# Configure on the first run, when options are given (CMake keeps them in the
# cache), and after packages came in, so that what they bring is found.
if [ ! -f "$build/CMakeCache.txt" ] || [ $# -gt 0 ] || [ $installed = yes ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
fi
cmake --build "$build" -j"$(nproc)" >"$log" 2>&1 || { grep -E 'error|Error' -A3 "$log" | head -n 60 >&2; echo "Build failed; the whole log is in $log" >&2; exit 1; }
