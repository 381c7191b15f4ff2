#include "common/display.hpp"

namespace fx {

#ifndef FX_WINDOW
// A headless build: no driver.
std::unique_ptr<Display> OpenWindowDisplay(std::string_view) { return nullptr; }
#endif

std::unique_ptr<Display> OpenDisplay(std::string_view name) {
  if (std::unique_ptr<Display> window = OpenWindowDisplay(name)) return window;
  return std::make_unique<NullDisplay>();
}

}  // namespace fx
