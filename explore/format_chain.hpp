#pragma once
// The number format following the depth. A view whose neighbouring pixels
// its format cannot tell apart (two columns, or two rows, at the same
// point) is drawn in the next format that can: single, double, extended,
// then a number of bits. Each step carries the view over exactly (every
// value of a format is one of the next), and the zoom is computed again in
// the wider format from there, so that the new view is the one asked for,
// not the narrower format's rounding of it.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "formats/bits_format.hpp"
#include "formats/exact_format.hpp"
#include "formats/ieee_format.hpp"
#include "formats/number_format.hpp"
#include "frame/deep_rows.hpp"
#include "frame/exact_rows.hpp"
#include "frame/frame_dialogue.hpp"
#include "frame/pixel_walk.hpp"
#include "frame/zoom_view.hpp"
#include "platform/platform_error.hpp"
#include "platform/precision.hpp"

namespace fx {

// Bits are tried in steps of this many, from the fewest the format has; the
// view then gets kMarginBits more than the fewest that tell its pixels
// apart (frame/deep_rows.hpp: the margin below which a run's own rounding
// may decide its counts), so that the orbits' roundings stay well below a
// pixel.
inline constexpr int kBitsStep = 32;

// Where a picture's chain goes past extended. This is the one place the
// last step is chosen: --precision exact for the pictures that take it
// (the four z² + c pictures, frame/exact_rows.hpp), whose every view it
// draws right whatever its depth; a number of bits with a margin for the
// others.
enum class PastExtended { kBitsWithMargin, kExact };
template <template <class> class V>
constexpr PastExtended PastExtendedFor() {
  return kTakesExact<V> ? PastExtended::kExact : PastExtended::kBitsWithMargin;
}

// The --precision a format stands for (at the current bits for BitsFormat).
template <class F>
Precision PrecisionOfFormat() {
  if constexpr (kIsSingle<F>) {
    return Precision{};
  } else if constexpr (std::same_as<F, DoubleFormat>) {
    return Precision{Precision::Kind::kDouble};
  } else if constexpr (std::same_as<F, ExtendedFormat>) {
    return Precision{Precision::Kind::kExtended};
  } else if constexpr (std::same_as<F, ExactFormat>) {
    return Precision{Precision::Kind::kExact};
  } else {
    return Precision{Precision::Kind::kBits, BitsPrecision()};
  }
}

// A value of format F as the same value of the wider format G (at the
// current bits for BitsFormat, no fewer than F's).
template <class G, class F>
typename G::Real Widened(const typename F::Real& v) {
  if constexpr (std::same_as<G, ExactFormat>) {
    ExactReal r;
    if constexpr (std::same_as<F, BitsFormat>) {
      mpfr_get_q(r.get(), v.get());
    } else {
      BitsReal b;  // the value exactly, then its rational
      mpfr_set_prec(b.get(), 64);
      mpfr_set_ld(b.get(), static_cast<long double>(v.value()), MPFR_RNDN);
      mpfr_get_q(r.get(), b.get());
    }
    return r;
  } else if constexpr (std::same_as<G, BitsFormat>) {
    BitsReal r;
    if constexpr (std::same_as<F, BitsFormat>) {
      mpfr_set(r.get(), v.get(), MPFR_RNDN);
    } else {
      mpfr_set_ld(r.get(), static_cast<long double>(v.value()), MPFR_RNDN);
    }
    return r;
  } else if constexpr (std::same_as<G, ExtendedFormat>) {
    return IeeeExt<long double>(static_cast<long double>(v.value()));
  } else {
    static_assert(std::same_as<G, DoubleFormat> && kIsSingle<F>);
    return IeeeExt<double>(static_cast<double>(v.value()));
  }
}

template <class G, class F>
FrameParametersOf<G> WidenedView(const FrameParametersOf<F>& p) {
  return {p.WX, p.WY, Widened<G, F>(p.Xmin), Widened<G, F>(p.Xmax), Widened<G, F>(p.Ymin),
          Widened<G, F>(p.Ymax), typename G::Int(p.N.value())};
}

// Whether every two neighbouring columns, and every two neighbouring rows,
// of view p have points apart in its format, as the walk computes them. A
// view whose points cannot be computed (one pixel wide, beyond the range)
// counts as apart: a wider format would not draw it either, and the typed
// run meets its error.
template <class F>
bool NeighboursApart(const FrameParametersOf<F>& p) {
  using Real = typename F::Real;
  try {
    const PixelSpacingOf<F> s = SpacingOf(p);
    Real before = ColumnX0(s, Int16(0));
    for (int J = 1; J < p.WX.value(); ++J) {
      Real x = ColumnX0(s, Int16(J));
      if (x == before) return false;
      before = std::move(x);
    }
    before = RowY0(s, Int16(0));
    for (int I = 1; I < p.WY.value(); ++I) {
      Real y = RowY0(s, Int16(I));
      if (y == before) return false;
      before = std::move(y);
    }
  } catch (const PlatformError&) {
  }
  return true;
}

// The new view's ranges, as the texts of its format, and that format.
struct ZoomedRanges {
  std::array<std::string, 4> ranges;  // Xmin, Xmax, Ymin, Ymax
  Precision precision;
};

// The gesture's view of p in F, or nothing where it lies beyond F's range.
template <class F>
std::optional<FrameParametersOf<F>> ZoomedOrNothing(const FrameParametersOf<F>& p, const ZoomGesture& zoom) {
  try {
    return ZoomedView(p, zoom);
  } catch (const PlatformError& e) {
    if (e.kind() != ErrorKind::Overflow) throw;
    return std::nullopt;
  }
}

template <class F>
ZoomedRanges RangesIn(const FrameParametersOf<F>& q) {
  return {{F::Text(q.Xmin), F::Text(q.Xmax), F::Text(q.Ymin), F::Text(q.Ymax)}, PrecisionOfFormat<F>()};
}

// The current bits, put back however the trials below end.
class KeptBitsPrecision {
 public:
  KeptBitsPrecision() : bits_(BitsPrecision()) {}
  ~KeptBitsPrecision() { SetBitsPrecision(bits_); }
  KeptBitsPrecision(const KeptBitsPrecision&) = delete;
  KeptBitsPrecision& operator=(const KeptBitsPrecision&) = delete;

 private:
  int bits_;
};

// The gesture's view of p (of format F) in a number of bits from `from_bits`
// on: the fewest, in steps of kBitsStep, that tell its pixels apart, and the
// margin more. Nothing where even the most bits cannot.
template <class F>
std::optional<ZoomedRanges> ZoomedInBits(const FrameParametersOf<F>& p, const ZoomGesture& zoom, int from_bits) {
  const KeptBitsPrecision kept;
  for (int bits = std::max(from_bits, kFewestBits); bits <= kMostBits; bits += kBitsStep) {
    SetBitsPrecision(bits);
    std::optional<FrameParametersOf<BitsFormat>> q = ZoomedOrNothing(WidenedView<BitsFormat, F>(p), zoom);
    if (!q) return std::nullopt;
    if (!NeighboursApart(*q)) continue;
    SetBitsPrecision(std::min(bits + static_cast<int>(kMarginBits), kMostBits));
    q = ZoomedOrNothing(WidenedView<BitsFormat, F>(p), zoom);
    if (!q) return std::nullopt;
    return RangesIn(*q);
  }
  return std::nullopt;
}

// The view a zoom gesture asks of view p of format F of picture V: in F
// where F tells its neighbouring pixels apart, else in the first format of
// the chain after F that does. Nothing where the gesture gives no view (as
// for a view beyond the reals' range).
template <template <class> class V, class F>
std::optional<ZoomedRanges> ZoomedInChain(const FrameParametersOf<F>& p, const ZoomGesture& zoom) {
  const std::optional<FrameParametersOf<F>> q = ZoomedOrNothing(p, zoom);
  if (!q) return std::nullopt;
  // Exact tells every two points apart that are apart: the chain's end.
  if (std::same_as<F, ExactFormat> || NeighboursApart(*q)) return RangesIn(*q);
  if constexpr (kIsSingle<F>) {
    return ZoomedInChain<V, DoubleFormat>(WidenedView<DoubleFormat, F>(p), zoom);
  } else if constexpr (std::same_as<F, DoubleFormat>) {
    return ZoomedInChain<V, ExtendedFormat>(WidenedView<ExtendedFormat, F>(p), zoom);
  } else if constexpr (PastExtendedFor<V>() == PastExtended::kExact && !std::same_as<F, ExactFormat>) {
    return ZoomedInChain<V, ExactFormat>(WidenedView<ExactFormat, F>(p), zoom);
  } else if constexpr (!std::same_as<F, ExactFormat>) {
    const int from = std::same_as<F, BitsFormat> ? BitsPrecision() + kBitsStep : kFewestBits;
    return ZoomedInBits(p, zoom, from);
  } else {
    return RangesIn(*q);
  }
}

}  // namespace fx
