#pragma once
// The views of an exploration, for the way back and forward again. A view
// goes in right after the one it was made from, before any it had been
// left for, so that no view of the run is lost; Backspace and
// Shift+Backspace walk the list. A drawn view's screen is kept with it, so
// that it comes back at once, within a bound on all the screens kept
// together: past it, the screens of the views shown longest ago are let go,
// and those views are drawn again when they come back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "explore/explored_view.hpp"
#include "machine/graphics_screen.hpp"

namespace fx {

// All the screens kept at once: 256 MiB, two of the largest screens
// (16384 × 16384, 128 MiB each) or some two thousand of the machine's.
inline constexpr size_t kKeptScreenBytes = size_t{256} << 20;

class ViewHistory {
 public:
  explicit ViewHistory(size_t kept_bytes = kKeptScreenBytes) : kept_bytes_(kept_bytes) {}

  // A view just drawn, made from the current one (none before the first):
  // it goes in after it and is current now, its screen kept.
  void Add(const ExploredView& view, const GraphicsScreen& screen);
  // The current view drawn again: its screen kept anew.
  void Redrawn(const GraphicsScreen& screen);

  // The view before, or after, the current one, which becomes current;
  // nothing at either end of the list, the current view staying.
  const ExploredView* Back();
  const ExploredView* Forward();
  const ExploredView* current() const;

  // The current view's screen put back on `screen`, if it is kept (it is
  // shown again now, the last to be let go); false to draw it again.
  bool Restore(GraphicsScreen& screen);

  size_t size() const { return views_.size(); }
  size_t kept_bytes() const { return used_; }

 private:
  struct Entry {
    ExploredView view;
    std::optional<Planes> screen;
    uint64_t shown = 0;  // when it was last shown, in views shown
  };
  void Keep(Entry& entry, const GraphicsScreen& screen);
  static size_t Bytes(const Planes& planes);

  std::vector<Entry> views_;
  size_t at_ = 0;
  size_t kept_bytes_;
  size_t used_ = 0;
  uint64_t clock_ = 0;
};

}  // namespace fx
