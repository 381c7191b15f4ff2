/*
 * Runs a program on a pseudo-terminal, so that a test can type at it and watch what it shows. The
 * constructor forks the child onto the slave side; Type writes to the master side and Drain
 * gathers what arrives there into out_. The Await methods alternate between testing their
 * condition and draining, which also keeps the child from blocking on a full terminal buffer.
 * Exited reaps the child once and keeps the result in status_, which the other methods and the
 * destructor rely on.
 */
#include "tests/pty_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/whole_file.hpp"
#include "tests/program_run.hpp"

namespace fx::testing {

using Clock = std::chrono::steady_clock;

PtyRun::PtyRun(const std::string& program, const std::filesystem::path& dir, const PtyOptions& options)
    : files_(FreshDirectory()) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  if (!options.echo) {
    termios quiet{};
    tcgetattr(slave_, &quiet);
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    tcsetattr(slave_, TCSANOW, &quiet);
  }
  // Taken after the echo change and before the fork, so it holds the settings the program finds,
  // not any it makes.
  tcgetattr(slave_, &initial_);
  const std::string path = ProgramPath(program).string();
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string err = (files_ / "err").string(), out = (files_ / "out").string();
  pid_ = fork();
  if (pid_ == 0) {
    close(master_);
    // login_tty puts the slave on descriptors 0, 1 and 2, so the redirections to files must follow
    // it. Status 126 marks a failed setup, 127 a failed execv.
    if (login_tty(slave_) != 0) _exit(126);
    if (!options.err_on_terminal) {
      const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
    }
    if (options.out_to_file) {
      const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
    }
    if (chdir(dir.c_str()) != 0) _exit(126);
    unsetenv("WAYLAND_DISPLAY");
    if (options.display) {
      setenv("DISPLAY", options.display->c_str(), 1);
    } else {
      unsetenv("DISPLAY");  // no window: the terminal alone
    }
    if (!options.window_scale.empty()) {
      setenv("FX_WINDOW_SCALE", options.window_scale.c_str(), 1);
    } else {
      unsetenv("FX_WINDOW_SCALE");
    }
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  // Without O_NONBLOCK the read loop in Drain would block once the terminal had nothing more to
  // give.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyRun::~PtyRun() {
  // A set status_ means the child is already reaped, and its pid may by then belong to another
  // process.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
  close(slave_);
  std::error_code ignored;
  std::filesystem::remove_all(files_, ignored);
}

void PtyRun::Type(const std::string& keys) {
  if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("typing at the terminal failed");
  }
}

// Waits up to timeout_ms for the first bytes only, then takes whatever is there without waiting; 0
// just polls.
void PtyRun::Drain(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return;
  char chunk[4096];
  for (ssize_t n; (n = read(master_, chunk, sizeof chunk)) > 0;) out_.append(chunk, static_cast<size_t>(n));
}

bool PtyRun::Exited() {
  if (status_) return true;
  int raw = 0;
  if (waitpid(pid_, &raw, WNOHANG) != pid_) return false;
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  core_dumped_ = WIFSIGNALED(raw) && WCOREDUMP(raw);
  return true;
}

bool PtyRun::AwaitOutput(const std::string& text, std::chrono::milliseconds timeout, size_t from) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    if (out_.find(text, from) != std::string::npos) return true;
    if (Clock::now() >= end || Exited()) break;
    Drain(20);
  }
  // Output may have come between the last Drain and the exit or deadline, so one more look
  // decides.
  Drain(0);
  return out_.find(text, from) != std::string::npos;
}

bool PtyRun::AwaitKeyMode(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  // Canonical mode hands input over by lines; the program has switched to reading single keys once
  // ICANON is clear.
  while (settings().c_lflag & ICANON) {
    if (Clock::now() >= end || Exited()) return false;
    Drain(10);
  }
  return true;
}

bool PtyRun::AwaitExit(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (!Exited()) {
    if (Clock::now() >= end) return false;
    Drain(20);
  }
  return true;
}

std::optional<int> PtyRun::Finish(std::chrono::milliseconds timeout) {
  if (!AwaitExit(timeout)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // Recording 137 here keeps the destructor from killing and waiting for the reaped pid again,
    // though the caller gets nullopt.
    status_ = 128 + SIGKILL;
    return std::nullopt;
  }
  Drain(50);
  return status_;
}

const std::string& PtyRun::transcript() {
  Drain(0);
  return out_;
}

std::string PtyRun::err() const { return ReadWholeFile(files_ / "err"); }

std::string PtyRun::out_file() const { return ReadWholeFile(files_ / "out"); }

// Asks through the parent's own slave descriptor, which stays open until the destructor, so the
// settings can still be read after the program has exited.
termios PtyRun::settings() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

}  // namespace fx::testing
