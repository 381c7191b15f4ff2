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
  if (keys_.empty()) return "";
  std::string key(1, keys_.front());
  keys_.erase(0, 1);
  return key;
}

void LiveScreen::TakeZoomGestures(bool on) {
  display_->TakeZoomGestures(on);
  zooming_ = on;
  requests_.clear();
}

void LiveScreen::GiveUpForRequests(bool on) { give_up_ = on; }

bool LiveScreen::WheelSettled() const {
  if (requests_.empty()) return true;
  const auto* gesture = std::get_if<ZoomGesture>(&requests_.front());
  if (gesture == nullptr || gesture->kind != ZoomGesture::Kind::Wheel || requests_.size() > 1) return true;
  return std::chrono::steady_clock::now() - last_notch_ >= kWheelTogether;
}

std::optional<WindowInput> LiveScreen::TakeRequest() {
  if (requests_.empty()) return std::nullopt;
  WindowInput request = requests_.front();
  requests_.pop_front();
  return request;
}

void LiveScreen::TurnColours(bool on) {
  if (on && !turning_) turn_start_ = std::chrono::steady_clock::now();
  turning_ = on;
}

// How far the colours have turned: a step every kTurnStep since turning began.
int LiveScreen::Turn() {
  if (!turning_) return 0;
  return static_cast<int>(((std::chrono::steady_clock::now() - turn_start_) / kTurnStep) % 14);
}

// A key for the console, a request held (a wheel notch close to one held
// before it joins it), or the colours' turning, as the key's use says.
void LiveScreen::Take(const WindowInput& input) {
  const auto now = std::chrono::steady_clock::now();
  bool new_picture = false;
  if (const auto* key = std::get_if<WindowKey>(&input)) {
    switch (key_uses_ != nullptr ? key_uses_(*key) : KeyUse::kEndsWait) {
      case KeyUse::kEndsWait:
        keys_.push_back(key->key);
        if (keys_.size() > kKeysKept) keys_.erase(0, keys_.size() - kKeysKept);
        return;
      case KeyUse::kTurnColours:
        TurnColours(!turning_);
        return;
      case KeyUse::kRequest:
        break;
      case KeyUse::kNewPicture:
        new_picture = true;
        break;
    }
  } else {
    if (!zooming_) return;
    new_picture = true;
    const auto& gesture = std::get<ZoomGesture>(input);
    if (gesture.kind == ZoomGesture::Kind::Wheel) {
      auto* last = requests_.empty() ? nullptr : std::get_if<ZoomGesture>(&requests_.back());
      const bool together = last != nullptr && last->kind == ZoomGesture::Kind::Wheel;
      last_notch_ = now;
      if (together) {
        last->notches += gesture.notches;
        last->from = last->to = gesture.from;
        return;
      }
    }
  }
  if (requests_.size() >= kKeysKept) requests_.pop_front();
  requests_.push_back(input);
  if (new_picture && give_up_) PressGiveUp();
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
  for (const WindowInput& input : events_.inputs) Take(input);
  events_.inputs.clear();
  if (events_.break_key) {
    events_.break_key = false;
    PressBreak();
  }
  display_->Present(screen_, Title(), Turn());
  const auto end = std::chrono::steady_clock::now();
  next_refresh_ = end + std::clamp<std::chrono::steady_clock::duration>(
                            (end - start) * kCostShare, kRefreshInterval, kLongestInterval);
}

}  // namespace fx
