#include "host/live_screen.hpp"

#include <algorithm>

#include "machine/break_key.hpp"

namespace fx {
namespace {
constexpr size_t kKeysKept = 64;  // typed-ahead window keys; older ones are dropped
}  // namespace

LiveScreen::LiveScreen(std::unique_ptr<Display> display, const GraphicsScreen& screen,
                       TextConsole& console, std::string name)
    : display_(std::move(display)),
      screen_(screen),
      console_(console),
      name_(std::move(name)),
      next_refresh_(std::chrono::steady_clock::now() + kRefreshInterval) {
  console_.SetSideKeyboard(this);
  SetStepHook(&LiveScreen::OnSteps, this, kStepsPerClockRead);
}

LiveScreen::~LiveScreen() {
  SetStepHook(nullptr, nullptr, 1);
  console_.SetSideKeyboard(nullptr);
}

void LiveScreen::OnSteps(void* self) {
  auto* live = static_cast<LiveScreen*>(self);
  if (std::chrono::steady_clock::now() >= live->next_refresh_) live->Refresh();
}

void LiveScreen::Idle() { Refresh(); }

std::string LiveScreen::TakeKey() {
  if (events_.keys.empty()) return "";
  std::string key(1, events_.keys.front());
  events_.keys.erase(0, 1);
  return key;
}

void LiveScreen::TakeZoomGestures(bool on) {
  display_->TakeZoomGestures(on);
  events_.zoom.reset();
}

std::optional<ZoomGesture> LiveScreen::TakeZoom() {
  std::optional<ZoomGesture> zoom = events_.zoom;
  events_.zoom.reset();
  return zoom;
}

// "name - 101/400": the program and the progress its counter shows, in
// ASCII, which every window system shows whatever the locale.
const std::string& LiveScreen::Title() {
  const std::string& progress = console_.last_using();
  const size_t first = progress.find_first_not_of(' ');
  title_ = name_;
  if (first != std::string::npos) {
    const size_t last = progress.find_last_not_of(' ');
    title_ += " - ";
    title_.append(progress, first, last - first + 1);
  }
  return title_;
}

void LiveScreen::Refresh() {
  const auto start = std::chrono::steady_clock::now();
  display_->Pump(events_);
  if (events_.keys.size() > kKeysKept) events_.keys.erase(0, events_.keys.size() - kKeysKept);
  if (events_.break_key) {
    events_.break_key = false;
    PressBreak();
  }
  display_->Present(screen_, Title());
  const auto end = std::chrono::steady_clock::now();
  next_refresh_ = end + std::clamp<std::chrono::steady_clock::duration>(
                            (end - start) * kCostShare, kRefreshInterval, kLongestInterval);
}

}  // namespace fx
