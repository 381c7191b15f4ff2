#include "machine/terminal_state.hpp"

#include <cstdlib>
#include <mutex>

#include "platform/end_signals.hpp"

namespace fx {
namespace {

// Never destroyed: an end signal that comes while the program exits still
// finds it.
struct SavedTerminal {
  std::mutex lock;
  bool saved = false;
  int fd = -1;
  termios settings{};

  void PutBack() const {
    if (saved) tcsetattr(fd, TCSANOW, &settings);
  }
};
SavedTerminal& TheSaved() {
  static SavedTerminal* const saved = new SavedTerminal;
  return *saved;
}

void RestoreAtEndSignal() {
  SavedTerminal& s = TheSaved();
  s.lock.lock();  // kept: the program ends, and no change may follow
  s.PutBack();
}

}  // namespace

bool ChangeTerminal(int fd, const termios& settings) {
  SavedTerminal& s = TheSaved();
  std::lock_guard hold(s.lock);
  if (!s.saved) {
    termios before{};
    if (tcgetattr(fd, &before) != 0) return false;
    s.saved = true;
    s.fd = fd;
    s.settings = before;
    std::atexit(RestoreTerminal);
    AtEndSignal(RestoreAtEndSignal);
  }
  return tcsetattr(fd, TCSANOW, &settings) == 0;
}

void RestoreTerminal() {
  SavedTerminal& s = TheSaved();
  std::lock_guard hold(s.lock);
  s.PutBack();
}

}  // namespace fx
