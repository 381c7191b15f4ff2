#include "machine/input_stream.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "machine/break_key.hpp"
#include "machine/terminal_state.hpp"
#include "platform/platform_error.hpp"

namespace fx {

InputStream::InputStream(int fd) : fd_(fd), tty_(isatty(fd) != 0) {}

void InputStream::SetIdle(std::function<void()> idle, int slice_ms) {
  idle_ = std::move(idle);
  slice_ms_ = slice_ms;
}

// Waits until fd has input (or its end, or an error) or timeout_ms passes
// (-1: no limit); true when fd is ready. The break key's wake-up descriptor
// is watched too, so a press ends the wait even when it came just before;
// and the flag is looked at again every kBreakSliceMs whatever happens, so
// that no way of missing the wake-up can keep the key waiting longer.
bool InputStream::Wait(int timeout_ms) {
  constexpr int kBreakSliceMs = 100;
  for (int left = timeout_ms;;) {
    CheckBreak();
    const int slice = left < 0 || left > kBreakSliceMs ? kBreakSliceMs : left;
    pollfd p[2] = {{fd_, POLLIN, 0}, {BreakWakeFd(), POLLIN, 0}};  // a -1 is left out
    const int n = poll(p, 2, slice);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return true;  // an error, which the read then meets
    if (n == 0) {
      if (left >= 0 && (left -= slice) <= 0) return false;
      continue;
    }
    if (p[0].revents != 0) return true;
    DrainBreakWake();  // the press it announced is seen at the top
  }
}

void InputStream::AwaitInput(int timeout_ms) { Wait(timeout_ms); }

bool InputStream::Fill(bool wait) {
  if (ended_) return false;
  if (!wait) {
    pollfd p{fd_, POLLIN, 0};
    const int n = poll(&p, 1, 0);
    if (n < 0 && errno == EINTR) CheckBreak();
    if (n <= 0) return true;  // nothing there now
  }
  if (wait) {
    // The read below then finds input, end or an error at once.
    while (!Wait(idle_ ? slice_ms_ : -1)) idle_();
  }
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      if (pos_ == buffer_.size()) {
        buffer_.clear();
        pos_ = 0;
      }
      buffer_.append(chunk, static_cast<size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) {
      CheckBreak();
      continue;
    }
    if (n < 0 && errno == EAGAIN) return true;
    ended_ = true;  // end of input, or a read error: no more keys either way
    return false;
  }
}

std::optional<std::string> InputStream::ReadLine() {
  for (;;) {
    CheckBreak();
    const size_t newline = buffer_.find('\n', pos_);
    if (newline != std::string::npos) {
      std::string line = buffer_.substr(pos_, newline - pos_);
      pos_ = newline + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (!Fill(true)) {
      if (pos_ == buffer_.size()) return std::nullopt;
      std::string line = buffer_.substr(pos_);  // a last line without its end
      pos_ = buffer_.size();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
  }
}

InputStream::Poll InputStream::PollByte(std::string& key) {
  CheckBreak();
  if (pos_ == buffer_.size() && !Fill(false)) return Poll::End;
  if (pos_ == buffer_.size()) return ended_ ? Poll::End : Poll::None;
  key.assign(1, buffer_[pos_++]);
  return Poll::Key;
}

bool InputStream::WaitByte(std::string& key) {
  for (;;) {
    CheckBreak();
    if (pos_ < buffer_.size()) {
      key.assign(1, buffer_[pos_++]);
      return true;
    }
    if (!Fill(true)) return false;
  }
}

KeyMode::KeyMode(int fd) : fd_(fd) {
  termios settings{};
  if (!isatty(fd) || tcgetattr(fd, &settings) != 0) return;
  termios keys = settings;
  keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // ISIG stays: Ctrl-C breaks
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  active_ = ChangeTerminal(fd, keys);
}

KeyMode::~KeyMode() {
  if (active_) RestoreTerminal();
}

}  // namespace fx
