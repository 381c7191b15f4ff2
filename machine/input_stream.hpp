#pragma once
// The keyboard as a stream of bytes on a file descriptor: whole lines for the
// prompts, single keys for polling. A terminal is put into non-canonical mode
// only while keys are polled, and always restored.
#include <functional>
#include <optional>
#include <string>

namespace fx {

class InputStream {
 public:
  explicit InputStream(int fd);

  // One line without its line end (CR LF or LF); nothing at end of input.
  std::optional<std::string> ReadLine();

  enum class Poll { Key, None, End };
  // A key that is already there, or none, or end of input; never waits.
  Poll PollByte(std::string& key);
  // Waits for one key; false at end of input.
  bool WaitByte(std::string& key);
  // Waits at most timeout_ms for input to arrive (or end).
  void AwaitInput(int timeout_ms);

  // While a wait for input blocks, `idle` runs every slice_ms (the live
  // window's refresh); without it a wait simply blocks.
  void SetIdle(std::function<void()> idle, int slice_ms);

 private:
  // Reads more bytes into the buffer; false at end of input. Waits unless
  // `wait` is false, in which case it may read nothing.
  bool Fill(bool wait);
  bool Wait(int timeout_ms);

  int fd_;
  bool tty_;
  bool ended_ = false;
  std::string buffer_;
  size_t pos_ = 0;
  std::function<void()> idle_;
  int slice_ms_ = 0;
};

// While alive, the terminal on fd delivers keys one at a time, unechoed.
class KeyMode {
 public:
  explicit KeyMode(int fd);
  ~KeyMode();
  KeyMode(const KeyMode&) = delete;
  KeyMode& operator=(const KeyMode&) = delete;

 private:
  int fd_;
  bool active_ = false;
};

}  // namespace fx
