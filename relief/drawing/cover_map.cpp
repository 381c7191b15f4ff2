#include "relief/drawing/cover_map.hpp"

#include <algorithm>
#include <atomic>

namespace fx {

void CoverMap::Cover(const SpanTable& spans, int32_t triangle) {
  const Int16 first = FirstScreenRow(spans), last = LastScreenRow(spans);
  for (int y = first.value(); y <= last.value(); ++y) {
    const int left = spans.SpanLeft[y].value(), right = spans.SpanRight[y].value();
    if (left > right) continue;
    const int from = std::max(left, 0), to = std::min(right, kScreenWidth - 1);
    for (int x = from; x <= to; ++x) {
      std::atomic_ref<int32_t> mark(last_[Index(x, y)]);
      int32_t seen = mark.load(std::memory_order_relaxed);
      while (seen < triangle && !mark.compare_exchange_weak(seen, triangle, std::memory_order_relaxed)) {
      }
    }
  }
}

}  // namespace fx
