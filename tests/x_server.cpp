#include "tests/x_server.hpp"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#include "platform/whole_file.hpp"
#include "tests/program_run.hpp"

namespace fx::testing {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

XServer::XServer() {
  if (!OnPath("Xvfb")) {
    failure_ = "Xvfb is not installed (Debian: xvfb)";
    return;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    failure_ = "no pipe";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 15000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty()) {
    failure_ = "Xvfb did not start";
    return;
  }
  display_ = ":" + number;
}

XServer::~XServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

namespace {

int IgnoreError(::Display*, XErrorEvent*) { return 0; }

}  // namespace

XView::XView(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
  XSetErrorHandler(IgnoreError);  // a window may go between listing and asking
}

XView::~XView() {
  if (x_ != nullptr) XCloseDisplay(x_);
}

std::string XView::Title(Window w) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(x_, w, &name) && name != nullptr) title = name;
  if (name != nullptr) XFree(name);
  return title;
}

std::optional<Window> XView::Find(const std::string& prefix) {
  Window root = DefaultRootWindow(x_), parent, *children = nullptr;
  unsigned count = 0;
  std::optional<Window> found;
  if (XQueryTree(x_, root, &root, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable &&
          Title(children[i]).rfind(prefix, 0) == 0) {
        found = children[i];
      }
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

std::optional<Window> XView::Await(const std::string& prefix, milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    if (auto w = Find(prefix)) return w;
    if (Clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

std::pair<int, int> XView::Size(Window w) {
  XWindowAttributes a;
  XGetWindowAttributes(x_, w, &a);
  return {a.width, a.height};
}

void XView::Close(Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(x_, w, False, NoEventMask, &e);
  XFlush(x_);
}

void XView::Type(Window w, KeySym key, bool control, bool shift) {
  XSetInputFocus(x_, w, RevertToParent, CurrentTime);
  const unsigned held = (control ? ControlMask : 0) | (shift ? ShiftMask : 0);
  if (control) Key(w, XK_Control_L, 0, KeyPress);
  if (shift) Key(w, XK_Shift_L, held & ControlMask, KeyPress);
  Key(w, key, held, KeyPress);
  Key(w, key, held, KeyRelease);
  if (shift) Key(w, XK_Shift_L, held, KeyRelease);
  if (control) Key(w, XK_Control_L, held & ControlMask, KeyRelease);
  XFlush(x_);
}

void XView::Key(Window w, KeySym key, unsigned state, int type) {
  XEvent e{};
  e.xkey.type = type;
  e.xkey.display = x_;
  e.xkey.window = w;
  e.xkey.root = DefaultRootWindow(x_);
  e.xkey.time = CurrentTime;
  e.xkey.same_screen = True;
  e.xkey.state = state;
  e.xkey.keycode = XKeysymToKeycode(x_, key);
  XSendEvent(x_, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
}

std::string Screenshot(const std::string& display, Window w) {
  const std::filesystem::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  const std::filesystem::path file = dir / "shot.rgb";
  std::ostringstream command;
  command << "timeout 20 import -display " << display << " -window 0x" << std::hex << w
          << " -depth 8 rgb:" << file.string() << " 2>/dev/null";
  if (std::system(command.str().c_str()) != 0) return "";
  return ReadWholeFile(file);
}

}  // namespace fx::testing
