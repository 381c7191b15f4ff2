#!/usr/bin/env bash
# The demo, run in a fresh directory, leaves a picture of every drawing
# program of the list (relief's named after its answers files).
set -euo pipefail
bin=$1
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/programs.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$root/scripts/demo.sh" "$bin" >log.txt 2>&1 || { cat log.txt; exit 1; }
missing=0
pictures=0
for name in $(program_names connset fillset rootbasin heightdata relief/program); do
  found=$(find demo -maxdepth 1 -size +0 \( -name "$name.png" -o -name "$name-*.png" \) | wc -l)
  if [ "$found" -eq 0 ]; then
    echo "missing: demo/$name.png"
    missing=1
  fi
  pictures=$((pictures + found))
done
if grep -q 'not available' log.txt; then
  grep 'not available' log.txt
  missing=1
fi
grep -q 'The pictures are in' log.txt || { echo "no closing line"; missing=1; }
[ $missing = 0 ] && echo "demo: all $pictures pictures"
exit $missing
