/*
 * Turns a triangle's three corners into a leftmost and rightmost column per screen row, and a
 * light intensity into a grey level. SetUpTriangle resets the rows before its three WalkEdge
 * calls, because a walk can only widen the spans it finds. FillTriangleFlat then reads the
 * finished table.
 */
#include "relief/drawing/scan.hpp"

namespace fx {

void SetUpTriangle(SpanTable& s, Int16 X1, Int16 Y1, Int16 X2, Int16 Y2, Int16 X3, Int16 Y3) {
  if (Y1 > Y2) {
    s.RowMax = Y1 > Y3 ? Y1 : Y3;
    s.RowMin = Y2 > Y3 ? Y3 : Y2;
  } else {
    s.RowMax = Y2 > Y3 ? Y2 : Y3;
    s.RowMin = Y1 > Y3 ? Y3 : Y1;
  }
  const Int16 first = FirstScreenRow(s), last = LastScreenRow(s);
  for (Int16 y = first; y <= last; ++y) {
    // An inverted span: the first point touched with x in 0..639 sets both ends.
    s.SpanLeft[y] = 639;
    s.SpanRight[y] = 0;
  }
  WalkEdge(s, X1, Y1, X2, Y2);
  WalkEdge(s, X2, Y2, X3, Y3);
  WalkEdge(s, X3, Y3, X1, Y1);
}

void WalkEdge(SpanTable& s, Int16 Xa, Int16 Ya, Int16 Xb, Int16 Yb) {
  Int16 x, y, x_end, y_end;
  // Starting at the smaller x gives the same pixels whichever end is named first.
  if (Xa < Xb) {
    x = Xa, y = Ya, x_end = Xb, y_end = Yb;
  } else {
    x = Xb, y = Yb, x_end = Xa, y_end = Ya;
  }
  const Int16 dx = x_end - x;
  Int16 dy, step;
  if (y_end > y) {
    dy = y_end - y, step = 1;
  } else {
    dy = y - y_end, step = -1;
  }
  const bool x_major = dx > dy;
  const Int16 minor = x_major ? dy : dx;
  const Int16 major = x_major ? dx : dy;
  // Half of major centres the minor steps: from (0, 0) to (3, 1) err runs 1, 2, 3, so y moves on
  // reaching x = 2.
  Int16 err = FloorToInt16(major / Real(2));
  const Int16 points = major + 1;
  for (Int16 k = 1; k <= points; ++k) {
    if (y >= 0 && y <= kSpanRows - 1) {
      if (s.SpanLeft[y] > x) s.SpanLeft[y] = x;
      if (s.SpanRight[y] < x) s.SpanRight[y] = x;
    }
    err = err + minor;
    if (err >= major) {
      err = err - major;
      if (x_major) {
        y = y + step;
      } else {
        x = x + 1;
      }
    }
    if (x_major) {
      x = x + 1;
    } else {
      y = y + step;
    }
  }
}

Int16 IntensityToColour(Real I) {
  const Real kDivisor = Real::FromBits(0x3F933334);  // 1.15, one unit above the nearest single
  // The floor rounds downwards below zero too: -0.2 gives -2.43, then -3, and so colour -2.
  Int16 c = FloorToInt16((I / kDivisor) * 14) + 1;
  if (c > 15) c = 15;
  return c;
}

}  // namespace fx
