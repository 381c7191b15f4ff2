// The window driver: SDL2, drawing into the window's own surface (no
// renderer, no scaling filter), so that every screen pixel becomes an exact
// block of scale x scale window pixels in its palette colour; a screen too
// large for the display shows every shrink-th pixel of every shrink-th row.
// Built as a module of its own that a program loads only when it is about to
// open a window (display.cpp), so that a run without one never loads the
// window system's libraries.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/display.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace fx {
namespace {

// While alive, what is allocated on this thread is not counted as leaked:
// the window system's libraries keep (and some unload) memory of their own
// until the process ends, which is none of this program's leaks.
struct ForeignAllocations {
#if defined(__SANITIZE_ADDRESS__)
  ForeignAllocations() { __lsan_disable(); }
  ~ForeignAllocations() { __lsan_enable(); }
#else
  ForeignAllocations() {}
  ~ForeignAllocations() {}
#endif
  ForeignAllocations(const ForeignAllocations&) = delete;
  ForeignAllocations& operator=(const ForeignAllocations&) = delete;
};

constexpr int kDefaultScale = 2;
constexpr int kLargestScale = 8;

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// How a window shows the screen: window pixel (wx, wy) shows screen pixel
// (wx * shrink / scale, wy * shrink / scale); one of the two is 1.
struct WindowScale {
  int scale = 1;
  int shrink = 1;
};

// A screen larger than the display's usable area: shrunk by the least whole
// factor that fits it. Otherwise FX_WINDOW_SCALE when it is a whole number
// 1-8; otherwise the default when it fits, else 1.
WindowScale ChooseScale(int width, int height) {
  SDL_Rect usable{};
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
  if (known && (width > usable.w || height > usable.h)) {
    const int shrink = std::max((width + usable.w - 1) / usable.w, (height + usable.h - 1) / usable.h);
    return {1, shrink};
  }
  if (const char* text = std::getenv("FX_WINDOW_SCALE")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 1 && n <= kLargestScale) return {static_cast<int>(n), 1};
  }
  if (known && usable.w >= width * kDefaultScale && usable.h >= height * kDefaultScale) {
    return {kDefaultScale, 1};
  }
  return {};
}

// The window's side for a screen side.
int WindowSide(int side, WindowScale s) { return (side + s.shrink - 1) / s.shrink * s.scale; }

bool Modifier(SDL_Scancode code) {
  return (code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI) || code == SDL_SCANCODE_CAPSLOCK ||
         code == SDL_SCANCODE_NUMLOCKCLEAR || code == SDL_SCANCODE_SCROLLLOCK;
}

bool Blank(const GraphicsScreen& screen) {
  for (int p = 0; p < kPlaneCount; ++p) {
    const std::span<const uint8_t> bytes = screen.plane(static_cast<Plane>(p));
    if (std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; })) return false;
  }
  return true;
}

class SdlDisplay final : public Display {
 public:
  SdlDisplay(SDL_Window* window, WindowScale scale) : window_(window), scale_(scale.scale), shrink_(scale.shrink) {}
  ~SdlDisplay() override {
    ForeignAllocations foreign;
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  bool shows() const override { return true; }
  void Present(const GraphicsScreen& screen, std::string_view title, int turn) override;
  void Pump(DisplayEvents& events) override;
  void TakeZoomGestures(bool on) override;

 private:
  struct Drag {
    ScreenPixel from, to;
  };

  void DrawRows(SDL_Surface* surface, const GraphicsScreen& screen, int first, int last,
                const std::array<int, 16>& palette);
  void Wheel(const SDL_Event& e, DisplayEvents& events);
  void DrawOutline(SDL_Surface* surface, const Drag& drag) const;
  void Mouse(const SDL_Event& e, DisplayEvents& events);
  ScreenPixel PixelAt(int x, int y) const {
    return PixelUnderPointer(x, y, scale_, shrink_, screen_width_, screen_height_);
  }

  SDL_Window* window_;
  int scale_;
  int shrink_;
  bool visible_ = false;
  bool redraw_all_ = true;
  uint64_t looked_at_ = ~uint64_t{0};  // the screen's changes() when last compared
  std::string title_;
  std::array<std::vector<uint8_t>, kPlaneCount> shown_;  // what the window shows now
  std::array<int, 16> shown_palette_{};
  bool zooming_ = false;       // the mouse gives zoom gestures
  std::optional<Drag> drag_;   // the left button is held
  int screen_width_ = kScreenWidth, screen_height_ = kScreenHeight;  // the screen last shown
};

void SdlDisplay::Present(const GraphicsScreen& screen, std::string_view title, int turn) {
  ForeignAllocations foreign;
  screen_width_ = screen.width(), screen_height_ = screen.height();
  if (!visible_) {
    // The window appears with the first pixel drawn, so that a dialogue held
    // before it keeps the terminal undisturbed.
    if (screen.changes() == looked_at_) return;
    if (Blank(screen)) {
      looked_at_ = screen.changes();
      return;
    }
    SDL_ShowWindow(window_);
    visible_ = true;
    redraw_all_ = true;
  }
  if (title != title_) {
    title_.assign(title);
    SDL_SetWindowTitle(window_, title_.c_str());
  }
  std::array<int, 16> palette{};  // what each colour shows as, turned
  for (int c = 0; c < 16; ++c) {
    palette[c] = screen.PaletteCode(TurnedColour(c, turn));
    if (palette[c] != shown_palette_[c]) redraw_all_ = true;
  }
  // A screen at rest is not compared again: a large one takes a while.
  const uint64_t changes = screen.changes();
  if (!redraw_all_ && changes == looked_at_) return;
  // Only the band of rows that changed since the last refresh is drawn again.
  const int row_bytes = screen.row_bytes();
  for (int p = 0; p < kPlaneCount; ++p) {
    if (shown_[p].size() != screen.plane(static_cast<Plane>(p)).size()) {
      shown_[p].assign(screen.plane(static_cast<Plane>(p)).size(), 0);
      redraw_all_ = true;
    }
  }
  int first = screen.height(), last = -1;
  for (int y = 0; y < screen.height(); ++y) {
    bool changed = redraw_all_;
    for (int p = 0; p < kPlaneCount && !changed; ++p) {
      const size_t at = static_cast<size_t>(y) * row_bytes;
      changed = std::memcmp(screen.plane(static_cast<Plane>(p)).data() + at, shown_[p].data() + at,
                            static_cast<size_t>(row_bytes)) != 0;
    }
    if (changed) {
      first = std::min(first, y);
      last = y;
    }
  }
  if (last < 0) {
    looked_at_ = changes;
    return;
  }
  if (drag_) first = 0, last = screen.height() - 1;  // the outline is drawn over the whole picture anew
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  DrawRows(surface, screen, first, last, palette);
  if (drag_) DrawOutline(surface, *drag_);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  for (int p = 0; p < kPlaneCount; ++p) {
    const std::span<const uint8_t> now = screen.plane(static_cast<Plane>(p));
    const size_t from = static_cast<size_t>(first) * row_bytes;
    const size_t to = static_cast<size_t>(last + 1) * row_bytes;
    std::copy(now.begin() + from, now.begin() + to, shown_[p].begin() + from);
  }
  shown_palette_ = palette;
  redraw_all_ = false;
  looked_at_ = changes;
  // The window rows that show screen rows first...last.
  const int top = (first + shrink_ - 1) / shrink_ * scale_;
  const int bottom = (last / shrink_ + 1) * scale_;
  if (bottom <= top) return;
  const SDL_Rect band{0, top, WindowSide(screen.width(), {scale_, shrink_}), bottom - top};
  SDL_UpdateWindowSurfaceRects(window_, &band, 1);
}

void SdlDisplay::DrawRows(SDL_Surface* surface, const GraphicsScreen& screen, int first, int last,
                          const std::array<int, 16>& palette) {
  std::array<Uint32, 16> colour{};
  for (int c = 0; c < 16; ++c) {
    const Rgb rgb = PaletteCodeToRgb(palette[c]);
    colour[c] = SDL_MapRGB(surface->format, rgb.r, rgb.g, rgb.b);
  }
  const int bpp = surface->format->BytesPerPixel;
  // In shown pixels, each one a block of scale x scale window pixels.
  const int width = std::min(WindowSide(screen.width(), {scale_, shrink_}), surface->w) / scale_;
  const int rows = std::min(WindowSide(screen.height(), {scale_, shrink_}), surface->h) / scale_;
  const uint8_t* planes[kPlaneCount];
  for (int p = 0; p < kPlaneCount; ++p) planes[p] = screen.plane(static_cast<Plane>(p)).data();
  for (int row = (first + shrink_ - 1) / shrink_; row <= last / shrink_ && row < rows; ++row) {
    const size_t y = static_cast<size_t>(row) * shrink_;
    auto* line = static_cast<uint8_t*>(surface->pixels) + row * scale_ * surface->pitch;
    for (int column = 0; column < width; ++column) {
      const int x = column * shrink_;
      const size_t index = y * screen.row_bytes() + x / 8;
      const int bit = 7 - x % 8;
      int c = 0;
      for (int p = 0; p < kPlaneCount; ++p) c |= ((planes[p][index] >> bit) & 1) << p;
      uint8_t* block = line + column * scale_ * bpp;
      for (int k = 0; k < scale_; ++k) std::memcpy(block + k * bpp, &colour[c], bpp);
    }
    for (int k = 1; k < scale_; ++k) {
      std::memcpy(line + k * surface->pitch, line, static_cast<size_t>(width * scale_ * bpp));
    }
  }
}

// The border of the dragged rectangle's pixels, one window pixel wide, in
// the inverse of the colours under it, so that it shows on any picture.
void SdlDisplay::DrawOutline(SDL_Surface* surface, const Drag& drag) const {
  // The first window column (or row) that shows screen column `pixel` or one after it.
  const auto edge = [&](int pixel) { return (pixel * scale_ + shrink_ - 1) / shrink_; };
  if (surface->w <= 0 || surface->h <= 0) return;
  const int left = std::min(edge(std::min(drag.from.x, drag.to.x)), surface->w - 1);
  const int top = std::min(edge(std::min(drag.from.y, drag.to.y)), surface->h - 1);
  const int right = std::max(left, std::min(edge(std::max(drag.from.x, drag.to.x) + 1), surface->w) - 1);
  const int bottom = std::max(top, std::min(edge(std::max(drag.from.y, drag.to.y) + 1), surface->h) - 1);
  const int bpp = surface->format->BytesPerPixel;
  const Uint32 all = surface->format->Rmask | surface->format->Gmask | surface->format->Bmask;
  auto invert = [&](int x, int y) {
    uint8_t* at = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * bpp;
    Uint32 pixel = 0;
    std::memcpy(&pixel, at, static_cast<size_t>(bpp));
    pixel ^= all;
    std::memcpy(at, &pixel, static_cast<size_t>(bpp));
  };
  for (int x = left; x <= right; ++x) {
    invert(x, top);
    if (bottom != top) invert(x, bottom);
  }
  for (int y = top + 1; y < bottom; ++y) {
    invert(left, y);
    if (right != left) invert(right, y);
  }
}

void SdlDisplay::TakeZoomGestures(bool on) {
  zooming_ = on;
  if (!on && drag_) {
    drag_.reset();
    redraw_all_ = true;  // the outline goes
  }
}

// A left-button drag to another row and column is a zoom in; a right click
// a zoom out; a click, or a drag along one row or column, nothing.
void SdlDisplay::Mouse(const SDL_Event& e, DisplayEvents& events) {
  if (!zooming_) return;
  if (e.type == SDL_MOUSEMOTION) {
    if (!drag_) return;
    const ScreenPixel at = PixelAt(e.motion.x, e.motion.y);
    if (at != drag_->to) redraw_all_ = true;
    drag_->to = at;
    return;
  }
  const ScreenPixel at = PixelAt(e.button.x, e.button.y);
  if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
    drag_ = Drag{at, at};
  } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && drag_) {
    if (at.x != drag_->from.x && at.y != drag_->from.y) {
      events.inputs.push_back(ZoomGesture{ZoomGesture::Kind::In, drag_->from, at});
    }
    drag_.reset();
    redraw_all_ = true;
  } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_RIGHT && !drag_) {
    events.inputs.push_back(ZoomGesture{ZoomGesture::Kind::Out, at, at});
  }
}

// A notch of the wheel, about the pixel under the pointer; none while a
// rectangle is dragged.
void SdlDisplay::Wheel(const SDL_Event& e, DisplayEvents& events) {
  if (!zooming_ || drag_) return;
  int notches = e.wheel.y;
  if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  if (notches == 0) return;
#if SDL_VERSION_ATLEAST(2, 26, 0)
  const int x = e.wheel.mouseX, y = e.wheel.mouseY;
#else
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
#endif
  const ScreenPixel at = PixelAt(x, y);
  events.inputs.push_back(ZoomGesture{ZoomGesture::Kind::Wheel, at, at, notches});
}

void SdlDisplay::Pump(DisplayEvents& events) {
  ForeignAllocations foreign;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        events.break_key = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          events.break_key = true;
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   e.window.event == SDL_WINDOWEVENT_RESTORED) {
          redraw_all_ = true;  // the window system kept nothing of it
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION:
        Mouse(e, events);
        break;
      case SDL_MOUSEWHEEL:
        Wheel(e, events);
        break;
      case SDL_KEYDOWN: {
        const SDL_Keysym key = e.key.keysym;
        if (key.sym == SDLK_c && (key.mod & KMOD_CTRL)) {
          events.break_key = true;
        } else if (Modifier(key.scancode)) {
          // no key by itself
        } else {
          const bool shift = (key.mod & KMOD_SHIFT) != 0;
          char c = '\x1b';  // a key without a character, as a terminal starts it
          if (key.sym == SDLK_KP_PLUS) {
            c = '+';
          } else if (key.sym == SDLK_KP_MINUS) {
            c = '-';
          } else if (key.sym > 0 && key.sym < 128) {
            c = static_cast<char>(key.sym);
          }
          events.inputs.push_back(WindowKey{c, shift});
        }
        break;
      }
      default:
        break;
    }
  }
}

std::unique_ptr<Display> OpenSdlDisplay(std::string_view name, int width, int height) {
  // Only a real window system: never a console or off-screen driver.
  const char* driver = Named("DISPLAY") ? "x11" : Named("WAYLAND_DISPLAY") ? "wayland" : nullptr;
  if (driver == nullptr) return nullptr;
  ForeignAllocations foreign;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C stays the break key
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");  // the terminal keeps the keyboard
  // The press that gives the window the focus also starts a drag: otherwise
  // the first drag after coming from the terminal would be lost.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The window system's own framebuffer: no probe for a 3-D driver, which
  // costs time and may replace the window by another once it is shown.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    SDL_Quit();
    return nullptr;
  }
  SDL_StopTextInput();  // keys only, no input method
  const WindowScale scale = ChooseScale(width, height);
  const std::string title(name);
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        WindowSide(width, scale), WindowSide(height, scale),
                                        SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    SDL_Quit();
    return nullptr;
  }
  SDL_GetWindowSurface(window);  // whatever it takes, done while the window is hidden
  return std::make_unique<SdlDisplay>(window, scale);
}

}  // namespace
}  // namespace fx

// The module's one entry: a window for the program `name`, or nullptr. The
// program owns the display it returns; the module stays loaded.
extern "C" __attribute__((visibility("default"))) fx::Display* fx_open_window_display(const char* name,
                                                                                     size_t length, int width,
                                                                                     int height) {
  return fx::OpenSdlDisplay(std::string_view(name, length), width, height).release();
}
