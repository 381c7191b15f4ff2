#pragma once
// Runs a built program as program_run does, under conditions a test sets up
// in the child: a file-size limit, an unprivileged user; and reports what the
// run cost (its peak memory and time).
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/program_run.hpp"

namespace fx::testing {

struct ChildSetup {
  rlim_t file_size_limit = RLIM_INFINITY;  // bytes a file may grow to (ulimit -f)
  bool unprivileged = false;               // as the user "nobody", when run as root
  std::vector<std::string> args = {};      // the program's arguments
};

struct ChildRun : ProgramRun {
  long peak_rss_kb = 0;  // the child's own peak resident memory
  double seconds = 0;    // wall time
};

// The status reported when the child could not take on the setup.
inline constexpr int kSetupFailed = 125;

ChildRun RunProgramWith(const std::string& name, const std::string& input,
                        const std::filesystem::path& dir, const ChildSetup& setup = {});

// Every plain file in `dir`, name to bytes.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& dir);

}  // namespace fx::testing
