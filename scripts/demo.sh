#!/usr/bin/env bash
# The demo: every program once, on its example answers, in a fresh demo/
# folder of the current directory; then the height map of the Mandelbrot set
# drawn as a relief, simply and finely. Each run happens in a folder of its
# own (demo/<run>/) and its picture is gathered as demo/<run>.png.
# Usage: scripts/demo.sh [BIN_DIR]   (the programs; build/bin by default)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build/bin}
examples=$root/examples
demo=$PWD/demo
marker=.fractal-suite-demo

if [ -e "$demo" ]; then
  if [ ! -f "$demo/$marker" ]; then
    echo "demo: $demo exists and is not a demo folder; move it away first." >&2
    exit 1
  fi
  rm -rf "$demo"
fi
mkdir -p "$demo"
touch "$demo/$marker"

# run NAME PROGRAM ANSWERS [SOURCE_DIR_WITH_MAP]
run() {
  local name=$1 program=$2 answers=$3 map_from=${4:-}
  local dir=$demo/$name
  mkdir -p "$dir"
  [ -n "$map_from" ] && cp "$map_from/map.dat" "$dir/"
  local start=$SECONDS
  if ! (cd "$dir" && "$bin/$program" <"$answers" >transcript.txt 2>errors.txt); then
    printf '  %-14s failed: %s\n' "$name" "$(cat "$dir/errors.txt")" >&2
    return 1
  fi
  cp "$dir/$program.png" "$demo/$name.png"
  printf '  %-14s %-44s %3ds\n' "$name" "${answers#"$root"/}" $((SECONDS - start))
}

source "$root/scripts/programs.sh"

echo "Drawing the whole suite into $demo ..."
# Every drawing program on its first answers file, in the list's order; the
# typical use among them: a height map of the Mandelbrot set (hgtconn, 101 x
# 101, Height 20, N = 100), which relief then draws on each of its answers
# files (Enter at every prompt, simply; then finely).
for program in $(program_names connset fillset rootbasin heightdata); do
  answers=$(ls "$examples/$program"-*.txt 2>/dev/null | head -n 1 || true)
  if [ -z "$answers" ] || [ ! -x "$bin/$program" ]; then
    printf '  %-14s (not available)\n' "$program"
    continue
  fi
  run "$program" "$program" "$answers"
done
for program in $(program_names relief/program); do
  for answers in "$examples/$program"-simple.txt "$examples/$program"-fine.txt; do
    name=$(basename "$answers" .txt)
    run "$name" "$program" "$answers" "$demo/hgtconn"
  done
done

echo "The pictures are in $demo (one PNG per run; each run's files in its own folder)."
