#pragma once
// What the window tests need of an X server: one of their own (Xvfb), a view
// of its windows (found by title, their sizes and titles), the events a
// window manager and a user send them, and a photograph of one (ImageMagick's
// import). Only for a build with the window and X11.
#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace fx::testing {

// Whether a command of that name is on the PATH.
bool OnPath(const std::string& tool);

// An X server of the test's own, on a display number it picks.
class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }
  // Why it could not be started; empty when it runs.
  const std::string& failure() const { return failure_; }

 private:
  pid_t pid_ = -1;
  std::string display_, failure_;
};

// The server as the tests see it: its windows, their titles and sizes, and
// the events a window manager and a user would send them.
class XView {
 public:
  explicit XView(const std::string& display);
  ~XView();
  XView(const XView&) = delete;
  XView& operator=(const XView&) = delete;
  bool open() const { return x_ != nullptr; }

  std::string Title(Window w);
  // A shown top-level window whose title begins with `prefix`.
  std::optional<Window> Find(const std::string& prefix);
  std::optional<Window> Await(const std::string& prefix, std::chrono::milliseconds timeout);
  std::pair<int, int> Size(Window w);
  // What a window manager sends when the user closes the window.
  void Close(Window w);
  // A key typed in the window, with Ctrl (or Shift) held or not.
  void Type(Window w, KeySym key, bool control, bool shift = false);

 private:
  void Key(Window w, KeySym key, unsigned state, int type);

  ::Display* x_;
};

// The window's pixels as import sees them, 8-bit RGB; empty when it failed.
std::string Screenshot(const std::string& display, Window w);

}  // namespace fx::testing
