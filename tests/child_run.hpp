#pragma once
// Runs a built program as program_run does, under conditions a test sets up
// in the child: a file-size limit, an unprivileged user, a time limit; and
// reports what the run cost (its peak memory and time). A run as another user runs a copy of
// the program that user can reach, wherever the build lies.
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/program_run.hpp"

namespace fx::testing {

struct ChildSetup {
  rlim_t file_size_limit = RLIM_INFINITY;  // bytes a file may grow to (ulimit -f)
  rlim_t address_space_limit = RLIM_INFINITY;  // bytes of address space (ulimit -v)
  bool unprivileged = false;               // as the user "nobody", when run as root
  std::vector<std::string> args = {};      // the program's arguments
  // Ended by SIGALRM after that long (0: never); then whatever the program
  // started is ended with it.
  unsigned time_limit_s = 0;
};

struct ChildRun : ProgramRun {
  long peak_rss_kb = 0;  // the child's own peak resident memory
  double seconds = 0;    // wall time
  // Why the child could not start the program ("setuid: Operation not
  // permitted"); empty when it did.
  std::string setup_failure;
  // The failure was the system refusing the setup's privileges (another
  // user, a lower limit): a test may then skip; any other is a fault.
  bool setup_refused = false;
};

ChildRun RunProgramWith(const std::string& name, const std::string& input,
                        const std::filesystem::path& dir, const ChildSetup& setup = {});

}  // namespace fx::testing
