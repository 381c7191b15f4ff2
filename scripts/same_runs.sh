#!/usr/bin/env bash
# Runs every answers file of examples/ with two builds of the suite and
# compares what each run leaves: standard output and error, the exit status,
# the plane files, map.dat, and each PNG's header and decoded pixels (the
# compressed bytes and the text chunks may differ; relief's clock is
# masked).
#   scripts/same_runs.sh OLD_BIN NEW_BIN [-- ARGS...]
# ARGS, when given, go to the new build's image programs only (for example
# --precision single), so that a run with them can be held to a plain run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
old_bin=$(cd "$1" && pwd); new_bin=$(cd "$2" && pwd); shift 2
extra=()
if [ "${1:-}" = -- ]; then shift; extra=("$@"); fi
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

run_side() {  # BIN DIR ANSWERS PROGRAM [ARGS...]
  local bin=$1 dir=$2 answers=$3 program=$4; shift 4
  mkdir -p "$dir"
  (cd "$dir" && { "$bin/$program" "$@" < "$answers" > stdout 2> stderr; echo $? > status; } || true)
}

compare_png() {
  python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
def image(path):
    data = open(path, 'rb').read()
    pos, ihdr, idat, plte = 8, None, b'', None
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR': ihdr = body
        elif kind == b'PLTE': plte = body
        elif kind == b'IDAT': idat += body
        pos += 12 + n
    return ihdr, plte, zlib.decompress(idat)
sys.exit(0 if image(sys.argv[1]) == image(sys.argv[2]) else 1)
PY
}

failed=0; compared=0
for answers in "$root"/examples/*.txt; do
  name=$(basename "$answers" .txt); program=${name%%-*}
  case $program in relief) pre=hgtconn; pre_answers=$root/examples/hgtconn-mandelbrot.txt ;; *) pre= ;; esac
  args=()
  case $program in connset*|fillset*|rootbasin*) args=("${extra[@]}") ;; esac
  for side in old new; do
    bin=$old_bin; [ $side = new ] && bin=$new_bin
    dir=$work/$name/$side
    if [ -n "$pre" ]; then run_side "$bin" "$dir" "$pre_answers" "$pre"; rm -f "$dir"/stdout "$dir"/stderr "$dir"/status; fi
    if [ $side = new ]; then run_side "$bin" "$dir" "$answers" "$program" "${args[@]}"
    else run_side "$bin" "$dir" "$answers" "$program"; fi
  done
  for file in $(cd "$work/$name/old" && ls); do
    compared=$((compared + 1))
    a=$work/$name/old/$file; b=$work/$name/new/$file
    if [ ! -e "$b" ]; then echo "$name: $file missing in the new run"; failed=1; continue; fi
    case $file in
      *.png) compare_png "$a" "$b" || { echo "$name: $file differs in its pixels"; failed=1; } ;;
      stdout)  # relief prints the clock: its times alone may differ
        cmp -s <(sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/hh:mm:ss/g' "$a") \
               <(sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/hh:mm:ss/g' "$b") ||
          { echo "$name: $file differs"; failed=1; } ;;
      *) cmp -s "$a" "$b" || { echo "$name: $file differs"; failed=1; } ;;
    esac
  done
done
echo "$compared files compared; $([ $failed = 0 ] && echo 'all the same' || echo 'some differ')"
exit $failed
