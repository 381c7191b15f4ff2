#pragma once
// The checking mode's witness: the direct loop of one pixel run beside its
// fast path, holding each iteration to the bound. Where the bound does not
// hold (the direct point is farther than E from the reference plus the
// difference), or a decided test or connset2's M is not the direct loop's,
// it throws std::logic_error: the fast path would then be wrong.
#include <cstdint>

#include "deep/orbit/big_real.hpp"
#include "deep/orbit/direct_orbit.hpp"
#include "deep/orbit/double_word.hpp"
#include "deep/orbit/pixel_plane.hpp"
#include "deep/orbit/reference_orbit.hpp"

namespace fx {

class BoundCheck {
 public:
  BoundCheck(DeepRule rule, const PixelPlane& plane, int J, int I);
  // Before the test of iteration k: |z_D − (Z_m + (a, b))| ≤ E, the
  // distance taken at twice the view's bits and more, rounded up.
  void Hold(std::int64_t k, const ReferenceOrbit& orbit, std::int64_t m, long double a, long double b,
            long double E);
  // The same with the difference in double-words, taken exactly.
  void Hold(std::int64_t k, const ReferenceOrbit& orbit, std::int64_t m, dw::DoubleWord a, dw::DoubleWord b, double E);
  // The test as decided, then (when it did not fire) connset2's M within
  // [M_lo, M_hi]; the direct loop then completes its iteration.
  void Decided(std::int64_t k, bool fired, long double M_lo, long double M_hi);

 private:
  DirectOrbit direct_;
  void Throw(std::int64_t k, double E) const;
  BigReal dx_, dy_, t_, word_;
  int J_, I_;
};

// The first `skipped` tests as a view's series has them, the pixel at
// offset (p, q) within err, from iteration k at index m of orbit: each
// point within the series' bound, each test staying, and connset2's M
// (`closest`) within the series' bounds of it, else within M_lo and M_hi.
template <class Skip, class V, class T>
void HoldSkipped(BoundCheck& check, const Skip& skip, std::int64_t skipped, const ReferenceOrbit& orbit,
                 std::int64_t k, std::int64_t m, V p, V q, T err, bool closest, T M_lo, T M_hi) {
  for (std::int64_t j = 0; j < skipped; ++j, m = orbit.After(m)) {
    const auto at = skip.At(j, p, q, err);
    check.Hold(k + j, orbit, m, at.a, at.b, at.E);
    check.Decided(k + j, false, closest ? skip.MLow(j + 1) : M_lo, closest ? skip.MHigh(j + 1) : M_hi);
  }
}

}  // namespace fx
