#include "frame/deep_rows.hpp"

#include <vector>

#include "deep/orbit/pixel_plane.hpp"
#include "frame/pixel_walk.hpp"
#include "machine/break_key.hpp"
#include "threads/thread_crew.hpp"

namespace fx {
namespace {

// The most pixels counted at once: their counts and the engine's tallies
// take some 40 bytes a pixel.
constexpr long kMostDeepPixels = 1L << 22;

// Below 2^1000 a value of the direct loop cannot overflow: its test
// precedes each step, so a step starts from |z|² ≤ 9(1 + 2^-63)², and
// x² − y² + cx, 2xy + cy stay far below MPFR's largest number for every
// |c| < 2^1000, as does connset2's first square, c² itself.
bool Modest(mpfr_srcptr v) { return mpfr_zero_p(v) || (mpfr_number_p(v) && mpfr_get_exp(v) < 1000); }

}  // namespace

DeepRows::DeepRows(DeepRule rule, const FrameParametersOf<BitsFormat>& p, DeepConstant constant) {
  const DeepWay way = DeepWayOfHost();
  const int columns = p.WX.value(), rows = p.WY.value();
  if (way == DeepWay::kDirect || p.N.value() < 0 || columns < 1 || rows < 1 ||
      static_cast<long>(columns) * rows > kMostDeepPixels) {
    return;
  }
  const auto bits = static_cast<mpfr_prec_t>(BitsPrecision());
  std::vector<BigReal> x0, y0;
  try {
    // The frame's own points, computed as its walk computes them.
    const PixelSpacingOf<BitsFormat> spacing = SpacingOf(p);
    for (int J = 0; J < columns; ++J) x0.emplace_back(ColumnX0(spacing, Int16(J)).get());
    for (int I = 0; I < rows; ++I) y0.emplace_back(RowY0(spacing, Int16(I)).get());
  } catch (const PlatformError&) {
    return;
  }
  BigReal a(bits), b(bits);
  mpfr_set_zero(a, 1);
  mpfr_set_zero(b, 1);
  if (constant.a != nullptr) mpfr_set(a, constant.a->get(), MPFR_RNDN);
  if (constant.b != nullptr) mpfr_set(b, constant.b->get(), MPFR_RNDN);
  bool modest = Modest(a) && Modest(b);
  for (const BigReal& v : x0) modest = modest && Modest(v);
  for (const BigReal& v : y0) modest = modest && Modest(v);
  if (!modest) return;
  DeepView view;
  view.rule = rule;
  view.bits = bits;
  view.WX = columns;
  view.WY = rows;
  view.N = p.N.value();
  const PixelPlane plane(std::move(x0), std::move(y0), std::move(a), std::move(b));
  try {
    counts_ = CountDeepFrame(view, plane, way, [] { CheckBreak(); }, AllCores());
  } catch (const PlatformError& e) {
    if (e.kind() != ErrorKind::Break) throw;
    counts_.reset();
  }
  columns_ = columns;
}

bool DeepRows::Row(Int16 I, int first, std::span<Int32> counts) const {
  if (!counts_) return false;
  const size_t start = static_cast<size_t>(I.value()) * static_cast<size_t>(columns_) + static_cast<size_t>(first);
  for (size_t n = 0; n < counts.size(); ++n) {
    const DirectCount& got = counts_->counts[start + n];
    if (got.overflow) return false;
    counts[n] = got.count;
  }
  return true;
}

}  // namespace fx
