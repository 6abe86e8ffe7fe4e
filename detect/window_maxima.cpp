// Window sums of an accumulator by bands of rows: column sums sliding down the rows and, per row,
// the sums of w neighbouring column sums, four at a time with SSE2 where available.
#include "detect/window_maxima.h"

#include <algorithm>

#include "core/parallel.h"
#include "detect/accumulator_rows.h"
#include "detect/simd.h"

namespace vorn {

namespace {

// The largest sum of w neighbouring column sums in one row (windows centred on columns
// h .. length - h - 1).
std::uint32_t largestInRow(const std::uint32_t* sums, std::int32_t length, std::int32_t w) {
  const std::int32_t windows = length - w + 1;  // window k covers sums k .. k + w - 1
  std::int32_t k = 0;
  std::uint32_t best = 0;
#if VORN_SSE2
  LaneMaximum largest;
  for (; k + 4 <= windows; k += 4) {
    const std::uint32_t* first = sums + k;
    __m128i even = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
    __m128i odd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 1));
    std::int32_t d = 2;
    for (; d + 1 < w; d += 2) {
      even = _mm_add_epi32(even, _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + d)));
      odd = _mm_add_epi32(odd, _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + d + 1)));
    }
    if (d < w) {
      even = _mm_add_epi32(even, _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + d)));
    }
    largest.take(_mm_add_epi32(even, odd));
  }
  best = largest.largest();
#endif
  for (; k < windows; ++k) {
    std::uint32_t sum = 0;
    for (std::int32_t d = 0; d < w; ++d) sum += sums[k + d];
    best = std::max(best, sum);
  }
  return best;
}

void addRow(std::uint32_t* sums, const std::uint32_t* row, std::size_t length) {
  for (std::size_t c = 0; c < length; ++c) sums[c] += row[c];
}

}  // namespace

void largestWindowSum(const std::uint32_t* accumulator, std::int32_t rowLength,
                      std::int32_t rowCount, std::int32_t windowSize, std::uint32_t& maximum,
                      std::int32_t& column, std::int32_t& row, std::vector<std::uint32_t>& work) {
  const std::int32_t half = (windowSize - 1) / 2;
  const std::size_t length = std::size_t(rowLength);
  // The first row with the largest sum, by bands of window rows side by side: each band starts
  // its column sums afresh (the same sums, in wrapping arithmetic, as sliding down to it) and
  // keeps its first best row; the bands are then taken in order.
  const std::size_t rows = std::size_t(rowCount - 2 * half);
  const std::size_t bands = bandCount(rows, rowGrain(length));
  std::vector<std::uint32_t> bandBest(bands, 0);
  std::vector<std::int32_t> bandRow(bands, half);
  forEachBandOf(rows, bands, [&](std::size_t b, std::size_t first, std::size_t end) {
    std::vector<std::uint32_t> columnSums(length, 0);
    std::uint32_t* sums = columnSums.data();
    const std::int32_t top = half + std::int32_t(first);
    for (std::int32_t r = top - half; r <= top + half; ++r) {
      addRow(sums, accumulator + std::size_t(r) * length, length);
    }
    std::uint32_t largest = 0;
    std::int32_t at = top;
    for (std::int32_t r = top; r < half + std::int32_t(end); ++r) {
      if (r > top) {
        slideRow(sums, accumulator + std::size_t(r + half) * length,
                 accumulator + std::size_t(r - half - 1) * length, length);
      }
      const std::uint32_t best = largestInRow(sums, rowLength, windowSize);
      if (r == top || best > largest) largest = best, at = r;
    }
    bandBest[b] = largest, bandRow[b] = at;
  });
  maximum = 0;
  row = half;
  for (std::size_t b = 0; b < bands; ++b) {
    if (b == 0 || bandBest[b] > maximum) maximum = bandBest[b], row = bandRow[b];
  }
  work.assign(length, 0);
  std::uint32_t* sums = work.data();
  column = half;
  if (maximum == 0) {
    row = half;
    return;
  }
  // The column sums of the best row again, and its windows in the path's direction.
  for (std::int32_t r = row - half; r <= row + half; ++r) {
    addRow(sums, accumulator + std::size_t(r) * length, length);
  }
  const bool rightward = (row - half) % 2 == 0;
  for (std::int32_t i = 0; i < rowLength - 2 * half; ++i) {
    const std::int32_t c = rightward ? half + i : rowLength - half - 1 - i;
    std::uint32_t sum = 0;
    for (std::int32_t d = -half; d <= half; ++d) sum += sums[c + d];
    if (sum == maximum) {
      column = c;
      return;
    }
  }
}

}  // namespace vorn
