#include "frame/exact_rows.hpp"

#include <stdexcept>
#include <vector>

#include "frame/pixel_walk.hpp"
#include "machine/break_key.hpp"
#include "threads/thread_crew.hpp"

namespace fx {

ExactRows::ExactRows(DeepRule rule, const FrameParametersOf<ExactFormat>& p, ExactConstant constant) {
  ExactPlane plane;
  plane.rule = rule;
  plane.N = p.N.value();
  try {
    // The frame's own points, computed as its walk computes them: exactly.
    const PixelSpacingOf<ExactFormat> spacing = SpacingOf(p);
    for (int J = 0; J < p.WX.value(); ++J) plane.x0.push_back(ColumnX0(spacing, Int16(J)));
    for (int I = 0; I < p.WY.value(); ++I) plane.y0.push_back(RowY0(spacing, Int16(I)));
  } catch (const PlatformError&) {
    return;
  }
  if (plane.x0.empty() || plane.y0.empty()) return;
  if (constant.a != nullptr) plane.a = *constant.a;
  if (constant.b != nullptr) plane.b = *constant.b;
  // The fast path's reference and series are made once a view, and its
  // tiers share the whole view best: counted before the first row, as the
  // deep rows are. The break key pressed meanwhile leaves the rows to
  // count one by one (or, pressed while the view is made, to the walk),
  // and the walk meets the key at its first pixel.
  try {
    view_ = std::make_unique<ExactView>(std::move(plane), DeepWayOfHost(), [] { CheckBreak(); });
    view_->CountWhole([] { CheckBreak(); }, AllCores());
  } catch (const PlatformError& e) {
    if (e.kind() != ErrorKind::Break) throw;
  }
}

bool ExactRows::Row(Int16 I, int first, std::span<Int32> counts) const {
  if (!view_) return false;
  thread_local std::vector<DirectCount> got;
  got.resize(counts.size());
  if (!view_->Row(I.value(), first, got, [] { CheckBreak(); })) return false;
  for (size_t n = 0; n < counts.size(); ++n) counts[n] = got[n].count;
  return true;
}

Int32 ExactRows::Point(const ExactReal& x0, const ExactReal& y0) const {
  if (!view_) throw std::logic_error("an exact point of a view with no points");
  const DirectCount got = view_->Point(x0, y0, [] { CheckBreak(); });
  if (got.overflow) Raise(ErrorKind::Overflow);
  return got.count;
}

}  // namespace fx
