#include "tests/child_run.hpp"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/whole_file.hpp"

namespace fx::testing {
namespace {

constexpr uid_t kNobody = 65534;

// The steps the child takes before the program runs, in order; the one that
// failed goes back to the parent with its errno.
enum SetupStep : int { kStreams, kGroups, kGroup, kUser, kLimit, kDirectory, kExec };
constexpr const char* kStepNames[] = {"the standard streams", "setgroups", "setgid", "setuid",
                                      "setrlimit", "chdir", "execl"};

[[noreturn]] void FailStep(int report, SetupStep step) {
  const int failure[2] = {step, errno};
  [[maybe_unused]] const ssize_t n = write(report, failure, sizeof failure);
  _exit(125);
}

// The program copied into a directory of its own that any user may enter and
// read, for a run as another user: the build may lie under a directory only
// its owner can enter.
std::filesystem::path ReachableCopy(const std::filesystem::path& program, const std::filesystem::path& scratch) {
  namespace fs = std::filesystem;
  const fs::path bin = scratch / "bin";
  fs::create_directory(bin);
  fs::copy_file(program, bin / program.filename());
  using fs::perms;
  const perms readable = perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                         perms::others_exec;
  fs::permissions(scratch, readable);
  fs::permissions(bin, readable);
  fs::permissions(bin / program.filename(), readable);
  return bin / program.filename();
}

}  // namespace

ChildRun RunProgramWith(const std::string& name, const std::string& input,
                        const std::filesystem::path& dir, const ChildSetup& setup) {
  const std::filesystem::path scratch = FreshDirectory();
  std::ofstream(scratch / "in", std::ios::binary) << input;
  const bool as_nobody = setup.unprivileged && geteuid() == 0;
  const std::string program =
      (as_nobody ? ReachableCopy(ProgramPath(name), scratch) : ProgramPath(name)).string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : setup.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int report[2];  // closed on exec: nothing read means the program started
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    const int in = open((scratch / "in").c_str(), O_RDONLY);
    const int out = open((scratch / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((scratch / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
      FailStep(report[1], kStreams);
    }
    if (as_nobody) {
      if (setgroups(0, nullptr) != 0) FailStep(report[1], kGroups);
      if (setgid(kNobody) != 0) FailStep(report[1], kGroup);
      if (setuid(kNobody) != 0) FailStep(report[1], kUser);
    }
    if (setup.file_size_limit != RLIM_INFINITY) {
      const rlimit limit{setup.file_size_limit, setup.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) FailStep(report[1], kLimit);
    }
    if (setup.address_space_limit != RLIM_INFINITY) {
      const rlimit limit{setup.address_space_limit, setup.address_space_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) FailStep(report[1], kLimit);
    }
    if (chdir(dir.c_str()) != 0) FailStep(report[1], kDirectory);
    if (setup.time_limit_s > 0) {
      setpgid(0, 0);  // a group of its own, ended whole after the run
      alarm(setup.time_limit_s);  // kept across exec
    }
    execv(program.c_str(), argv.data());
    FailStep(report[1], kExec);
  }
  close(report[1]);
  int failure[2] = {0, 0};
  const ssize_t reported = read(report[0], failure, sizeof failure);
  close(report[0]);
  int raw = 0;
  rusage usage{};
  wait4(pid, &raw, 0, &usage);
  if (setup.time_limit_s > 0) kill(-pid, SIGKILL);  // what it left running
  ChildRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  run.peak_rss_kb = usage.ru_maxrss;
  if (reported == static_cast<ssize_t>(sizeof failure)) {
    const int step = failure[0], error = failure[1];
    run.setup_failure = std::string(kStepNames[step]) + ": " + std::strerror(error);
    run.setup_refused = (step == kGroups || step == kGroup || step == kUser || step == kLimit) &&
                        (error == EPERM || error == EINVAL);
  }
  run.out = ReadWholeFile(scratch / "out");
  run.err = ReadWholeFile(scratch / "err");
  run.dir = dir;
  std::filesystem::remove_all(scratch);
  return run;
}

}  // namespace fx::testing
