#include "host/display.hpp"

#ifdef FX_WINDOW
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#endif

namespace fx {

#ifndef FX_WINDOW
// A headless build: no driver.
std::unique_ptr<Display> OpenWindowDisplay(std::string_view, int, int) { return nullptr; }
#else
namespace {

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The window module, where it is installed beside the programs: the
// programs' directory, then FX_WINDOW_MODULE (a path relative to it).
std::string WindowModulePath() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  std::string dir(exe, static_cast<size_t>(n));
  dir.erase(dir.rfind('/') + 1);
  return dir + FX_WINDOW_MODULE;
}

}  // namespace

std::unique_ptr<Display> OpenWindowDisplay(std::string_view name, int width, int height) {
  // Without a window system named there is nothing to load.
  if (!Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) return nullptr;
  const std::string path = WindowModulePath();
  if (path.empty()) return nullptr;
  // Never unloaded: the display it makes lives until the program ends.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return nullptr;  // installed without it: headless
  using Open = Display* (*)(const char*, size_t, int, int);
  const auto open = reinterpret_cast<Open>(dlsym(module, "fx_open_window_display"));
  if (open == nullptr) return nullptr;
  return std::unique_ptr<Display>(open(name.data(), name.size(), width, height));
}
#endif

std::unique_ptr<Display> OpenDisplay(std::string_view name, int width, int height) {
  if (std::unique_ptr<Display> window = OpenWindowDisplay(name, width, height)) return window;
  return std::make_unique<NullDisplay>();
}

}  // namespace fx
