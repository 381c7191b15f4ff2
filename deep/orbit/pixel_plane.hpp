#pragma once
// The points of a deep view's pixels as the frame has them, in the view's
// arithmetic: dx = (Xmax − Xmin)/(WX − 1), dy = (Ymax − Ymin)/(WY − 1),
// x0 = J·dx + Xmin of column J and y0 = Ymax − I·dy of row I, each
// operation rounded to the view's bits. A column's x0 and a row's y0 are
// computed once, since every pixel of it has the same.
#include <vector>

#include "deep/orbit/big_real.hpp"
#include "deep/orbit/deep_view.hpp"

namespace fx {

class PixelPlane {
 public:
  // Throws std::invalid_argument for an answer that is not a number.
  explicit PixelPlane(const DeepView& view);
  // The points as a frame has computed them in the view's bits (every x0
  // of a column, every y0 of a row, and the Julia sets' constant), taken as
  // they are: so that the counts are of the frame's own points.
  PixelPlane(std::vector<BigReal> x0, std::vector<BigReal> y0, BigReal a, BigReal b);

  mpfr_srcptr X0(int J) const { return x0_[static_cast<size_t>(J)]; }
  mpfr_srcptr Y0(int I) const { return y0_[static_cast<size_t>(I)]; }
  // The Julia sets' constant A + B·i.
  mpfr_srcptr A() const { return a_; }
  mpfr_srcptr B() const { return b_; }
  int WX() const { return static_cast<int>(x0_.size()); }
  int WY() const { return static_cast<int>(y0_.size()); }

 private:
  std::vector<BigReal> x0_, y0_;
  BigReal a_, b_;
};

// `text` read as the nearest number of `to`'s precision; throws
// std::invalid_argument when it is not a number.
void SetFromDecimal(mpfr_ptr to, const std::string& text);

}  // namespace fx
