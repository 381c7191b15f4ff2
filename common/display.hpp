#pragma once
// Host drivers that show the graphics screen. The machine keeps its screen in
// memory and runs the same with or without one; a Display is only a window
// onto that memory, refreshed from the program's own thread when asked, with
// a keyboard of its own.
#include <memory>
#include <string>
#include <string_view>

#include "common/graphics_screen.hpp"

namespace fx {

// What a window's events meant since it was last asked.
struct DisplayEvents {
  std::string keys;        // one byte for each key typed in the window
  bool break_key = false;  // the window was closed, or Ctrl-C typed in it
};

class Display {
 public:
  virtual ~Display() = default;
  // False for the headless display, which shows nothing.
  virtual bool shows() const = 0;
  // Shows the screen's pixels through its palette as they are now, and the title.
  virtual void Present(const GraphicsScreen& screen, std::string_view title) = 0;
  // Handles the window's pending events and adds what they meant to `events`.
  virtual void Pump(DisplayEvents& events) = 0;
};

// The headless machine: shows nothing, has no events.
class NullDisplay final : public Display {
 public:
  bool shows() const override { return false; }
  void Present(const GraphicsScreen&, std::string_view) override {}
  void Pump(DisplayEvents&) override {}
};

// A window for the program `name` onto a screen of width x height pixels,
// when this build has a window driver and the host can open a window (a
// display is named in DISPLAY or WAYLAND_DISPLAY and the window system
// starts); the null display otherwise. FX_WINDOW_SCALE=n shows each pixel as
// n x n; by default 2 x 2 when that fits the display. A screen larger than
// the display is shown scaled down to fit, every k-th pixel of every k-th row.
std::unique_ptr<Display> OpenDisplay(std::string_view name, int width = kScreenWidth,
                                     int height = kScreenHeight);

// The window driver of this build, loaded from its module only once a
// display is named; nullptr when it cannot open a window.
std::unique_ptr<Display> OpenWindowDisplay(std::string_view name, int width, int height);

}  // namespace fx
