#pragma once
// The graphics screen shown live in a window while the program runs. The
// program's own thread does it all, so the planes are never read while they
// are written: every so many break-key checks it reads the clock and, when a
// refresh is due, shows the screen and handles the window's events; while
// the console waits for the terminal it does so every slice of the wait.
// Closing the window, or Ctrl-C in it, is the break key.
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "host/display.hpp"
#include "machine/graphics_screen.hpp"
#include "machine/text_console.hpp"

namespace fx {

// What a key typed in the window is for, as whoever reads the window says:
// a key that ends the wait for one (every key, where nobody says), a request
// held for the program, one that also gives up a picture being drawn (it asks
// for another), or the colours' turning started or stopped at once.
enum class KeyUse { kEndsWait, kRequest, kNewPicture, kTurnColours };
using KeyUses = KeyUse (*)(const WindowKey& key);

class LiveScreen final : public SideKeyboard {
 public:
  // Notches of the wheel this close to the one before make one gesture.
  static constexpr std::chrono::milliseconds kWheelTogether{250};
  // The turning colours move on a step this often: the 14 in a second and
  // a half.
  static constexpr std::chrono::milliseconds kTurnStep{110};

  // While the program draws, a refresh is due this long after the last one,
  // or later when refreshes are slow (a busy host, a remote display), so that
  // the program's thread spends about 1/kCostShare of its time on them; but
  // never later than kLongestInterval (the first one also maps the window).
  static constexpr std::chrono::milliseconds kRefreshInterval{30};
  static constexpr std::chrono::milliseconds kLongestInterval{250};
  static constexpr int kCostShare = 50;
  static constexpr int kStepsPerClockRead = 64;

  // Takes over `display` and the console's side keyboard until destroyed.
  LiveScreen(std::unique_ptr<Display> display, const GraphicsScreen& screen, TextConsole& console,
             std::string name);
  ~LiveScreen() override;
  LiveScreen(const LiveScreen&) = delete;
  LiveScreen& operator=(const LiveScreen&) = delete;

  void Idle() override;
  std::string TakeKey() override;
  bool GestureWaiting() const override { return !requests_.empty(); }

  // While on, the mouse's zoom gestures are requests that ask for another
  // picture; those made before it is turned on, and those held when it is
  // turned off, are forgotten.
  void TakeZoomGestures(bool on);
  // What each key is for (nullptr: every key ends the wait).
  void SetKeyUses(KeyUses uses) { key_uses_ = uses; }
  // While on, a request for another picture gives up the one being drawn
  // (machine/break_key.hpp's PressGiveUp).
  void GiveUpForRequests(bool on);
  // The oldest request held, once; nothing if none is. Notches of the wheel
  // in quick succession are one request, not taken until the last of them
  // is kWheelTogether old (WheelSettled).
  std::optional<WindowInput> TakeRequest();
  bool WheelSettled() const;
  // Starts or stops the colours' turning in the window.
  void TurnColours(bool on);
  bool turning() const { return turning_; }

 private:
  static void OnSteps(void* self);
  void Refresh();
  const std::string& Title();

  std::unique_ptr<Display> display_;
  const GraphicsScreen& screen_;
  TextConsole& console_;
  void Take(const WindowInput& input);
  int Turn();

  std::string name_;
  std::string title_;
  DisplayEvents events_;
  std::string keys_;                     // typed in the window, for the console
  std::deque<WindowInput> requests_;     // held for the program, oldest first
  KeyUses key_uses_ = nullptr;
  bool zooming_ = false;
  bool give_up_ = false;
  bool turning_ = false;
  std::chrono::steady_clock::time_point last_notch_;
  std::chrono::steady_clock::time_point turn_start_;
  std::chrono::steady_clock::time_point next_refresh_;
};

}  // namespace fx
