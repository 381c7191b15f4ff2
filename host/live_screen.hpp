#pragma once
// The graphics screen shown live in a window while the program runs. The
// program's own thread does it all, so the planes are never read while they
// are written: every so many break-key checks it reads the clock and, when a
// refresh is due, shows the screen and handles the window's events; while
// the console waits for the terminal it does so every slice of the wait.
// Closing the window, or Ctrl-C in it, is the break key.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "host/display.hpp"
#include "machine/graphics_screen.hpp"
#include "machine/text_console.hpp"

namespace fx {

class LiveScreen final : public SideKeyboard {
 public:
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
  bool GestureWaiting() const override { return events_.zoom.has_value(); }

  // While on, a zoom gesture in the window ends a wait for a key; one made
  // before it is turned on is forgotten.
  void TakeZoomGestures(bool on);
  // The gesture that ended the wait, once; nothing if none did.
  std::optional<ZoomGesture> TakeZoom();

 private:
  static void OnSteps(void* self);
  void Refresh();
  const std::string& Title();

  std::unique_ptr<Display> display_;
  const GraphicsScreen& screen_;
  TextConsole& console_;
  std::string name_;
  std::string title_;
  DisplayEvents events_;
  std::chrono::steady_clock::time_point next_refresh_;
};

}  // namespace fx
