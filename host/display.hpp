#pragma once
// Host drivers that show the graphics screen. The machine keeps its screen in
// memory and runs the same with or without one; a Display is only a window
// onto that memory, refreshed from the program's own thread when asked, with
// a keyboard of its own.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "machine/graphics_screen.hpp"

namespace fx {

// A screen pixel: column x, row y.
struct ScreenPixel {
  int x, y;
  friend bool operator==(const ScreenPixel&, const ScreenPixel&) = default;
};

// What the mouse asked of the picture: a rectangle dragged with the left
// button, from its first corner to the opposite one (In), a right click
// (Out, at `from`), or notches of the wheel with the pointer at `from`
// (Wheel: `notches` away from the user, less those towards).
struct ZoomGesture {
  enum class Kind { In, Out, Wheel };
  Kind kind;
  ScreenPixel from, to;
  int notches = 0;
};

// A key typed in the window: the character of the key itself, unshifted
// ('=' for the key whose shifted character is '+' on the common layouts;
// '\b' Backspace; '\x1b' a key without a character; the keypad's + and -
// as '+' and '-'), and whether Shift was held.
struct WindowKey {
  char key;
  bool shift = false;
  friend bool operator==(const WindowKey&, const WindowKey&) = default;
};

// One thing done in the window.
using WindowInput = std::variant<WindowKey, ZoomGesture>;

// What a window's events meant since it was last asked.
struct DisplayEvents {
  std::vector<WindowInput> inputs;  // keys, and gestures while they are taken, in order
  bool break_key = false;           // the window was closed, or Ctrl-C typed in it
};

// The window's colours 1 to 14 turned `turn` steps through the palette:
// colour c shows as colour (c − 1 + turn) mod 14 + 1 would; 0 and 15 stay.
// The screen itself, and so its files, is untouched.
inline int TurnedColour(int colour, int turn) {
  if (colour < 1 || colour > 14) return colour;
  return (colour - 1 + turn % 14 + 14) % 14 + 1;
}

// The screen pixel under the window position (x, y) of a window that shows
// a screen of width x height pixels each `scale` times larger, or every
// `shrink`-th pixel of every `shrink`-th row (one of the two is 1): window
// pixel (x, y) shows (x * shrink / scale, y * shrink / scale). A position
// beyond the picture gives the nearest edge pixel. Inline: the window
// module, which uses it, links nothing of the programs' own.
inline ScreenPixel PixelUnderPointer(int x, int y, int scale, int shrink, int width, int height) {
  const auto under = [&](int at, int side) {
    const long long pixel = static_cast<long long>(std::max(at, 0)) * shrink / scale;
    return static_cast<int>(std::min<long long>(pixel, side - 1));
  };
  return {under(x, width), under(y, height)};
}

class Display {
 public:
  virtual ~Display() = default;
  // False for the headless display, which shows nothing.
  virtual bool shows() const = 0;
  // Shows the screen's pixels through its palette as they are now, its
  // colours turned (TurnedColour), and the title.
  virtual void Present(const GraphicsScreen& screen, std::string_view title, int turn = 0) = 0;
  // Handles the window's pending events and adds what they meant to `events`.
  virtual void Pump(DisplayEvents& events) = 0;
  // While on, the mouse gives zoom gestures, and a rectangle being dragged
  // is outlined over the picture (never in the screen itself).
  virtual void TakeZoomGestures(bool on) = 0;
};

// The headless machine: shows nothing, has no events.
class NullDisplay final : public Display {
 public:
  bool shows() const override { return false; }
  void Present(const GraphicsScreen&, std::string_view, int) override {}
  void Pump(DisplayEvents&) override {}
  void TakeZoomGestures(bool) override {}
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
