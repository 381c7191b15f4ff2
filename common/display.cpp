#include "common/display.hpp"

namespace fx {

#ifndef FX_WINDOW
// A headless build: no driver.
std::unique_ptr<Display> OpenWindowDisplay(std::string_view, int, int) { return nullptr; }
#endif

std::unique_ptr<Display> OpenDisplay(std::string_view name, int width, int height) {
  if (std::unique_ptr<Display> window = OpenWindowDisplay(name, width, height)) return window;
  return std::make_unique<NullDisplay>();
}

}  // namespace fx
