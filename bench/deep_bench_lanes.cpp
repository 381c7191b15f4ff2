// Plain double lanes of z² + c, eight points at a time with AVX-512 and no
// bound: the rate the deep benchmark sets the fast path's beside. The
// classic connset5 view (−2 to 0.5, −1.25 to 1.25) at N = 10000, `rows`
// of its 400 rows of 640 about its middle, one core.
// GCC 12 takes the intrinsics' own undefined starting vectors (of gather,
// sqrt, reduce) for values used before they are set.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

namespace fx {

double DoubleLanesIterations(int rows) {
  const __m512d four = _mm512_set1_pd(4), two = _mm512_set1_pd(2);
  const double dx = 2.5 / 639, dy = 2.5 / 399;
  double total = 0;
  for (int I = 200 - rows / 2; I < 200 + rows / 2; ++I) {
    for (int J = 0; J < 640; J += 8) {
      const __m512d cx = _mm512_add_pd(_mm512_mul_pd(_mm512_set_pd(J + 7, J + 6, J + 5, J + 4, J + 3, J + 2, J + 1, J),
                                                     _mm512_set1_pd(dx)),
                                       _mm512_set1_pd(-2));
      const __m512d cy = _mm512_set1_pd(1.25 - I * dy);
      __m512d x = _mm512_setzero_pd(), y = _mm512_setzero_pd();
      __m512i count = _mm512_setzero_si512();
      __mmask8 live = 0xFF;
      for (int k = 1; k <= 10000 && live != 0; ++k) {
        const __m512d X2 = _mm512_mul_pd(x, x), Y2 = _mm512_mul_pd(y, y);
        live = _mm512_mask_cmp_pd_mask(live, _mm512_add_pd(X2, Y2), four, _CMP_LE_OQ);
        count = _mm512_mask_add_epi64(count, live, count, _mm512_set1_epi64(1));
        y = _mm512_add_pd(_mm512_mul_pd(_mm512_mul_pd(two, x), y), cy);
        x = _mm512_add_pd(_mm512_sub_pd(X2, Y2), cx);
      }
      total += static_cast<double>(_mm512_reduce_add_epi64(count));
    }
  }
  return total;
}

}  // namespace fx
