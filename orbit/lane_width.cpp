#include "orbit/lane_width.hpp"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace fx {

LaneWidth MachineLaneWidth() {
  static const LaneWidth width = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vl")) {
      return LaneWidth::kAvx512;
    }
    if (__builtin_cpu_supports("avx2")) return LaneWidth::kAvx2;
    return LaneWidth::kScalar;
  }();
  return width;
}

const char* LaneWidthName(LaneWidth width) {
  switch (width) {
    case LaneWidth::kAvx512:
      return "avx512";
    case LaneWidth::kAvx2:
      return "avx2";
    case LaneWidth::kScalar:
      break;
  }
  return "scalar";
}

LaneWidth ChosenLaneWidth() {
  const LaneWidth machine = MachineLaneWidth();
  const char* asked = std::getenv("FX_LANES");
  if (asked == nullptr) return machine;
  for (LaneWidth w : {LaneWidth::kScalar, LaneWidth::kAvx2, LaneWidth::kAvx512}) {
    if (std::strcmp(asked, LaneWidthName(w)) == 0 && w < machine) return w;
  }
  return machine;
}

}  // namespace fx
