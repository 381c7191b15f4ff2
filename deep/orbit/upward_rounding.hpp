#pragma once
// The processor's rounding turned upward for a scope, and back as it was
// after it. The fast path's bound is evaluated with every operation rounded
// up, so that a sum or product of upper bounds is an upper bound, and a
// lower bound is the negation of an upper bound of the negation; the
// files that do so are compiled with -frounding-math, so that the compiler
// neither folds nor moves an operation across the change.
#include <cfenv>

namespace fx {

// A change costs some tens of nanoseconds: the fast path sets it once for
// a run of pixels, and the functions it calls per pixel say that they run
// with it set.
template <int kMode>
class RoundingScope {
 public:
  RoundingScope() : before_(std::fegetround()) { std::fesetround(kMode); }
  ~RoundingScope() { std::fesetround(before_); }
  RoundingScope(const RoundingScope&) = delete;
  RoundingScope& operator=(const RoundingScope&) = delete;

 private:
  int before_;
};
using UpwardRounding = RoundingScope<FE_UPWARD>;
// MPFR's own conversions may use the processor's rounding: what they
// compute inside the fast path runs with it to nearest.
using NearestRounding = RoundingScope<FE_TONEAREST>;

}  // namespace fx
