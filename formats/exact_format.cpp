#include "formats/exact_format.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace fx {
namespace {

// An owned GMP integer, for the few steps below.
struct Whole {
  Whole() { mpz_init(v); }
  ~Whole() { mpz_clear(v); }
  Whole(const Whole&) = delete;
  Whole& operator=(const Whole&) = delete;
  mpz_t v;
};

ExactReal PowerOfTen(long e) {
  ExactReal r;
  Whole p;
  mpz_ui_pow_ui(p.v, 10, static_cast<unsigned long>(std::labs(e)));
  if (e >= 0) {
    mpq_set_z(r.get(), p.v);
  } else {
    mpq_set_ui(r.get(), 1, 1);
    mpz_set(mpq_denref(r.get()), p.v);
  }
  return r;
}

// ⌊log10 x⌋ of a positive rational: estimated from its binary sizes, then
// moved until 10^e ≤ x < 10^(e+1) holds exactly.
long FloorLog10(const ExactReal& x) {
  long en = 0, ed = 0;
  const double n = mpz_get_d_2exp(&en, mpq_numref(x.get()));
  const double d = mpz_get_d_2exp(&ed, mpq_denref(x.get()));
  long e = static_cast<long>(std::floor((std::log10(n / d) + static_cast<double>(en - ed) * std::log10(2.0))));
  while (PowerOfTen(e) > x) --e;
  while (PowerOfTen(e + 1) <= x) ++e;
  return e;
}

// The nearest multiple k·step of v with k in [k_lo, k_hi] (k_lo ≤ k_hi),
// the smaller at a tie (v > 0: the one nearer zero).
ExactReal NearestMultiple(const ExactReal& v, const ExactReal& step, const Whole& k_lo, const Whole& k_hi) {
  const ExactReal ratio = v / step;
  Whole k;
  mpz_fdiv_q(k.v, mpq_numref(ratio.get()), mpq_denref(ratio.get()));  // ⌊v/step⌋
  ExactReal below, above;
  mpq_set_z(below.get(), k.v);
  mpz_add_ui(k.v, k.v, 1);
  mpq_set_z(above.get(), k.v);
  // Round to the nearer of ⌊v/step⌋ and the next, the lower at a tie.
  ExactReal chosen = (ratio - below <= above - ratio) ? below : above;
  ExactReal lo, hi;
  mpq_set_z(lo.get(), k_lo.v);
  mpq_set_z(hi.get(), k_hi.v);
  if (chosen < lo) chosen = lo;
  if (chosen > hi) chosen = hi;
  return chosen * step;
}

}  // namespace

ExactFormat::Int ExactFormat::FloorToInt(const Ext& e) {
  Whole f;
  mpz_fdiv_q(f.v, mpq_numref(e.get()), mpq_denref(e.get()));
  if (!mpz_fits_sint_p(f.v)) Raise(ErrorKind::Overflow);
  return Int(static_cast<int>(mpz_get_si(f.v)));
}

ExactReal ShortestDecimalNear(const ExactReal& v, const ExactReal& tolerance) {
  if (v < 0) return -ShortestDecimalNear(-v, tolerance);
  const ExactReal lo = v - tolerance, hi = v + tolerance;
  if (lo <= 0) return ExactReal(0);
  const long e_lo = FloorLog10(lo), e_hi = FloorLog10(hi);
  // s significant digits: in the decade [10^e, 10^(e+1)) they are the
  // multiples of 10^(e − s + 1). The first s for which any lies within
  // [lo, hi] is the fewest; of its candidates, the nearest.
  for (long s = 1;; ++s) {
    std::optional<ExactReal> best;
    for (long e = e_lo; e <= e_hi; ++e) {
      const ExactReal step = PowerOfTen(e - s + 1);
      const ExactReal from = std::max(lo, PowerOfTen(e)), to = std::min(hi, PowerOfTen(e + 1));
      Whole k_lo, k_hi;
      const ExactReal a = from / step, b = to / step;
      mpz_cdiv_q(k_lo.v, mpq_numref(a.get()), mpq_denref(a.get()));
      mpz_fdiv_q(k_hi.v, mpq_numref(b.get()), mpq_denref(b.get()));
      if (mpz_cmp(k_lo.v, k_hi.v) > 0) continue;
      const ExactReal c = NearestMultiple(v, step, k_lo, k_hi);
      if (!best || Abs(c - v) < Abs(*best - v) || (Abs(c - v) == Abs(*best - v) && c < *best)) best = c;
    }
    if (best) return *best;
    if (tolerance == 0 && s > 2 * kExactDecimalRange + 2) {
      throw std::logic_error("no decimal within no distance of a value that is not one");
    }
  }
}

}  // namespace fx
