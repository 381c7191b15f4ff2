#pragma once
// Runs a built program at a pseudo-terminal of its own, as a user at a
// terminal runs it: the test types keys (Ctrl-C among them), reads what the
// terminal shows, and looks at the terminal's settings after the run.
// Standard error goes to a file, so that the program's messages can be told
// from its screen.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace fx::testing {

class PtyRun {
 public:
  PtyRun(const std::string& program, const std::filesystem::path& dir);
  ~PtyRun();
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  void Type(const std::string& keys);
  // Until the terminal has shown `text` (after `from` bytes of its transcript).
  bool AwaitOutput(const std::string& text, std::chrono::milliseconds timeout, size_t from = 0);
  // Until the program has the terminal deliver keys one by one (it waits
  // for a key).
  bool AwaitKeyMode(std::chrono::milliseconds timeout);
  // The exit status (128 + signal when killed by one); nullopt when the
  // program did not end in time, and is then killed.
  std::optional<int> Finish(std::chrono::milliseconds timeout);

  const std::string& transcript();
  std::string err() const;
  // The terminal's settings now, and as they were before the program started.
  termios settings() const;
  const termios& initial() const { return initial_; }

 private:
  void Drain(int timeout_ms);
  bool Exited();

  std::filesystem::path err_file_;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  termios initial_{};
  std::string out_;
};

}  // namespace fx::testing
