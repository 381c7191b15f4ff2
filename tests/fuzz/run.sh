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

# target name -> the sources it needs besides its own file
declare -A sources=(
  [number_text]="common/number_text.cpp common/platform_error.cpp"
  [height_map]="heightdata/height_map_file.cpp common/number_text.cpp common/print_using.cpp
                common/atomic_file.cpp common/platform_error.cpp"
  [plane_reader]="tools/plane_reader.cpp common/plane_file.cpp common/png_file.cpp
                  common/graphics_screen.cpp common/atomic_file.cpp common/platform_error.cpp"
  [picture_record]="tools/picture_record.cpp common/picture_text.cpp common/png_file.cpp
                    common/graphics_screen.cpp common/atomic_file.cpp common/platform_error.cpp
                    common/command_line.cpp"
)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${!sources[@]}")

declare -A extra_libs=([plane_reader]="-lpng" [picture_record]="-lpng -DFX_VERSION=\"fuzz\"")
# The longest input tried: a plane file is 32007 bytes; a picture's answers
# may be 65536.
declare -A max_len=([plane_reader]=40000 [picture_record]=70000)
status=0
for t in "${targets[@]}"; do
  srcs=()
  for s in ${sources[$t]}; do srcs+=("$root/$s"); done
  clang++ -std=c++20 -O1 -g -ffp-contract=off -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=undefined -I"$root" "$here/${t}_fuzz.cpp" "${srcs[@]}" \
    ${extra_libs[$t]:-} -o "$out/${t}_fuzz"
  corpus=$out/corpus-$t
  rm -rf "$corpus"
  cp -r "$here/corpus/$t" "$corpus"
  echo "== $t: ${seconds}s"
  if ! (cd "$out" && "./${t}_fuzz" -max_total_time="$seconds" -max_len="${max_len[$t]:-4096}" -timeout=10 \
          -print_final_stats=1 "$corpus" 2>"$out/$t.log"); then
    tail -n 30 "$out/$t.log" >&2
    echo "   $t FAILED; see $out/$t.log and the crash file in $out" >&2
    status=1
  else
    grep -E 'stat::number_of_executed_units' "$out/$t.log" | sed 's/^/   /'
  fi
done
exit $status
