#!/usr/bin/env bash
# Builds each fuzz target with clang's libFuzzer (and the address and
# undefined-behaviour sanitizers) and runs it for a bounded time on a copy of
# its seed corpus. Usage: tests/fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-30}
shift || true
out=$root/build-fuzz
mkdir -p "$out"

# The targets, and what each reads, are in tests/fuzz/CMakeLists.txt; this
# build is clang's, instrumented for libFuzzer, with only the folders they
# need and no window, tests or benchmarks.
all_targets=(number_text height_map plane_reader picture_record)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
if [ ! -f "$out/CMakeCache.txt" ]; then
  CXX=clang++ cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DFX_FUZZ=ON -DFX_TESTS=OFF \
    -DFX_BENCH=OFF -DFX_WINDOW=OFF -DFX_MAN=OFF "-DFX_FOLDERS=heightdata;tools" >"$out/configure.log" 2>&1 ||
    { tail -n 30 "$out/configure.log" >&2; exit 1; }
fi
fuzzers=()
for t in "${targets[@]}"; do fuzzers+=("${t}_fuzz"); done
cmake --build "$out" -j"$(nproc)" --target "${fuzzers[@]}" >"$out/build.log" 2>&1 ||
  { grep -E 'error' -A3 "$out/build.log" | head -n 40 >&2; exit 1; }

# The longest input tried: a plane file is 32007 bytes; a picture's answers
# may be 65536.
declare -A max_len=([plane_reader]=40000 [picture_record]=70000)
status=0
for t in "${targets[@]}"; do
  corpus=$out/corpus-$t
  rm -rf "$corpus"
  cp -r "$here/corpus/$t" "$corpus"
  echo "== $t: ${seconds}s"
  if ! (cd "$out" && "./bin/${t}_fuzz" -max_total_time="$seconds" -max_len="${max_len[$t]:-4096}" -timeout=10 \
          -print_final_stats=1 "$corpus" 2>"$out/$t.log"); then
    tail -n 30 "$out/$t.log" >&2
    echo "   $t FAILED; see $out/$t.log and the crash file in $out" >&2
    status=1
  else
    grep -E 'stat::number_of_executed_units' "$out/$t.log" | sed 's/^/   /'
  fi
done
exit $status
