#!/usr/bin/env bash
# Times the literal and the fast way of the costly pictures side by side, in
# one run on this machine, and prints each picture's times and their ratios.
# Builds the benchmarks in Release in build-bench/ first.
# Usage: bench/run.sh [benchmark options, e.g. --benchmark_filter=connset5]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench

# The benchmark programs. Each case is named "<picture>/<way>", the way one
# of literal (one pixel at a time, every iteration), fast_1 (the fast way on
# one core) or fast_all (on every core), and carries the counter "picture",
# a checksum of what it drew; the table below sets the ways of a picture side
# by side. A program whose cases follow that naming joins the table by being
# listed here.
benches=(
  frame_bench   # connset5 at N = 1000 and 10000 and on 3840 × 2400, fillset10, rootbasin1, hgtconn at 201 × 201
  relief_bench  # relief, simple and fine drawing of the 101 × 101 map hgtconn writes
)

# Google Benchmark is among the test packages.
"$root/scripts/build.sh" --for-tests "$build" -DFX_TESTS=OFF -DFX_BENCH=ON

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for b in "${benches[@]}"; do
  "$build/bin/$b" --benchmark_out="$results/$b.json" --benchmark_out_format=json "$@"
done

echo
echo "cores: $(nproc)"
# Per picture: the fastest run of each way (repetitions included), in
# milliseconds, and whether the ways drew the same screen.
awk '
  function flush() {
    if (name == "" || aggregate) return
    n = split(name, part, "/")
    pic = part[1]; way = part[2]
    if (!(pic in seen)) { seen[pic] = 1; order[++pictures] = pic }
    key = pic SUBSEP way
    if (!(key in ms) || t < ms[key]) ms[key] = t
    if (sum != "") {
      if (!(pic in first)) first[pic] = sum
      else if (first[pic] != sum) differs[pic] = 1
    }
  }
  /"name":/ {
    flush()
    name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name)
    aggregate = 0; sum = ""; t = 0
  }
  /"run_type": "aggregate"/ { aggregate = 1 }
  /"real_time":/ { v = $2; sub(/,$/, "", v); t = v + 0 }
  /"time_unit":/ {
    u = $2; gsub(/[",]/, "", u)
    t *= (u == "ns" ? 1e-6 : u == "us" ? 1e-3 : u == "s" ? 1e3 : 1)
  }
  /"picture":/ { sum = $2; sub(/,$/, "", sum) }
  function cell(key) { return (key in ms) ? sprintf("%.1f ms", ms[key]) : "-" }
  function ratio(a, b) { return ((a in ms) && (b in ms) && ms[b] > 0) ? sprintf("%.1f", ms[a] / ms[b]) : "-" }
  END {
    flush()
    printf "%-18s %12s %12s %12s %10s %10s %10s  %s\n", "picture", "literal", "fast 1 core", "fast all", \
           "lit/fast1", "lit/all", "fast1/all", "same picture"
    for (i = 1; i <= pictures; ++i) {
      p = order[i]
      printf "%-18s %12s %12s %12s %10s %10s %10s  %s\n", p, cell(p SUBSEP "literal"), \
             cell(p SUBSEP "fast_1"), cell(p SUBSEP "fast_all"), \
             ratio(p SUBSEP "literal", p SUBSEP "fast_1"), ratio(p SUBSEP "literal", p SUBSEP "fast_all"), \
             ratio(p SUBSEP "fast_1", p SUBSEP "fast_all"), (p in differs) ? "NO" : "yes"
    }
  }
' "$results"/*.json
