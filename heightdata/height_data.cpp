#include "heightdata/height_data.hpp"

#include "heightdata/height_map_file.hpp"

namespace fx {

Real PowerOfTwo(Int16 k) {
  Real p = 1;
  for (Int16 i = 1; i <= k; ++i) p = p * 2;
  return p;
}

namespace {

// z² + c from z = (x, y) until |z|² > 100 or N steps; at the escape step k,
// `height(X2, Y2, k)` gives h.
template <class HeightRule>
PointHeight Escape(Real x, Real y, Real c_re, Real c_im, Int16 N, HeightRule height) {
  for (Int16 k = 1; k <= N; ++k) {
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 100) return {k, height(X2, Y2, k)};
    y = (2 * x) * y + c_im;
    x = (X2 - Y2) + c_re;
  }
  return {0, 0};
}

}  // namespace

PointHeight Hgtconn::HeightAt(Real x0, Real y0, Int16 N) const {
  return Escape(0, 0, x0, y0, N, [](Real X2, Real Y2, Int16 k) -> Real {
    return Log(X2 + Y2) / PowerOfTwo(k);
  });
}

PointHeight Hgtfill::HeightAt(Real x0, Real y0, Int16 N) const {
  return Escape(x0, y0, A, B, N, [](Real X2, Real Y2, Int16 k) -> Real {
    return Log(1 + Log(1 + Log(1 + Log(X2 + Y2) / PowerOfTwo(k))));
  });
}

void AskHeightParameters(TextConsole& console, const FamilyText& family,
                         std::span<const RealParameter> own, HeightParameters& p) {
  AskPictureSize(console, p.frame);
  p.Height = console.InputReal(kPromptHeight);
  AskOwnParameters(console, own);
  AskRanges(console, family, p.frame);
  p.frame.N = AskIterationLimit<SingleFormat>(console);
}

void WriteHeightMap(TextConsole& console, const HeightGrid& grid, const HeightParameters& p,
                    Real scale) {
  const Int16 WX = p.frame.WX, WY = p.frame.WY;
  HeightMapWriter file("map.dat");
  file.WriteInteger(WX);
  file.WriteInteger(WY);
  const Int16 last_row = WY - 1;
  const Int16 last_column = WX - 1;
  for (Int16 I = 0; I <= last_row; ++I) {
    PrintRowCounter(console, I + 1, WY);
    CheckBreak();
    for (Int16 J = 0; J <= last_column; ++J) {
      const Real value = p.Height - grid(J, I) * scale;
      file.WriteReal(value);
    }
  }
  file.Close();
}

}  // namespace fx
