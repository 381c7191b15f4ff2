#include "formats/correct_functions.hpp"

#include <mpfr.h>

#include <cfloat>

namespace fx {
namespace {

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// The format's significand and exponent range in MPFR's terms (a
// significand in [1/2, 1)): the largest finite value is just below
// 2^emax, the least subnormal 2^(emin − 1).
template <class T>
struct Range;
template <>
struct Range<double> {
  static constexpr int kBits = DBL_MANT_DIG;
  static constexpr mpfr_exp_t kEmin = DBL_MIN_EXP - DBL_MANT_DIG + 1;  // −1073
  static constexpr mpfr_exp_t kEmax = DBL_MAX_EXP;                     // 1024
  static void Set(mpfr_ptr x, double v) { mpfr_set_d(x, v, MPFR_RNDN); }
  static double Get(mpfr_srcptr x) { return mpfr_get_d(x, MPFR_RNDN); }
};
template <>
struct Range<long double> {
  static constexpr int kBits = LDBL_MANT_DIG;
  static constexpr mpfr_exp_t kEmin = LDBL_MIN_EXP - LDBL_MANT_DIG + 1;  // −16444
  static constexpr mpfr_exp_t kEmax = LDBL_MAX_EXP;                      // 16384
  static void Set(mpfr_ptr x, long double v) { mpfr_set_ld(x, v, MPFR_RNDN); }
  static long double Get(mpfr_srcptr x) { return mpfr_get_ld(x, MPFR_RNDN); }
};

// Each thread's argument and result, kept: no allocation per call.
template <class T>
struct Scratch {
  mpfr_t argument, result;
  Scratch() {
    mpfr_init2(argument, Range<T>::kBits);
    mpfr_init2(result, Range<T>::kBits);
  }
  ~Scratch() {
    mpfr_clear(argument);
    mpfr_clear(result);
    mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
  }
};

// f(a) rounded once to the format: computed at its precision within its
// exponent range, then rounded again only where it is subnormal, which the
// ternary value of the first rounding makes correct (MPFR's own recipe).
// The range is the thread's own in MPFR and is put back as it was.
template <class T>
T Correctly(MpfrFunction f, T a) {
  thread_local Scratch<T> s;
  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  mpfr_set_emin(Range<T>::kEmin);
  mpfr_set_emax(Range<T>::kEmax);
  Range<T>::Set(s.argument, a);  // exact: the same precision and range
  int ternary = f(s.result, s.argument, MPFR_RNDN);
  ternary = mpfr_check_range(s.result, ternary, MPFR_RNDN);
  mpfr_subnormalize(s.result, ternary, MPFR_RNDN);
  const T r = Range<T>::Get(s.result);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  return r;
}

}  // namespace

double CorrectExp(double a) { return Correctly(mpfr_exp, a); }
double CorrectLog(double a) { return Correctly(mpfr_log, a); }
double CorrectSin(double a) { return Correctly(mpfr_sin, a); }
double CorrectCos(double a) { return Correctly(mpfr_cos, a); }
long double CorrectExp(long double a) { return Correctly(mpfr_exp, a); }
long double CorrectLog(long double a) { return Correctly(mpfr_log, a); }
long double CorrectSin(long double a) { return Correctly(mpfr_sin, a); }
long double CorrectCos(long double a) { return Correctly(mpfr_cos, a); }

}  // namespace fx
