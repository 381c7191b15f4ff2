#pragma once
// For every pixel of the screen, the last triangle of the drawing that
// draws it: the fine drawing need not shade a pixel that a later triangle
// draws over, as long as nothing stops the drawing before that one.
#include <cstdint>
#include <vector>

#include "relief/drawing/scan.hpp"

namespace fx {

class CoverMap {
 public:
  static constexpr int32_t kNone = -1;

  CoverMap() : last_(static_cast<size_t>(kScreenWidth) * kSpanRows, kNone) {}

  // Marks the on-screen pixels of the spans' rows whose left end is not
  // beyond their right end with `triangle`, where that is later than the
  // mark they hold. Those are the pixels that the triangle draws whether it
  // is filled in one grey or finely (a row with its ends the other way round
  // is drawn whole by the one and not at all by the other, and is left
  // unmarked). Any number of threads may mark at once.
  void Cover(const SpanTable& spans, int32_t triangle);

  // The last triangle marked at (x, y), x in 0..639, y in 0..399.
  int32_t Last(int x, int y) const { return last_[Index(x, y)]; }

 private:
  static size_t Index(int x, int y) { return static_cast<size_t>(y) * kScreenWidth + x; }
  std::vector<int32_t> last_;
};

}  // namespace fx
