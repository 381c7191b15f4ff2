#pragma once
// A pixel's orbit in exact rational arithmetic: every value exact, every
// test decided exactly, ties with the limit among them (c = 1.2 + 1.6i meets
// |z|² = 4 at its second test). The numbers double in size each iteration,
// so this is the first few iterations of a pixel, and those of an orbit
// that repeats exactly (c = −2, 0, −1, i), whose numbers stay small.
#include <cstddef>

#include "deep/orbit/deep_view.hpp"
#include "formats/exact_format.hpp"

namespace fx {

// Where a pixel's loop starts: z before iteration 1 and the constant c.
// connset5: z = 0, c the point; connset2: z = c, the point; the Julia sets:
// z the point, c = A + B·i.
struct ExactStart {
  ExactReal sx, sy, cx, cy;
};
ExactStart StartOf(DeepRule rule, const ExactReal& x0, const ExactReal& y0, const ExactReal& a,
                   const ExactReal& b);

class RationalOrbit {
 public:
  RationalOrbit(DeepRule rule, const ExactStart& start);
  // Iteration's test: true when x² + y² > L; else connset2's M is updated
  // (M starts at 4) and Step() completes the iteration.
  bool Test();
  void Step();
  // The most bits a coordinate's numerator and denominator take together.
  std::size_t Bits() const;
  // Whether z equals `saved`'s z (a repeat: the orbit goes round from
  // there, so no later test fires and M is already its least).
  bool SameZ(const RationalOrbit& saved) const { return x_ == saved.x_ && y_ == saved.y_; }
  void CopyZ(const RationalOrbit& from) { x_ = from.x_, y_ = from.y_; }

  const ExactReal& x() const { return x_; }
  const ExactReal& y() const { return y_; }
  const ExactReal& cx() const { return cx_; }
  const ExactReal& cy() const { return cy_; }
  const ExactReal& M() const { return M_; }
  DeepRule rule() const { return rule_; }

 private:
  DeepRule rule_;
  ExactReal x_, y_, cx_, cy_, M_;
  ExactReal X2_, Y2_;
};

// floor(200·M) of connset2, exactly.
std::int32_t ClosestCount(const ExactReal& M);

}  // namespace fx
