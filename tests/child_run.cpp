#include "tests/child_run.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

namespace fx::testing {
namespace {

std::string ReadWhole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

constexpr uid_t kNobody = 65534;

}  // namespace

ChildRun RunProgramWith(const std::string& name, const std::string& input,
                        const std::filesystem::path& dir, const ChildSetup& setup) {
  const std::filesystem::path scratch = FreshDirectory();
  std::ofstream(scratch / "in", std::ios::binary) << input;
  const std::string program = ProgramPath(name).string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : setup.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open((scratch / "in").c_str(), O_RDONLY);
    const int out = open((scratch / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((scratch / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(kSetupFailed);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (setup.unprivileged && geteuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(kSetupFailed);
    }
    if (setup.file_size_limit != RLIM_INFINITY) {
      const rlimit limit{setup.file_size_limit, setup.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kSetupFailed);
    }
    if (chdir(dir.c_str()) != 0) _exit(kSetupFailed);
    execv(program.c_str(), argv.data());
    _exit(kSetupFailed);
  }
  int raw = 0;
  rusage usage{};
  wait4(pid, &raw, 0, &usage);
  ChildRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  run.peak_rss_kb = usage.ru_maxrss;
  run.out = ReadWhole(scratch / "out");
  run.err = ReadWhole(scratch / "err");
  run.dir = dir;
  std::filesystem::remove_all(scratch);
  return run;
}

std::map<std::string, std::string> FilesIn(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadWhole(entry.path());
  }
  return files;
}

}  // namespace fx::testing
