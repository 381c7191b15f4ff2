/*
 * Runs a program as a child process fed from an answers file, times such runs as a benchmark and
 * reduces the plane files left in a directory to one number. TimeWholeRuns calls RunWhole once an
 * iteration, and the runs add their processor time to one sum. PlaneFilesChecksum reads what the
 * last run wrote, so it comes after them.
 */
#include "bench/whole_run.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "machine/graphics_screen.hpp"
#include "threads/ordered_rows.hpp"

namespace fx {

bool RunWhole(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
              const std::string& answers, bool one_core, double& cpu_ms) {
  // The pointers borrow from program and args. The list is built before the fork because
  // allocating in the child of a threaded process could deadlock.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  cpu_set_t first;
  CPU_ZERO(&first);
  if (one_core) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    // Takes the lowest processor this process may use: with 4 and 5 allowed, 4.
    for (int c = 0; c < CPU_SETSIZE; ++c) {
      if (CPU_ISSET(c, &allowed)) {
        CPU_SET(c, &first);
        break;
      }
    }
  }
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {  // only calls safe after fork, then the program
    const int in = open(answers.c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    // The answers path is opened before chdir, so a relative one resolves in the caller's
    // directory.
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 || chdir(dir.c_str()) != 0 ||
        (one_core && sched_setaffinity(0, sizeof first, &first) != 0)) {
      // _exit leaves the stdio buffers copied from the parent unflushed.
      _exit(126);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = -1;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  // Added, not assigned: 1 s and 250000 µs add 1250 ms.
  cpu_ms += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
            (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void TimeWholeRuns(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
                   const std::string& dir, const std::string& answers, bool one_core) {
  double cpu_ms = 0;
  for (auto _ : state) {
    if (!RunWhole(program, args, dir, answers, one_core, cpu_ms)) {
      state.SkipWithError((program + " did not run").c_str());
      return;
    }
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu_ms, benchmark::Counter::kAvgIterations);
  state.counters["cores"] = one_core ? 1 : AllCores();
}

uint32_t PlaneFilesChecksum(const std::string& dir) {
  std::string planes[kPlaneCount];
  const char* names[kPlaneCount] = {"b.", "r.", "g.", "e."};
  for (int p = 0; p < kPlaneCount; ++p) {
    std::ifstream in(dir + "/" + names[p], std::ios::binary);
    planes[p].assign(std::istreambuf_iterator<char>(in), {});
    // A file that cannot be opened reads as empty and also ends here.
    if (planes[p].size() != 7 + kPlaneBytes) return 0;
  }
  uint32_t h = 2166136261u;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const size_t at = 7 + static_cast<size_t>(y * (kScreenWidth / 8) + x / 8);
      uint32_t c = 0;
      // The leftmost pixel is the top bit: x = 10 is bit 5 of byte 1. Plane p supplies bit p of
      // the colour.
      for (int p = 0; p < kPlaneCount; ++p) c |= ((static_cast<uint8_t>(planes[p][at]) >> (7 - x % 8)) & 1u) << p;
      h = (h ^ c) * 16777619u;
    }
  }
  return h;
}

}  // namespace fx
