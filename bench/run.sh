#!/usr/bin/env bash
# Times the literal and the fast way of the costly pictures side by side, in
# one run on this machine, and prints each picture's times and their ratios.
# Builds the benchmarks in Release in build-bench/ first.
# Usage: bench/run.sh [benchmark options, e.g. --benchmark_filter=connset5]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench

# The benchmark programs. Each case is named "<picture>/<way>", the way one
# of literal (one pixel at a time, every iteration), scalar_1 and avx2_1 (the
# fast way on one core, its vector lanes forced to the scalar path or to
# AVX2), fast_1 (the fast way on one core, at the machine's widest lanes),
# fast_all (on every core it may run on: taskset chooses), or a whole
# process: process (the program as a user runs it, start-up, dialogue and
# files included, on every core), process_1 (the same on one core) or
# literal_process (the program built with the literal way, for the benchmark
# only), which also carries "cpu_ms", its processor time. Each case carries
# the counter
# "picture", a checksum of what it drew, and where lanes ran "handed_back",
# the percentage of their points given back to the scalar path, and
# "rule_steps", their iterations taken the rule's own way per hundred
# points; the table
# below sets the ways of a picture side by side. A program whose cases follow
# that naming joins the table by being listed here.
benches=(
  frame_bench   # connset5 at N = 1000 and 10000 and on 3840 × 2400, connset2, connset4 and connset3, fillset10, rootbasin1, hgtconn at 201 × 201; connset5's classic view at N = 10000 (also whole, and against connset5_literal) and whole at N = 1 on 2 × 2, 640 × 400 and 16384 × 16384
  relief_bench  # relief, simple and fine drawing of the 101 × 101 map hgtconn writes; the fine run whole
)
# The deep views, whose cases are named "<view>/side_by_side" (the fast path
# and the direct loop, each on every core, in one case), "<view>/fast_1" and
# "double_lanes/fast_1"; they have a table of their own, after the first.
deep_benches=(
  deep_bench  # connset5 640 × 400 in the seahorse valley 1e-20 wide at 128 bits, N = 20000, and at the tip c = i 1e-100 wide at 384 bits, N = 50000; the public views of deep_views.txt whole; plain double lanes beside them
)

# Google Benchmark is among the test packages.
"$root/scripts/build.sh" --for-tests "$build" -DFX_TESTS=OFF -DFX_BENCH=ON

load=$(cut -d" " -f1-3 /proc/loadavg)
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for b in "${benches[@]}" "${deep_benches[@]}"; do
  "$build/bin/$b" --benchmark_out="$results/$b.json" --benchmark_out_format=json "$@"
done
main_json=() deep_json=()
for b in "${benches[@]}"; do main_json+=("$results/$b.json"); done
for b in "${deep_benches[@]}"; do deep_json+=("$results/$b.json"); done

echo
echo "cores: $(nproc); load average before the run: $load; lanes: $(grep -o -m1 -w avx512f /proc/cpuinfo || grep -o -m1 -w avx2 /proc/cpuinfo || echo scalar)"
# Per picture: the fastest run of each way (repetitions included), in
# milliseconds, their ratios (lit/pr1 and lit/proc: the whole literal run to
# the whole run on one core and on every core), the lanes' hand-back and
# rule-step rates (on one core) and whether the ways drew the same screen;
# then the whole runs' processor times, and from them what a pixel costs
# beside its one iteration.
awk '
  function flush() {
    if (name == "" || aggregate) return
    n = split(name, part, "/")
    pic = part[1]; way = part[2]
    if (!(pic in seen)) { seen[pic] = 1; order[++pictures] = pic }
    key = pic SUBSEP way
    if (!(key in ms) || t < ms[key]) ms[key] = t
    if (cpu != "" && (!(key in cpu_ms) || cpu + 0 < cpu_ms[key])) cpu_ms[key] = cpu + 0
    if (back != "" && way == "fast_1") handed[pic] = back
    if (steps != "" && way == "fast_1") stepped[pic] = steps
    if (sum != "") {
      if (!(pic in first)) first[pic] = sum
      else if (first[pic] != sum) differs[pic] = 1
    }
  }
  /"name":/ {
    flush()
    name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name)
    aggregate = 0; sum = ""; back = ""; steps = ""; cpu = ""; t = 0
  }
  /"run_type": "aggregate"/ { aggregate = 1 }
  /"real_time":/ { v = $2; sub(/,$/, "", v); t = v + 0 }
  /"time_unit":/ {
    u = $2; gsub(/[",]/, "", u)
    t *= (u == "ns" ? 1e-6 : u == "us" ? 1e-3 : u == "s" ? 1e3 : 1)
  }
  /"picture":/ { sum = $2; sub(/,$/, "", sum) }
  /"handed_back":/ { back = $2; sub(/,$/, "", back) }
  /"rule_steps":/ { steps = $2; sub(/,$/, "", steps) }
  /"cpu_ms":/ { cpu = $2; sub(/,$/, "", cpu) }
  function cell(p, w) { return ((p SUBSEP w) in ms) ? sprintf("%.1f", ms[p SUBSEP w]) : "-" }
  function ratio(p, a, b) {
    if (!((p SUBSEP a) in ms) || !((p SUBSEP b) in ms) || ms[p SUBSEP b] <= 0) return "-"
    return sprintf("%.1f", ms[p SUBSEP a] / ms[p SUBSEP b])
  }
  function cpu_cell(p, w) { return ((p SUBSEP w) in cpu_ms) ? sprintf("%.1f", cpu_ms[p SUBSEP w]) : "-" }
  # The processor time a pixel costs beyond the smallest whole run, in ns.
  function per_pixel(p, small, w, pixels) {
    if (!((p SUBSEP w) in cpu_ms) || !((small SUBSEP w) in cpu_ms)) return "-"
    return sprintf("%.1f", (cpu_ms[p SUBSEP w] - cpu_ms[small SUBSEP w]) * 1e6 / pixels)
  }
  END {
    flush()
    printf "%-24s %9s %9s %9s %9s %9s %9s %9s %9s | %8s %8s %8s %8s %8s %8s %8s %8s | %7s %7s %s\n", "picture (ms)", \
           "literal", "scalar 1", "avx2 1", "fast 1", "fast all", "lit proc", "proc 1", "process", "lit/f1", "sc1/f1", \
           "sc1/avx2", "f1/all", "lit/all", "sc1/all", "lit/pr1", "lit/proc", "back %", "steps %", "same picture"
    for (i = 1; i <= pictures; ++i) {
      p = order[i]
      printf "%-24s %9s %9s %9s %9s %9s %9s %9s %9s | %8s %8s %8s %8s %8s %8s %8s %8s | %7s %7s %s\n", p, \
             cell(p, "literal"), cell(p, "scalar_1"), cell(p, "avx2_1"), cell(p, "fast_1"), \
             cell(p, "fast_all"), cell(p, "literal_process"), cell(p, "process_1"), cell(p, "process"), \
             ratio(p, "literal", "fast_1"), ratio(p, "scalar_1", "fast_1"), ratio(p, "scalar_1", "avx2_1"), \
             ratio(p, "fast_1", "fast_all"), ratio(p, "literal", "fast_all"), ratio(p, "scalar_1", "fast_all"), \
             ratio(p, "literal_process", "process_1"), ratio(p, "literal_process", "process"), \
             (p in handed) ? sprintf("%.2f", handed[p]) : "-", (p in stepped) ? sprintf("%.2f", stepped[p]) : "-", \
             (p in differs) ? "NO" : "yes"
    }
    print ""
    print "whole processes, processor time (ms, the least of the repetitions):"
    printf "%-24s %9s %9s %9s\n", "picture", "lit proc", "proc 1", "process"
    for (i = 1; i <= pictures; ++i) {
      p = order[i]
      if (!((p SUBSEP "process") in cpu_ms)) continue
      printf "%-24s %9s %9s %9s\n", p, cpu_cell(p, "literal_process"), cpu_cell(p, "process_1"), cpu_cell(p, "process")
    }
    small = "connset5_2x2_N1"
    printf "a pixel beyond its one iteration (ns of processor time at N = 1, less the 2 x 2 run): "
    printf "640 x 400 on one core %s, on every core %s; 16384 x 16384 on one core %s, on every core %s\n", \
           per_pixel("connset5_N1", small, "process_1", 255996), per_pixel("connset5_N1", small, "process", 255996), \
           per_pixel("connset5_16384_N1", small, "process_1", 16384 * 16384 - 4), \
           per_pixel("connset5_16384_N1", small, "process", 16384 * 16384 - 4)
  }
' "${main_json[@]}"
# The literal loop's iterations per second in the formats of many bits.
echo
awk '
  /"name":/ { name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name) }
  /"iterations_per_s":/ { v = $2; sub(/,$/, "", v); printf "%-26s %12.0f iterations per second\n", name, v }
' "${main_json[@]}"
# The deep views: per view the fastest repetition of the fast path on every
# core (ms) with the direct loop's time for the whole view on every core as
# that repetition estimated it (from every 53rd pixel), their ratio, the
# share of pixels the direct loop computed, the fast path's iterations a
# second a core on every core and on one, and plain double lanes' rate a
# core over each, theirs on every core over the one on every core and
# theirs on one core over the one on one; "same" says whether every sampled
# pixel was the direct loop's.
echo
awk '
  function flush() {
    if (name == "" || aggregate) return
    n = split(name, part, "/")
    view = part[1]; way = part[2]
    if (view == "double_lanes") {
      if (err != "") return
      if (way == "fast_all") { if (lanes_all == "" || rate > lanes_all) lanes_all = rate; return }
      if (lanes == "" || rate > lanes) lanes = rate
      return
    }
    if (way == "whole") return  # their own table, below
    if (!(view in seen)) { seen[view] = 1; order[++views] = view }
    if (err != "") wrong[view] = 1
    if (way == "fast_1") { if (!(view in one) || rate > one[view]) one[view] = rate; return }
    if (err != "" || ((view in ms) && t >= ms[view])) return
    ms[view] = t; direct[view] = direct_s * 1e3; pct[view] = dpct; all[view] = rate
  }
  /"name":/ {
    flush()
    name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name)
    aggregate = 0; err = ""; t = 0; rate = ""; direct_s = ""; dpct = ""
  }
  /"run_type": "aggregate"/ { aggregate = 1 }
  /"error_occurred": true/ { err = "yes" }
  /"real_time":/ { v = $2; sub(/,$/, "", v); t = v + 0 }
  /"time_unit":/ {
    u = $2; gsub(/[",]/, "", u)
    t *= (u == "ns" ? 1e-6 : u == "us" ? 1e-3 : u == "s" ? 1e3 : 1)
  }
  /"iters_per_s_core":/ { v = $2; sub(/,$/, "", v); rate = v + 0 }
  /"direct_s":/ { v = $2; sub(/,$/, "", v); direct_s = v + 0 }
  /"direct_pct":/ { v = $2; sub(/,$/, "", v); dpct = v + 0 }
  function mega(r) { return r == "" ? "-" : sprintf("%.1f", r / 1e6) }
  function over(a, b) { return (a == "" || b == "" || b <= 0) ? "-" : sprintf("%.1f", a / b) }
  END {
    flush()
    printf "%-24s %9s %11s %9s %9s %12s %12s %10s %10s %s\n", "deep view (ms)", "fast all", "direct all", \
           "dir/fast", "direct %", "M it/s all", "M it/s 1", "lanes/all", "lanes/1", "same"
    for (i = 1; i <= views; ++i) {
      v = order[i]
      have = v in ms
      printf "%-24s %9s %11s %9s %9s %12s %12s %10s %10s %s\n", v, \
             have ? sprintf("%.1f", ms[v]) : "-", have ? sprintf("%.1f", direct[v]) : "-", \
             have ? over(direct[v], ms[v]) : "-", have ? sprintf("%.2f", pct[v]) : "-", \
             have ? mega(all[v]) : "-", (v in one) ? mega(one[v]) : "-", \
             have ? over(lanes_all, all[v]) : "-", (v in one) ? over(lanes, one[v]) : "-", (v in wrong) ? "NO" : "yes"
    }
    printf "plain double lanes of z² + c, M iterations a second a core: %s on one core, %s on every core\n", \
           mega(lanes), mega(lanes_all)
  }
' "${deep_json[@]}"
# The public deep-zoom locations run whole (the reference and its tables
# included): per view and size the fastest repetition (ms), the shares of
# the pixels the doubles, the tiers after them and the direct loop decided
# and the doubles proved trapped, and of the view's tests skipped in the
# series at each pixel's start and in whole stretches of the orbit; "same"
# says whether every sampled pixel was the direct loop's.
echo
awk '
  function flush() {
    if (name == "" || aggregate) return
    n = split(name, part, "/")
    if (part[2] != "whole") return
    row = part[1] " " part[3] "x" part[4]
    if (!(row in seen)) { seen[row] = 1; order[++rows] = row }
    if (err != "") wrong[row] = 1
    if (err != "" || ((row in ms) && t >= ms[row])) return
    ms[row] = t; first[row] = f; later[row] = l; direct[row] = d; stretched[row] = st
    trapped[row] = tr; series[row] = se
  }
  /"name":/ {
    flush()
    name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name)
    aggregate = 0; err = ""; t = 0; f = l = d = st = tr = se = ""
  }
  /"run_type": "aggregate"/ { aggregate = 1 }
  /"error_occurred": true/ { err = "yes" }
  /"real_time":/ { v = $2; sub(/,$/, "", v); t = v + 0 }
  /"time_unit":/ {
    u = $2; gsub(/[",]/, "", u)
    t *= (u == "ns" ? 1e-6 : u == "us" ? 1e-3 : u == "s" ? 1e3 : 1)
  }
  /"first_pct":/ { v = $2; sub(/,$/, "", v); f = v + 0 }
  /"later_pct":/ { v = $2; sub(/,$/, "", v); l = v + 0 }
  /"direct_pct":/ { v = $2; sub(/,$/, "", v); d = v + 0 }
  /"stretched_pct":/ { v = $2; sub(/,$/, "", v); st = v + 0 }
  /"trapped_pct":/ { v = $2; sub(/,$/, "", v); tr = v + 0 }
  /"series_pct":/ { v = $2; sub(/,$/, "", v); se = v + 0 }
  END {
    flush()
    if (rows == 0) exit
    printf "%-44s %9s %9s %9s %9s %9s %9s %11s %s\n", "deep view, whole run (ms)", "fast all", "first %", \
           "later %", "direct %", "trapped %", "series %", "stretched %", "same"
    for (i = 1; i <= rows; ++i) {
      r = order[i]
      have = r in ms
      printf "%-44s %9s %9s %9s %9s %9s %9s %11s %s\n", r, have ? sprintf("%.1f", ms[r]) : "-", \
             have ? sprintf("%.3f", first[r]) : "-", have ? sprintf("%.3f", later[r]) : "-", \
             have ? sprintf("%.3f", direct[r]) : "-", have ? sprintf("%.3f", trapped[r]) : "-", \
             have ? sprintf("%.1f", series[r]) : "-", have ? sprintf("%.1f", stretched[r]) : "-", \
             (r in wrong) ? "NO" : "yes"
    }
  }
' "${deep_json[@]}"
