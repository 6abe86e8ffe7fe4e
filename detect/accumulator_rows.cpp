// Row operations of the accumulators, four cells at a time with SSE2 where available.
#include "detect/accumulator_rows.h"

#include <algorithm>

#include "detect/simd.h"

namespace vorn {

void slideRow(std::uint32_t* sums, const std::uint32_t* entering, const std::uint32_t* leaving,
              std::size_t length) {
  std::size_t c = 0;
#if VORN_SSE2
  // The bound is c + 4 <= length because length - 4 would wrap for lengths under 4. Length 13
  // takes three vector steps and leaves index 12 to the scalar loop.
  for (; c + 4 <= length; c += 4) {
    const __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + c));
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + c));
    const __m128i out = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + c));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + c),
                     _mm_sub_epi32(_mm_add_epi32(sum, in), out));
  }
#endif
  // The difference may wrap, and the addition wraps it back: 10 + (2 - 5) gives 7 modulo 2^32.
  for (; c < length; ++c) sums[c] += entering[c] - leaving[c];
}

std::uint32_t largestValue(const std::uint32_t* values, std::size_t count) {
  std::uint32_t largest = 0;
  std::size_t k = 0;
#if VORN_SSE2
  LaneMaximum best;
  for (; k + 4 <= count; k += 4) {
    best.take(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + k)));
  }
  largest = best.largest();
#endif
  // With SSE2 and a count of 7, indices 4 to 6 are left for this loop; without SSE2 it covers them
  // all.
  for (; k < count; ++k) largest = std::max(largest, values[k]);
  return largest;
}

}  // namespace vorn
