#pragma once
// The colour of a count when K consecutive counts share one (--bands K):
// colour ((count − 1) div K) rem 14 + 1, the division and the remainder
// truncated as the machine's integers truncate them; count 0 is colour 0
// still. K = 1 is the plain rule (ColourOfCount, frame/image_frame.hpp),
// which the plain run keeps its own fast ways for.
#include <cstdint>

namespace fx {

inline int BandColourOfCount(int64_t count, int bands) {
  if (count == 0) return 0;
  return static_cast<int>((count - 1) / bands % 14 + 1);
}

}  // namespace fx
