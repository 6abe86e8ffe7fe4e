// Polar Hough voting, one theta row at a time so that the row's counts stay in the cache, and the
// high-pass filter of the accumulator.
#include "detect/polar_hough.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/parallel.h"
#include "core/status.h"
#include "detect/accumulator_rows.h"
#include "detect/angles.h"
#include "detect/simd.h"
#include "detect/work_buffer.h"

namespace vorn {

VORN_REQUIRE_SSE2("The polar Hough voting");

namespace {

// The cell of one vote. With the offset D * 2^16 added before the shifts, the two floor shifts
// become one: j = (D 2^16 + x C + y S) >> 17, a non-negative number for every point of the
// image (|x C + y S| / 2^16 stays below D).
inline std::int64_t voteCell(std::int64_t offset, std::uint32_t x, std::uint32_t y, std::int32_t c,
                             std::int32_t s) {
  return (offset + std::int64_t(x) * c + std::int64_t(y) * s) >> 17;
}

// Points packed as two 16-bit lanes (x low, y high), for the rows of pmaddwd.
inline std::uint32_t packPoint(const EdgePoint& p) { return p.x | (p.y << 16); }

// Counts of one theta row, for images whose diagonal is at most 32768 pixels: the 32-bit sum
// D 2^16 + x C + y S is then below 2^32, so it is exact in wrapping unsigned arithmetic, and
// x, y fit 16 bits. With C = 2 (C >> 1) + (C & 1), both halves fit 16-bit lanes and
// x C + y S = 2 (x Ch + y Sh) + (x Cl + y Sl): two pmaddwd per four points.
// Consecutive points often vote for the same cell; they count into K separate copies of the
// row (point k into copy k % K) so that the increments do not wait for each other. The copies
// are summed into `row` and cleared for the next row.
template <int K>
void voteRow(std::uint32_t* row, std::uint32_t* copies, const std::uint32_t* packed,
             std::size_t count, std::uint32_t rhoCells, std::int32_t c, std::int32_t s) {
  const std::uint32_t offset = rhoCells << 16;
  const __m128i high = _mm_set1_epi32(std::int32_t(std::uint32_t(std::uint16_t(c >> 1)) |
                                                   (std::uint32_t(std::uint16_t(s >> 1)) << 16)));
  const __m128i low =
      _mm_set1_epi32(std::int32_t(std::uint32_t(c & 1) | (std::uint32_t(s & 1) << 16)));
  const __m128i base = _mm_set1_epi32(std::int32_t(offset));
  std::uint32_t* h[K];
  for (int q = 0; q < K; ++q) h[q] = K == 1 ? row : copies + std::size_t(q) * rhoCells;
  alignas(16) std::uint32_t cells[8];
  std::size_t k = 0;
  for (; k + 8 <= count; k += 8) {
    for (int half = 0; half < 2; ++half) {
      const __m128i xy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + k + 4 * half));
      const __m128i m1 = _mm_madd_epi16(xy, high), m2 = _mm_madd_epi16(xy, low);
      const __m128i sum = _mm_add_epi32(_mm_add_epi32(base, _mm_add_epi32(m1, m1)), m2);
      _mm_store_si128(reinterpret_cast<__m128i*>(cells + 4 * half), _mm_srli_epi32(sum, 17));
    }
#pragma GCC unroll 8
    for (int v = 0; v < 8; ++v) ++h[v % K][cells[v]];
  }
  for (; k < count; ++k) {
    const std::uint32_t x = packed[k] & 0xffff, y = packed[k] >> 16;
    const std::uint32_t sum = offset + 2 * (x * std::uint32_t(c >> 1) + y * std::uint32_t(s >> 1)) +
                              (x * std::uint32_t(c & 1) + y * std::uint32_t(s & 1));
    ++h[k % K][sum >> 17];
  }
  if (K == 1) return;
  for (std::uint32_t j = 0; j < rhoCells; ++j) {
    std::uint32_t total = 0;
    for (int q = 0; q < K; ++q) total += h[q][j], h[q][j] = 0;
    row[j] = total;
  }
}

// Any image: products in 64 bits. A vote outside the row could only come from a diagonal of
// more than about 150,000 pixels (where the 65535 tables let |x C + y S| / 2^16 reach D); it
// is dropped rather than written outside the accumulator.
void voteRowWide(std::uint32_t* row, const EdgePoint* points, std::size_t count,
                 std::uint32_t rhoCells, std::int32_t c, std::int32_t s) {
  const std::int64_t offset = std::int64_t(rhoCells) << 16;
  for (std::size_t k = 0; k < count; ++k) {
    const std::int64_t j = voteCell(offset, points[k].x, points[k].y, c, s);
    if (j >= 0 && j < std::int64_t(rhoCells)) ++row[j];
  }
}

}  // namespace

double houghTheta(std::uint32_t i, std::uint32_t thetaCells) {
  return SAMPLED_TWO_PI * double(i) / double(thetaCells);
}

std::uint64_t houghRhoCells(std::uint32_t width, std::uint32_t height) {
  const double w = width, h = height;
  return std::uint64_t(std::ceil(std::sqrt(w * w + h * h)));
}

void houghTables(std::int32_t* cosines, std::int32_t* sines, std::uint32_t thetaCells) {
  for (std::uint32_t i = 0; i < thetaCells; ++i) {
    const double theta = houghTheta(i, thetaCells);
    cosines[i] = std::int32_t(std::floor(65535.0 * std::cos(theta)));
    sines[i] = std::int32_t(std::floor(65535.0 * std::sin(theta)));
  }
}

bool polarHough(std::unique_ptr<std::uint32_t[]>& accumulator, std::uint32_t& rhoCells,
                std::uint32_t& maximum, const EdgePoint* points, std::size_t pointCount,
                std::uint32_t width, std::uint32_t height, std::uint32_t thetaCells) {
  const std::uint64_t cells = houghRhoCells(width, height);
  bool valid = points != nullptr && pointCount != 0 && thetaCells != 0 &&
               cells <= std::numeric_limits<std::uint32_t>::max();
  for (std::size_t k = 0; valid && k < pointCount; ++k) {
    valid = points[k].x < width && points[k].y < height;
  }
  if (!valid) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  const std::uint32_t d = std::uint32_t(cells);
  auto cosines = workBuffer<std::int32_t>(thetaCells);
  auto sines = workBuffer<std::int32_t>(thetaCells);
  houghTables(cosines.get(), sines.get(), thetaCells);

  const std::size_t size = std::size_t(thetaCells) * d;
  accumulator.reset();  // before the new one is allocated, so that both are never held
  auto counts = workBuffer<std::uint32_t>(size);
  // Bands of theta rows side by side: every row is counted by one thread from all the points,
  // in their order, so its counts are those of one thread. Each band takes the largest count
  // of its rows.
  const std::size_t bands = bandCount(thetaCells, 1);
  std::vector<std::uint32_t> largest(bands, 0);
  if (d <= 32768) {
    auto packed = workBuffer<std::uint32_t>(pointCount);
    forEachBand(pointCount, MIN_BAND_PIXELS, [&](std::size_t first, std::size_t end) {
      for (std::size_t k = first; k < end; ++k) packed[k] = packPoint(points[k]);
    });
    // Copies of the row pay off once the points outnumber the cells they clear and sum.
    const bool useCopies = pointCount >= 2 * std::size_t(d);
    forEachBandOf(thetaCells, bands, [&](std::size_t b, std::size_t first, std::size_t end) {
      auto copies = zeroedBuffer<std::uint32_t>(useCopies ? 4 * std::size_t(d) : 0);
      for (std::size_t i = first; i < end; ++i) {
        std::uint32_t* row = &counts[i * d];
        if (useCopies) {
          voteRow<4>(row, copies.get(), packed.get(), pointCount, d, cosines[i], sines[i]);
        } else {
          std::memset(row, 0, std::size_t(d) * sizeof(std::uint32_t));
          voteRow<1>(row, copies.get(), packed.get(), pointCount, d, cosines[i], sines[i]);
        }
      }
      largest[b] = largestValue(&counts[first * d], (end - first) * d);
    });
  } else {
    forEachBandOf(thetaCells, bands, [&](std::size_t b, std::size_t first, std::size_t end) {
      std::memset(&counts[first * d], 0, (end - first) * d * sizeof(std::uint32_t));
      for (std::size_t i = first; i < end; ++i) {
        voteRowWide(&counts[i * d], points, pointCount, d, cosines[i], sines[i]);
      }
      largest[b] = largestValue(&counts[first * d], (end - first) * d);
    });
  }
  maximum = *std::max_element(largest.begin(), largest.end());
  rhoCells = d;
  accumulator = std::move(counts);
  return true;
}

std::uint32_t houghHighPassRow(std::uint32_t* out, const std::uint32_t* accumulator,
                               std::uint32_t rhoCells, std::size_t row) {
  const std::size_t d = rhoCells;
  const std::uint32_t* up = accumulator + (row - 1) * d;
  const std::uint32_t* centre = accumulator + row * d;
  const std::uint32_t* down = accumulator + (row + 1) * d;
  std::uint32_t best = 0;
  out[0] = out[d - 1] = 0;
  // In 64 bits, so that no count can overflow the sum; a value above 32 bits is kept at the
  // largest count.
  for (std::size_t j = 1; j + 1 < d; ++j) {
    const std::int64_t v =
        4 * std::int64_t(centre[j]) - centre[j - 1] - centre[j + 1] - up[j] - down[j];
    const std::uint32_t kept =
        std::uint32_t(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::uint32_t>::max()));
    out[j] = kept;
    best = std::max(best, kept);
  }
  return best;
}

namespace {

// Runs rows(first, end) over the interior theta rows [1, T - 1) by bands side by side, each
// band returning the largest filtered value of its rows; the largest of all.
template <typename Rows>
std::uint32_t largestOverInteriorRows(std::uint32_t rhoCells, std::uint32_t thetaCells,
                                      Rows&& rows) {
  const std::size_t interior = thetaCells - 2;
  const std::size_t bands = bandCount(interior, rowGrain(rhoCells));
  std::vector<std::uint32_t> largest(bands, 0);
  forEachBandOf(interior, bands, [&](std::size_t b, std::size_t first, std::size_t end) {
    largest[b] = rows(first + 1, end + 1);
  });
  return *std::max_element(largest.begin(), largest.end());
}

}  // namespace

bool houghHighPassMaximum(const std::uint32_t* accumulator, std::uint32_t rhoCells,
                          std::uint32_t thetaCells, std::uint32_t& filteredMaximum) {
  if (accumulator == nullptr || rhoCells == 0 || thetaCells == 0) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  if (thetaCells < 3) {
    filteredMaximum = 0;
    return true;
  }
  filteredMaximum = largestOverInteriorRows(
      rhoCells, thetaCells, [&](std::size_t first, std::size_t end) {
        auto out = workBuffer<std::uint32_t>(rhoCells);
        std::uint32_t best = 0;
        for (std::size_t i = first; i < end; ++i) {
          best = std::max(best, houghHighPassRow(out.get(), accumulator, rhoCells, i));
        }
        return best;
      });
  return true;
}

bool houghHighPass(std::uint32_t* filtered, const std::uint32_t* accumulator,
                   std::uint32_t rhoCells, std::uint32_t thetaCells,
                   std::uint32_t& filteredMaximum) {
  if (filtered == nullptr || accumulator == nullptr || rhoCells == 0 || thetaCells == 0) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  const std::size_t d = rhoCells;
  std::memset(filtered, 0, d * sizeof(std::uint32_t));
  std::memset(filtered + (thetaCells - 1) * d, 0, d * sizeof(std::uint32_t));
  if (thetaCells < 3) {
    filteredMaximum = 0;
    return true;
  }
  filteredMaximum = largestOverInteriorRows(
      rhoCells, thetaCells, [&](std::size_t first, std::size_t end) {
        std::uint32_t best = 0;
        for (std::size_t i = first; i < end; ++i) {
          best = std::max(best, houghHighPassRow(filtered + i * d, accumulator, rhoCells, i));
        }
        return best;
      });
  return true;
}

}  // namespace vorn
