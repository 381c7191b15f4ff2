// Numbers kept in one growing block of limbs: each value as it was given,
// bit for bit, however often the block has moved.
#include "deep/orbit/big_real.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace fx {
namespace {

// Values kept bit for bit as the list grows and moves them: zeros of
// both signs, the largest and smallest of the precision, infinities, NaN,
// and a value of fewer bits.
TEST(BigRealList, KeepsEveryValueExactly) {
  constexpr mpfr_prec_t kBits = 200;
  std::vector<BigReal> given;
  for (int i = 0; i < 3000; ++i) {
    BigReal& v = given.emplace_back(kBits);
    switch (i % 8) {
      case 0: mpfr_set_zero(v, i % 16 == 0 ? 1 : -1); break;
      case 1: mpfr_set_inf(v, i % 16 == 1 ? 1 : -1); break;
      case 2: mpfr_set_nan(v); break;
      case 3: mpfr_set_ui(v, 1, MPFR_RNDN), mpfr_nextbelow(v), mpfr_mul_2si(v, v, mpfr_get_emax(), MPFR_RNDN); break;
      case 4: mpfr_set_ui(v, 1, MPFR_RNDN), mpfr_mul_2si(v, v, mpfr_get_emin() - 1, MPFR_RNDN); break;
      default: mpfr_set_si(v, i, MPFR_RNDN), mpfr_div_ui(v, v, 7, MPFR_RNDN), mpfr_neg(v, v, MPFR_RNDN); break;
    }
  }
  BigReal short_one(24);
  mpfr_set_d(short_one, -0.1, MPFR_RNDN);
  BigRealList list(kBits);
  for (const BigReal& v : given) list.Add(v);
  list.Add(short_one);
  ASSERT_EQ(list.size(), given.size() + 1);
  auto same = [](mpfr_srcptr a, mpfr_srcptr b) {
    if (mpfr_nan_p(a) || mpfr_nan_p(b)) return mpfr_nan_p(a) && mpfr_nan_p(b);
    return mpfr_equal_p(a, b) && mpfr_signbit(a) == mpfr_signbit(b) && mpfr_get_prec(a) == kBits;
  };
  for (size_t i = 0; i < given.size(); ++i) EXPECT_TRUE(same(list[i], given[i])) << i;
  EXPECT_TRUE(same(list[given.size()], short_one));
}

}  // namespace
}  // namespace fx
