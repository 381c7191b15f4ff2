// replay: draws a picture again from what its PNG says about the run that
// drew it, by running that program here with those answers on its standard
// input (and its screen size, if it had one).
//
//   replay PICTURE.png
//
// Nothing is started, and no file touched, unless the picture names one of
// the suite's programs and every part of its record is sound.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/command_line.hpp"
#include "common/picture_text.hpp"
#include "tools/picture_record.hpp"
#include "tools/suite_programs.hpp"

namespace {

constexpr const char* kUsage = "usage: replay PICTURE.png";

int Fail(const std::string& message, int status = 1) {
  std::fprintf(stderr, "replay: %s\n", message.c_str());
  return status;
}

// The directory this program was started from, where the suite's programs lie.
std::string OwnDirectory() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return "";
  std::string self(path.data(), static_cast<size_t>(n));
  return self.substr(0, self.rfind('/') + 1);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Runs `path` with `args`, the answers on its standard input; its exit
// status, 128 + the signal that ended it, or -1 if it could not be started.
int RunWithAnswers(const std::string& path, const std::vector<std::string>& args,
                   const std::string& answers) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    dup2(pipe_fds[0], 0);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(pipe_fds[0]);
  // Ctrl-C is the program's break key; replay waits to report how it ended.
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);  // a program that stops reading early is not a fault here
  WriteAll(pipe_fds[1], answers);
  close(pipe_fds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

int Replay(const std::string& picture) {
  std::ifstream file(picture, std::ios::binary);
  if (!file) return Fail(picture + ": cannot be read (" + std::strerror(errno) + ")");
  if (std::filesystem::is_directory(picture)) {
    return Fail(picture + ": cannot be read (" + std::strerror(EISDIR) + ")");
  }
  const fx::PictureRecord record = fx::ReadPictureRecord(file);
  if (!record.ok) return Fail(picture + ": " + record.error);
  const fx::SuiteProgram* program = fx::FindSuiteProgram(record.program);
  if (program == nullptr) {
    return Fail(picture + ": names the program \"" + fx::Printable(record.program) +
                "\", which is not one of the suite's");
  }
  const std::string name(program->name);
  if (record.screen && !program->takes_screen) {
    return Fail(picture + ": gives a screen size, which " + name + " does not take");
  }
  const std::string path = OwnDirectory() + name;
  if (access(path.c_str(), X_OK) != 0) {
    return Fail("cannot find " + name + " beside replay (" + path + ")");
  }
  std::vector<std::string> args;
  if (record.screen) args = {"--screen", fx::ScreenSizeText(*record.screen)};
  const int status = RunWithAnswers(path, args, record.answers);
  if (status < 0) return Fail("cannot start " + path + " (" + std::strerror(errno) + ")");
  if (status != 0) {
    return Fail(picture + ": " + name + " stopped with exit status " + std::to_string(status) +
                    "; the picture was not drawn again",
                status);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf(
        "%s\nRuns the program that drew PICTURE.png, in the current directory, with the\n"
        "answers and screen size the picture records, and so draws it again.\n",
        kUsage);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("replay %s\n", fx::SuiteVersion());
    return 0;
  }
  if (argc != 2 || argv[1][0] == '\0' || (argv[1][0] == '-' && argv[1][1] == '-')) {
    return Fail(
        std::string("give one picture\n") + kUsage + "\nTry 'replay --help' for more information.",
        fx::kExitUsage);
  }
  return Replay(argv[1]);
}
