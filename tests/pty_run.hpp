#pragma once
// Runs a built program at a pseudo-terminal of its own, as a user at a
// terminal runs it: the test types keys (Ctrl-C among them), reads what the
// terminal shows, and looks at the terminal's settings after the run.
// Standard error goes to a file, so that the program's messages can be told
// from its screen, unless the options keep it on the terminal.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fx::testing {

struct PtyOptions {
  bool echo = true;                    // the terminal echoes typed keys
  bool err_on_terminal = false;        // standard error to the terminal, not a file
  bool out_to_file = false;            // standard output to a file, not the terminal
  std::optional<std::string> display;  // DISPLAY; unset when none (no window)
  std::string window_scale;            // FX_WINDOW_SCALE; unset when empty
  std::vector<std::string> args;       // the program's arguments
};

class PtyRun {
 public:
  PtyRun(const std::string& program, const std::filesystem::path& dir, const PtyOptions& options = {});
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
  // press() again and again until the program ends: a program that waits
  // for its last key first throws away the keys typed ahead, so one press
  // made just as the wait begins may be lost. Then as Finish.
  template <class Press>
  std::optional<int> PressUntilEnd(Press press, std::chrono::milliseconds timeout);
  std::optional<int> TypeUntilEnd(const std::string& key, std::chrono::milliseconds timeout) {
    return PressUntilEnd([&] { Type(key); }, timeout);
  }

  // The program ended by a signal and left a core dump.
  bool core_dumped() const { return core_dumped_; }

  const std::string& transcript();
  std::string err() const;
  std::string out_file() const;  // standard output, with out_to_file
  // The terminal's settings now, and as they were before the program started.
  termios settings() const;
  const termios& initial() const { return initial_; }
  pid_t pid() const { return pid_; }

 private:
  void Drain(int timeout_ms);
  bool Exited();
  bool AwaitExit(std::chrono::milliseconds timeout);

  std::filesystem::path files_;  // the run's own: its standard error, its output
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  bool core_dumped_ = false;
  termios initial_{};
  std::string out_;
};

template <class Press>
std::optional<int> PtyRun::PressUntilEnd(Press press, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    press();
  } while (!AwaitExit(std::chrono::milliseconds(200)) && std::chrono::steady_clock::now() < end);
  return Finish(std::chrono::milliseconds(0));
}

}  // namespace fx::testing
