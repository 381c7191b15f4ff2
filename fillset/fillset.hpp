#pragma once
// The Julia sets: every pixel is a start point z = x0 + y0·i of the orbit of
// one map f. Each program is one variant: its parameters, and PointCount, the
// iteration with its stopping tests. A count is the iteration whose test
// fired, so a start point that stops at once gets 1 and one that never stops 0.
// PointCountFast is the same rule, stopped early once the orbit repeats;
// RowCountsFast, where given, is PointCountFast of a whole row.
#include <array>
#include <span>

#include "common/image_frame.hpp"

namespace fx {

// The parameter c = A + B·i (or, in fillset9, two real coefficients).
struct JuliaWithAB : MapVariantBase {
  static constexpr FamilyText kFamily = kJuliaFamily;
  Real A = 0, B = 0;
  std::span<const RealParameter> Parameters();

 private:
  std::array<RealParameter, 2> asked_{};
};

// c = A + B·i and the coefficient P of the cubic maps.
struct JuliaWithABP : MapVariantBase {
  static constexpr FamilyText kFamily = kJuliaFamily;
  Real A = 0, B = 0, P = 0;
  std::span<const RealParameter> Parameters();

 private:
  std::array<RealParameter, 3> asked_{};
};

// z·(z + c)/(1 + c̄·z): S = |c|², D = Re c², T = Im c², computed once.
struct BlaschkeJulia : JuliaWithAB {
  Real S = 0, D = 0, T = 0;
  void FirstPrecomputation();

 protected:
  // One application of f to (x, y); X2, Y2 are x², y² as stored. Returns
  // false, leaving the point alone, when the divisor is too near 0.
  bool Apply(Real& x, Real& y, Real X2, Real Y2) const;
};

// Arrival within 10⁻³ of 0.857 − 0.515·i; no escape test.
struct Fillset1 : BlaschkeJulia {
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;

 private:
  template <class Cycle>
  Int16 Count(Real x0, Real y0, Int16 N) const;
};

// Arrival within 10⁻⁵ of 0, or escape from the disc of radius √10.
struct Fillset2 : BlaschkeJulia {
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;

 private:
  template <class Cycle>
  Int16 Count(Real x0, Real y0, Int16 N) const;
};

// z³ − 3·P·z + c: escape, or arrival near 0.163 ± 0.529·i.
struct Fillset3 : JuliaWithABP {
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;

 private:
  template <class Cycle>
  Int16 Count(Real x0, Real y0, Int16 N) const;
};

// z³ − 3·P·z + c: escape, or arrival near 0.159 + 0.55·i.
struct Fillset4 : JuliaWithABP {
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;

 private:
  template <class Cycle>
  Int16 Count(Real x0, Real y0, Int16 N) const;
};

// z⁶ + c, escape from radius 3.
struct Fillset5 : JuliaWithAB {
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;

 private:
  template <class Cycle>
  Int16 Count(Real x0, Real y0, Int16 N) const;
};

// c·sin z, until |Im z| > 70.
struct Fillset6 : JuliaWithAB {
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;

 private:
  template <class Cycle>
  Int16 Count(Real x0, Real y0, Int16 N) const;
};

// c·z·(1 − z), escape from radius 3.
struct Fillset7 : JuliaWithAB {
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;

 private:
  template <class Cycle>
  Int16 Count(Real x0, Real y0, Int16 N) const;
};

// z² + c: escape from radius 3, or arrival within 10⁻⁵ of −1.
struct Fillset8 : JuliaWithAB {
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;

 private:
  template <class Cycle>
  Int16 Count(Real x0, Real y0, Int16 N) const;
};

// A·e^(B·z) with real A, B: until B·Re z > 70 or |B·Im z| > 10⁹.
struct Fillset9 : JuliaWithAB {
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;

 private:
  template <class Cycle>
  Int16 Count(Real x0, Real y0, Int16 N) const;
};

// z² + c, escape from radius 3.
struct Fillset10 : JuliaWithAB {
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;
  bool RowCountsFast(std::span<const Real> x0s, Real y0, Int16 N, std::span<Int16> counts) const;

 private:
  template <class Cycle>
  Int16 Count(Real x0, Real y0, Int16 N) const;
};

// z² + c in two colours: every escaping point gets count 7, the rest 0.
struct Fillset11 : JuliaWithAB {
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;
  bool RowCountsFast(std::span<const Real> x0s, Real y0, Int16 N, std::span<Int16> counts) const;

 private:
  template <class Cycle>
  Int16 Count(Real x0, Real y0, Int16 N) const;
};

}  // namespace fx
