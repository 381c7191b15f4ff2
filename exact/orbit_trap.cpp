/*
 * Carries a disk about the orbit's point through p steps and accepts only if the last image lies
 * within it.
 */
#include "exact/orbit_trap.hpp"

namespace fx {

bool TrappedCycle(const ComplexBall& z, const ComplexBall& c, unsigned long L, int p, mpfr_srcptr radius,
                  mpfr_ptr least) {
  if (mpfr_cmp(radius, z.r()) < 0) return false;  // D must hold the orbit's point
  ComplexBall disk(z.bits()), image(z.bits());
  disk.SetDisk(z, radius);
  image.SetDisk(z, radius);
  BigReal lo(z.bits()), hi(z.bits());
  mpfr_set_inf(least, 1);
  for (int i = 0; i < p; ++i) {
    image.SquareBounds(lo, hi);
    // NaN needs its own check: mpfr_cmp_ui returns 0 for it, which would pass as within L.
    if (!mpfr_number_p(hi) || mpfr_cmp_ui(hi, L) > 0) return false;
    mpfr_min(least, least, lo, MPFR_RNDD);
    image.StepSquarePlus(c);
  }
  return image.Within(disk);
}

}  // namespace fx
