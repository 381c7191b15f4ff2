#pragma once
// A program of the build run whole, as a user runs it: started with its
// answers on standard input in a directory of its own, what it prints
// thrown away, timed from its start to its exit (start-up, dialogue,
// drawing and files), for the benchmarks' "process" cases.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fx {

// One run of `program` (a path) in `dir` with `answers` (a file) on its
// standard input and `args` after its name, on the first core this process
// may use when `one_core`, else on every one. Adds the run's processor time
// (user and system, in milliseconds) to `cpu_ms`; false when it could not
// run or did not exit with 0.
bool RunWhole(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
              const std::string& answers, bool one_core, double& cpu_ms);

// RunWhole once for each of the benchmark's iterations, with the counters
// "cpu_ms" (the processor time of a run) and "cores".
void TimeWholeRuns(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
                   const std::string& dir, const std::string& answers, bool one_core);

// The colours of the plane files b. r. g. e. in `dir`, checksummed as the
// benchmarks checksum a screen (FNV-1a over the 640 × 400 colours, row by
// row); 0 when one is missing or short.
uint32_t PlaneFilesChecksum(const std::string& dir);

}  // namespace fx
