#!/usr/bin/env bash
# The demo, run in a fresh directory, leaves every picture it promises.
set -euo pipefail
bin=$1
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$root/scripts/demo.sh" "$bin" >log.txt 2>&1 || { cat log.txt; exit 1; }
missing=0
for name in connset1 connset2 connset3 connset4 connset5 fillset1 fillset2 fillset3 fillset4 \
            fillset5 fillset6 fillset7 fillset8 fillset9 fillset10 fillset11 rootbasin1 rootbasin2 \
            rootbasin3 rootbasin4 hgtfill hgtconn relief-simple relief-fine; do
  if [ ! -s "demo/$name.png" ]; then
    echo "missing: demo/$name.png"
    missing=1
  fi
done
grep -q 'The pictures are in' log.txt || { echo "no closing line"; missing=1; }
[ $missing = 0 ] && echo "demo: all 24 pictures"
exit $missing
