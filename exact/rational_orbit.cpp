/*
 * Iterates z² + c in rationals: Test() stores the squares that Step() reads, so each Step() needs
 * a Test() on the same z first.
 */
#include "exact/rational_orbit.hpp"

#include <algorithm>

namespace fx {

ExactStart StartOf(DeepRule rule, const ExactReal& x0, const ExactReal& y0, const ExactReal& a,
                   const ExactReal& b) {
  switch (rule) {
    case DeepRule::kConnset5:
      return {0, 0, x0, y0};
    case DeepRule::kConnset2:
      return {x0, y0, x0, y0};
    default:
      return {x0, y0, a, b};
  }
}

RationalOrbit::RationalOrbit(DeepRule rule, const ExactStart& start)
    : rule_(rule), x_(start.sx), y_(start.sy), cx_(start.cx), cy_(start.cy), M_(4) {}

bool RationalOrbit::Test() {
  X2_ = x_ * x_;
  Y2_ = y_ * y_;
  const ExactReal R = X2_ + Y2_;
  if (R > static_cast<int>(EscapeLimit(rule_))) return true;
  if (rule_ == DeepRule::kConnset2 && R < M_) M_ = R;
  return false;
}

void RationalOrbit::Step() {
  // y goes first because it needs the old x. From z = c = 1.2 + 1.6i this gives y = 5.44, then x =
  // 0.08.
  y_ = (2 * x_) * y_ + cy_;
  x_ = (X2_ - Y2_) + cx_;
}

std::size_t RationalOrbit::Bits() const {
  auto size = [](const ExactReal& v) {
    return mpz_sizeinbase(mpq_numref(v.get()), 2) + mpz_sizeinbase(mpq_denref(v.get()), 2);
  };
  return std::max(size(x_), size(y_));
}

// M = 0.013 gives 2.6, so 2; the starting M of 4 gives 800.
std::int32_t ClosestCount(const ExactReal& M) { return ExactFormat::FloorToInt(M * 200).value(); }

}  // namespace fx
