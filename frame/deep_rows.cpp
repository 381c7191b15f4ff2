#include "frame/deep_rows.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "deep/orbit/pixel_plane.hpp"
#include "exact/exact_view.hpp"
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

// e with 2^(e−1) ≤ |v| < 2^e.
long ExponentOf(mpfr_srcptr v) { return static_cast<long>(mpfr_get_exp(v)); }

}  // namespace

std::optional<long> BitsTheViewNeeds(const FrameParametersOf<BitsFormat>& p, DeepConstant constant) {
  std::optional<long> largest, finest;
  auto larger = [&](mpfr_srcptr v) {
    if (!mpfr_regular_p(v)) return;
    largest = largest ? std::max(*largest, ExponentOf(v)) : ExponentOf(v);
  };
  // The spacing (max − min)/(n − 1), its exponent within one of the
  // rounded quotient's: enough for a margin of bits.
  auto finer = [&](const BitsReal& min, const BitsReal& max, int n) {
    larger(min.get()), larger(max.get());
    if (n < 2) return;
    BigReal step(64);
    mpfr_sub(step, max.get(), min.get(), MPFR_RNDN);
    mpfr_div_si(step, step, n - 1, MPFR_RNDN);
    if (!mpfr_regular_p(step)) return;
    finest = finest ? std::min(*finest, ExponentOf(step)) : ExponentOf(step);
  };
  finer(p.Xmin, p.Xmax, p.WX.value());
  finer(p.Ymin, p.Ymax, p.WY.value());
  if (constant.a != nullptr) larger(constant.a->get());
  if (constant.b != nullptr) larger(constant.b->get());
  if (!largest || !finest) return std::nullopt;
  return BitsToTellApart(*largest, *finest);
}

void NoteMarginalBits(const std::string& program, long bits, long needed) {
  static std::atomic<bool> said{false};
  if (bits - needed >= kMarginBits || said.exchange(true)) return;
  std::fprintf(stderr,
               "%s: --precision %ld leaves %ld bits beyond the %ld that tell this view's pixels apart, so that "
               "its own rounding may decide counts; --precision exact draws the set itself\n",
               program.c_str(), bits, bits - needed, needed);
}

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
