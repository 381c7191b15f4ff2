/*
 * Keeps a list of views with a cursor, at_, and a bounded store of their drawn screens. Add,
 * Redrawn and Restore stamp the current entry from one clock, and Keep lets go of the lowest
 * stamps first. Back and Forward only move the cursor, so Restore is a separate step after them.
 */
#include "explore/view_history.hpp"

#include <algorithm>

namespace fx {

size_t ViewHistory::Bytes(const Planes& planes) {
  size_t bytes = 0;
  for (const auto& plane : planes) bytes += plane.size();
  return bytes;
}

void ViewHistory::Add(const ExploredView& view, const GraphicsScreen& screen) {
  // With views a, b, c and at_ on a, a new d goes to index 1: a, d, b, c.
  const size_t at = views_.empty() ? 0 : at_ + 1;
  views_.insert(views_.begin() + static_cast<std::ptrdiff_t>(at), Entry{view, std::nullopt, 0});
  at_ = at;
  Keep(views_[at_], screen);
}

void ViewHistory::Redrawn(const GraphicsScreen& screen) {
  if (!views_.empty()) Keep(views_[at_], screen);
}

// The screen kept with `entry`, the screens of the views shown longest ago
// let go as long as all of them would pass the bound; one larger than the
// bound by itself is not kept.
void ViewHistory::Keep(Entry& entry, const GraphicsScreen& screen) {
  entry.shown = ++clock_;
  // The entry's old screen goes first, so that its bytes do not count against its new one.
  if (entry.screen) {
    used_ -= Bytes(*entry.screen);
    entry.screen.reset();
  }
  size_t bytes = 0;
  for (int p = 0; p < kPlaneCount; ++p) bytes += screen.plane(static_cast<Plane>(p)).size();
  if (bytes > kept_bytes_) return;
  // As bytes alone fits the bound, passing it means used_ is above 0: some entry still holds a
  // screen and oldest is found.
  while (used_ + bytes > kept_bytes_) {
    Entry* oldest = nullptr;
    for (Entry& e : views_) {
      if (e.screen && (oldest == nullptr || e.shown < oldest->shown)) oldest = &e;
    }
    used_ -= Bytes(*oldest->screen);
    oldest->screen.reset();
  }
  entry.screen = screen.CopyPlanes();
  used_ += bytes;
}

const ExploredView* ViewHistory::Back() {
  if (views_.empty() || at_ == 0) return nullptr;
  // The pointer leads into views_, so a later Add can invalidate it.
  return &views_[--at_].view;
}

const ExploredView* ViewHistory::Forward() {
  if (at_ + 1 >= views_.size()) return nullptr;
  return &views_[++at_].view;
}

const ExploredView* ViewHistory::current() const { return views_.empty() ? nullptr : &views_[at_].view; }

bool ViewHistory::Restore(GraphicsScreen& screen) {
  if (views_.empty()) return false;
  Entry& entry = views_[at_];
  if (!entry.screen) return false;
  // Planes go back only on a screen whose plane size matches; otherwise the view must be drawn
  // again.
  const size_t expected = static_cast<size_t>(screen.row_bytes()) * static_cast<size_t>(screen.height());
  if (entry.screen->front().size() != expected) return false;
  screen.RestorePlanes(*entry.screen);
  entry.shown = ++clock_;
  return true;
}

}  // namespace fx
