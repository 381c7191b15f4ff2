#!/usr/bin/env bash
# scripts/build.sh with the package tools and CMake stood in for: nothing
# said when every package is there; one line per install, the package
# manager's output in build/setup.log; a failed install shows the log's end
# and its status; CMake options given configure the tree again.
set -euo pipefail
source_root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root/scripts" "$work/fake"
cp "$source_root/scripts/build.sh" "$work/root/scripts/"
build=$work/root/build

# Missing: the packages named in $work/missing. apt-get fails on "broken".
cat >"$work/fake/dpkg-query" <<'FAKE'
#!/bin/sh
for a in "$@"; do last=$a; done
grep -qx "$last" "$FAKE_DIR/missing" 2>/dev/null && exit 1
echo 'install ok installed'
FAKE
cat >"$work/fake/apt-get" <<'FAKE'
#!/bin/sh
for i in $(seq 1 300); do echo "Unpacking thing$i ..."; done
case "$*" in *install*libgtest-dev*) echo "E: the last words"; exit 100;; esac
case "$*" in *install*) for p in "$@"; do sed -i "/^$p\$/d" "$FAKE_DIR/missing"; done;; esac
exit 0
FAKE
cat >"$work/fake/cmake" <<'FAKE'
#!/bin/sh
echo "$*" >>"$FAKE_DIR/cmake.calls"
case "$1" in -S) mkdir -p "$4" && touch "$4/CMakeCache.txt";; esac
exit 0
FAKE
printf '#!/bin/sh\necho 0\n' >"$work/fake/id"
chmod +x "$work/fake/"*
export FAKE_DIR=$work PATH=$work/fake:$PATH

failed=0
check() { if ! eval "$2"; then echo "FAILED: $1"; failed=1; fi; }
configures() { grep -c -- '^-S' "$work/cmake.calls" 2>/dev/null || true; }
build() { (cd "$work/root" && scripts/build.sh "$@"); }

: >"$work/missing"
out=$(build "$build" 2>&1)
check "nothing said when every package is there" '[ -z "$out" ]'
check "the first run configures" '[ "$(configures)" = 1 ]'
out=$(build "$build" 2>&1)
check "a second run only builds" '[ "$(configures)" = 1 ]'
build "$build" -DFX_BENCH=OFF >/dev/null 2>&1
check "options given configure again" '[ "$(configures)" = 2 ] && grep -q -- "-DFX_BENCH=OFF" "$work/cmake.calls"'

printf 'help2man\nxvfb\n' >"$work/missing"
out=$(build "$build" 2>&1)
check "one line for the build packages, none of the test packages" \
  '[ "$out" = "Installing the build packages: help2man (log: build/setup.log)" ]'
check "the package manager speaks to the log" '[ "$(grep -c Unpacking "$build/setup.log")" -ge 300 ]'
check "packages come in, so the tree is configured again" '[ "$(configures)" = 3 ]'
out=$(build --for-tests "$build" 2>&1)
check "the test packages with --for-tests" \
  '[ "$out" = "Installing the test packages: xvfb (log: build/setup.log)" ]'

printf 'libgtest-dev\n' >"$work/missing"
status=0
out=$(build --for-tests "$build" 2>&1) || status=$?
check "a failed install ends with its status" '[ $status = 100 ]'
check "and shows the log's last lines and the status" \
  'grep -q "E: the last words" <<<"$out" && grep -q "failed (status 100)" <<<"$out" && [ "$(wc -l <<<"$out")" -lt 25 ]'
exit $failed
