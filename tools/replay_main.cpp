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
#include <string>
#include <vector>

#include "platform/command_line.hpp"
#include "platform/end_signals.hpp"
#include "platform/regular_file.hpp"
#include "host/picture_text.hpp"
#include "tools/picture_record.hpp"
#include "tools/suite_programs.hpp"

namespace {

constexpr const char* kName = "replay";
constexpr const char* kUsage = "Usage: replay PICTURE.png";

constexpr const char* kHelp =
    "Draws a picture of the suite again from the run its PNG records.\n"
    "Every PNG the programs write records the program's name, its --screen size\n"
    "if one was given, its --precision if other than single, its --bands if other\n"
    "than 1, and the answers exactly as they were read; replay runs that program\n"
    "in the current directory with those options and those answers on its\n"
    "standard input, so the new NAME.png is the picture again, byte for byte.\n"
    "relief reads the map file its answers name from the current directory, as\n"
    "it always does.\n"
    "The suite as a whole: man 7 fractal-suite.\n"
    "\n"
    "Exit status:\n"
    "  0      the picture is drawn again\n"
    "  1      a file that is not a PNG, a PNG without a sound record, damaged or\n"
    "         oversized text chunks, answers holding a control character, or a\n"
    "         program that is not one of the suite's: the message names the\n"
    "         file and what is wrong, and nothing is run\n"
    "  2      an argument it does not take: no file is touched\n"
    "  other  the status of the program replayed, when it stops (for example on\n"
    "         an answer it rejects), or 128 + N when signal N ended it (replay\n"
    "         passes SIGTERM, SIGHUP and SIGQUIT on to it); a line names the\n"
    "         picture and says which\n"
    "\n"
    "Files:\n"
    "  reads   PICTURE.png\n"
    "  leaves  what the program replayed leaves\n";

constexpr const char* kOwnOptions = "  --         ends the options: the picture may be named -x.png\n";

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

// How a program replayed ended.
struct Ended {
  int status = -1;  // its exit status; -1 when it could not be started
  int signal = 0;   // or the signal that ended it
};

// Runs `path` with `args`, the answers on its standard input, passing on
// the signals that would end replay alone.
Ended RunWithAnswers(const std::string& path, const std::vector<std::string>& args,
                     const std::string& answers) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fx::ForkPassingEndSignals();
  if (child < 0) return {};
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
    if (errno != EINTR) return {};
  }
  if (WIFEXITED(status)) return {WEXITSTATUS(status), 0};
  if (WIFSIGNALED(status)) return {128 + WTERMSIG(status), WTERMSIG(status)};
  return {};
}

int Replay(const std::string& picture) {
  fx::RegularFileStream file(picture);
  if (!file.opened().ok()) return Fail(picture + ": cannot be read (" + file.opened().reason() + ")");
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
  if (record.precision && !program->takes_precision) {
    return Fail(picture + ": gives a precision, which " + name + " does not take");
  }
  if (record.bands && !program->takes_precision) {
    return Fail(picture + ": gives colour bands, which " + name + " does not take");
  }
  std::vector<std::string> args;
  if (record.screen) args = {"--screen", fx::ScreenSizeText(*record.screen)};
  if (record.precision) {
    args.push_back("--precision");
    args.push_back(fx::PrecisionText(*record.precision));
  }
  if (record.bands) {
    args.push_back("--bands");
    args.push_back(std::to_string(*record.bands));
  }
  const Ended ended = RunWithAnswers(path, args, record.answers);
  if (ended.status < 0) return Fail("cannot start " + path + " (" + std::strerror(errno) + ")");
  if (ended.signal != 0) {
    return Fail(picture + ": " + name + " was ended by signal " + std::to_string(ended.signal) + " (" +
                    strsignal(ended.signal) + "); the picture was not drawn again",
                ended.status);
  }
  if (ended.status != 0) {
    return Fail(picture + ": " + name + " stopped with exit status " + std::to_string(ended.status) +
                    "; the picture was not drawn again",
                ended.status);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // As every program of the suite: --help or --version ends the run where it
  // comes; "--" ends the options, so that a picture may be named "-x.png".
  std::vector<std::string> pictures;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--help") {
      std::printf("%s\n%s%s", kUsage, kHelp, fx::OptionsHelp(false, kOwnOptions).c_str());
      return 0;
    } else if (options && arg == "--version") {
      fx::PrintVersion(kName);
      return 0;
    } else if (options && arg.starts_with("-")) {
      return fx::UsageError(kName, kUsage, "unknown argument '" + arg + "'");
    } else if (arg.empty()) {
      return fx::UsageError(kName, kUsage, "the picture's name is empty");
    } else {
      pictures.push_back(arg);
    }
  }
  if (pictures.size() != 1) return fx::UsageError(kName, kUsage, "give one picture");
  return Replay(pictures.front());
}
