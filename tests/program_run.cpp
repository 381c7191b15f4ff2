/*
 * Runs a built program in a child process with its three standard streams on files, then reads
 * back its status and output. RunProgram keeps those stream files in a scratch directory apart
 * from the one the program runs in, so FilesIn on the run's directory doesn't list them.
 * FreshDirectory makes both kinds under one root per test process.
 */
#include "tests/program_run.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/whole_file.hpp"

namespace fx::testing {

std::map<std::string, std::string> FilesIn(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadWholeFile(entry.path());
  }
  return files;
}

std::string ProgramRun::File(const std::string& name) const { return ReadWholeFile(dir / name); }

bool ProgramRun::Has(const std::string& name) const { return std::filesystem::exists(dir / name); }

namespace {

// Every directory a test process makes lies in one of its own, removed when
// the process ends, so that runs leave nothing behind in the temporary
// directory.
class TestRoot {
 public:
  TestRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fx-tests-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the pattern is a mutable string and
    // holds the real path afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // Others may pass through (a run as an unprivileged user), not write.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all |
                                            std::filesystem::perms::group_exec |
                                            std::filesystem::perms::others_exec);
  }
  ~TestRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& Root() {
  // Made at the first call and destroyed at normal process exit, which takes every run's directory
  // with it.
  static const TestRoot root;
  return root.path();
}

}  // namespace

std::filesystem::path FreshDirectory() {
  std::string pattern = (Root() / "run-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

DirectoryGuard::~DirectoryGuard() {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

std::filesystem::path ProgramPath(const std::string& name) {
  return std::filesystem::path(FX_BIN_DIR) / name;
}

ProgramRun RunProgram(const std::string& name, const std::string& input,
                      std::filesystem::path dir, const std::vector<std::string>& args) {
  if (dir.empty()) dir = FreshDirectory();
  const std::filesystem::path scratch = FreshDirectory();
  {
    // The temporary stream closes at the end of the statement, so the input is flushed before the
    // child opens it.
    std::ofstream(scratch / "in", std::ios::binary) << input;
  }
  const std::string program = ProgramPath(name).string();
  // The pointers borrow from `program` and `args`, which both outlive the fork; execv wants a null
  // after the last.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int in = open((scratch / "in").c_str(), O_RDONLY);
    const int out = open((scratch / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((scratch / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(program.c_str(), argv.data());
    // _exit skips static destructors: the child has a copy of TestRoot, whose destructor would
    // delete the parent's directories.
    _exit(127);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  ProgramRun run;
  // A program killed by signal 9 gives 137; 127 can also mean that the chdir or execv failed.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  run.out = ReadWholeFile(scratch / "out");
  run.err = ReadWholeFile(scratch / "err");
  run.dir = dir;
  std::filesystem::remove_all(scratch);
  return run;
}

}  // namespace fx::testing
