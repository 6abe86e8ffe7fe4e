// Hough transform on the Gaussian hemisphere: great circles of image lines drawn, weighted,
// into an azimuth x elevation accumulator, and the runs that draw and erase them.
#include "detect/hemisphere_hough.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/parallel.h"
#include "core/status.h"
#include "detect/angles.h"
#include "detect/simd.h"

namespace vorn {

namespace {

std::int64_t clampColumn(std::int64_t k, std::int32_t rowLength) {
  return std::min<std::int64_t>(std::max<std::int64_t>(k, 0), rowLength - 1);
}

// The cells of one run: `count` cells from `first` in the row, then `nextCount` cells from
// `nextFirst` in the row after it.
struct RunSpans {
  std::int64_t first, count, nextFirst, nextCount;
};

// The run from column a to column n, split at its midpoint between the row and the next one,
// computed without branches (the selects become conditional moves):
// - a <= n: m = floor((a + n)/2); cells clamp(a)..clamp(m), then, just after the last cell
//   written, clamp(n) - clamp(m + 1) more;
// - a > n: m = ceil((a + n)/2); cells clamp(a) down to clamp(m), then, going down from just
//   below the last cell written, clamp(m - 1) - clamp(n) more;
// - nothing when a and n are both below 0 or both at or beyond the row length.
// Every index stays within 0..rowLength, the end of an empty span included.
[[gnu::always_inline]] inline RunSpans runSpans(std::int32_t a, std::int32_t n,
                                              std::int32_t rowLength) {
  const bool outside = (a < 0 && n < 0) || (a >= rowLength && n >= rowLength);
  const bool up = a <= n;
  const std::int64_t middle = (std::int64_t(a) + n + (up ? 0 : 1)) >> 1;
  const std::int64_t start = clampColumn(a, rowLength);
  const std::int64_t split = clampColumn(middle, rowLength);
  const std::int64_t end = clampColumn(n, rowLength);
  const std::int64_t more = up ? end - clampColumn(middle + 1, rowLength)
                               : clampColumn(middle - 1, rowLength) - end;
  RunSpans spans;
  spans.first = up ? start : split;
  spans.count = outside ? 0 : (up ? split - start : start - split) + 1;
  spans.nextCount = outside || more < 0 ? 0 : more;
  spans.nextFirst = up ? split + 1 : split - spans.nextCount;
  return spans;
}

// Adds `weight` to `count` cells and raises the maximum to each.
void addCells(std::uint32_t* cells, std::int64_t count, std::uint32_t weight,
              std::uint32_t& maximum) {
  std::uint32_t largest = maximum;
  for (std::int64_t k = 0; k < count; ++k) {
    const std::uint32_t value = cells[k] + weight;
    cells[k] = value;
    largest = value > largest ? value : largest;
  }
  maximum = largest;
}

// Takes `weight` off `count` cells; a cell never wraps below 0, even for votes that an
// unrelated accumulator never had.
void removeCells(std::uint32_t* cells, std::int64_t count, std::uint32_t weight) {
  for (std::int64_t k = 0; k < count; ++k) cells[k] = cells[k] > weight ? cells[k] - weight : 0;
}

// The circle of a line: B = -f dx, C = f dy and v, the signed distance of the principal point
// to the line, all in double from the line's floats. The sign rule (v >= 0) keeps the circle's
// points on the side of the viewing direction.
struct Circle {
  double b, c, v;
};

Circle circleOf(const HemisphereCamera& camera, const MainLine& line) {
  const double cx = camera.cx, cy = camera.cy, f = camera.f;
  double v = (double(line.px) - cx) * double(line.dy) - (double(line.py) - cy) * double(line.dx);
  double b = -f * double(line.dx);
  double c = f * double(line.dy);
  if (v < 0.0) {
    v = -v;
    b = -b;
    c = -c;
  }
  return Circle{b, c, v};
}

// e = floor(E H / sqrt(H^2 + v^2)) for the row of azimuth (cos phi, sin phi), in double, the
// product E H first and then the quotient, held within -E..E. A line through the principal
// point (v = 0) has the quotient exactly +E or -E (sqrt(H^2) is |H|), which the rounded
// product E H could miss by an ulp, so it is taken directly. With also H = 0 (the azimuth runs
// along such a line) the whole meridian lies on the circle and the row takes its horizon
// point, e = 0.
[[gnu::always_inline]] inline std::int32_t circleElevation(const Circle& circle, float cosPhi,
                                                          float sinPhi, double cells) {
  const double h = circle.b * double(sinPhi) + circle.c * double(cosPhi);
  double q;
  if (circle.v == 0.0) {
    q = h > 0.0 ? cells : (h < 0.0 ? -cells : 0.0);
  } else {
    q = cells * h / std::sqrt(h * h + circle.v * circle.v);
    if (q != q) q = 0.0;  // v^2 below the smallest double with H = 0
  }
  q = std::min(std::max(q, -cells), cells);
  return std::int32_t(std::floor(q));
}

void scalarColumns(const HemisphereGrid& grid, const Circle& circle, std::int32_t* columns) {
  const double cells = double(grid.elevationCells);
  const std::size_t rows = grid.cosAzimuth.size();
  for (std::size_t r = 0; r < rows; ++r) {
    columns[r] =
        circleElevation(circle, grid.cosAzimuth[r], grid.sinAzimuth[r], cells) + grid.half;
  }
}

#if VORN_SSE2
// floor(E H / sqrt(H^2 + v^2)) of two rows, for v > 0: the same correctly rounded operations
// in the same order as circleElevation, so the same cells. Returns the two columns in the low
// two 32-bit lanes.
inline __m128i elevationPair(__m128d b, __m128d c, __m128d v2, __m128d cells, __m128d lower,
                             __m128d cosines, __m128d sines) {
  const __m128d h = _mm_add_pd(_mm_mul_pd(b, sines), _mm_mul_pd(c, cosines));
  __m128d q = _mm_div_pd(_mm_mul_pd(cells, h), _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(h, h), v2)));
  q = _mm_and_pd(q, _mm_cmpord_pd(q, q));  // no value: 0
  q = _mm_min_pd(_mm_max_pd(q, lower), cells);
  // floor: truncate, then step down where truncation went up (negative fractions).
  const __m128i truncated = _mm_cvttpd_epi32(q);
  const __m128d up = _mm_cmpgt_pd(_mm_cvtepi32_pd(truncated), q);
  return _mm_add_epi32(truncated, _mm_shuffle_epi32(_mm_castpd_si128(up), _MM_SHUFFLE(3, 3, 2, 0)));
}

void vectorColumns(const HemisphereGrid& grid, const Circle& circle, std::int32_t* columns) {
  if (circle.v == 0.0) {
    scalarColumns(grid, circle, columns);
    return;
  }
  const float* cosines = grid.cosAzimuth.data();
  const float* sines = grid.sinAzimuth.data();
  const std::size_t rows = grid.cosAzimuth.size();  // a multiple of four
  const __m128d b = _mm_set1_pd(circle.b), c = _mm_set1_pd(circle.c);
  const __m128d v2 = _mm_set1_pd(circle.v * circle.v);
  const __m128d cells = _mm_set1_pd(double(grid.elevationCells));
  const __m128d lower = _mm_set1_pd(-double(grid.elevationCells));
  const __m128i half = _mm_set1_epi32(grid.half);
  for (std::size_t r = 0; r < rows; r += 4) {
    const __m128 cos4 = _mm_loadu_ps(cosines + r), sin4 = _mm_loadu_ps(sines + r);
    const __m128i low = elevationPair(b, c, v2, cells, lower, _mm_cvtps_pd(cos4),
                                      _mm_cvtps_pd(sin4));
    const __m128i high = elevationPair(b, c, v2, cells, lower,
                                       _mm_cvtps_pd(_mm_movehl_ps(cos4, cos4)),
                                       _mm_cvtps_pd(_mm_movehl_ps(sin4, sin4)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + r),
                     _mm_add_epi32(_mm_unpacklo_epi64(low, high), half));
  }
}
#endif

// runSpans for a step between two columns that are both in the row (0 <= a, n < rowLength),
// where no clamping can happen: the same spans with fewer operations.
[[gnu::always_inline]] inline RunSpans interiorSpans(std::int32_t a, std::int32_t n) {
  const bool up = a <= n;
  const std::int32_t middle = (a + n + (up ? 0 : 1)) >> 1;
  const std::int32_t more = up ? n - 1 - middle : middle - 1 - n;
  RunSpans spans;
  spans.first = up ? a : middle;
  spans.count = (up ? middle - a : a - middle) + 1;
  spans.nextFirst = up ? middle + 1 : n + 1;
  spans.nextCount = more < 0 ? 0 : more;
  return spans;
}

// The spans of the step between two of a circle's columns, which never exceed rowLength - 1
// but can lie below 0 (the other hemisphere).
[[gnu::always_inline]] inline RunSpans circleSpans(std::int32_t a, std::int32_t n,
                                                 std::int32_t rowLength) {
  return (a | n) >= 0 ? interiorSpans(a, n) : runSpans(a, n, rowLength);
}

// Marks the cells [first, end) of a difference array: the weight comes in at the first cell
// and goes out after the last.
[[gnu::always_inline]] inline void markSpan(std::uint32_t* marks, std::int64_t first,
                                            std::int64_t end, std::uint32_t weight) {
  marks[first] += weight;
  marks[end] -= weight;
}

// Marks the steps r - 1 -> r, r in [firstStep, endStep), of one circle (its columns) into the
// difference array `marks` (row-major, rows of rowLength). A row gets the second span of the
// step into it and the first span of the step out of it. The two normally touch (the circle
// is continuous) or the first is empty, and are then marked as one span without a branch;
// only where they do not (a turn of the circle, clamped columns) are they marked apart.
void markCircle(std::uint32_t* marks, std::int32_t rowLength, const std::int32_t* columns,
                std::int32_t firstStep, std::int32_t endStep, std::uint32_t weight) {
  const std::size_t length = std::size_t(rowLength);
  std::uint32_t* row = marks + std::size_t(firstStep - 1) * length;
  const RunSpans firstSpans =
      circleSpans(columns[firstStep - 1], columns[firstStep], rowLength);
  markSpan(row, firstSpans.first, firstSpans.first + firstSpans.count, weight);
  std::int64_t carriedFirst = firstSpans.nextFirst;
  std::int64_t carriedEnd = firstSpans.nextFirst + firstSpans.nextCount;
  for (std::int32_t r = firstStep + 1; r < endStep; ++r) {
    row += length;
    const std::int32_t a = columns[r - 1], n = columns[r];
    if ((a & n) < 0) {
      if (carriedEnd > carriedFirst) markSpan(row, carriedFirst, carriedEnd, weight);
      carriedFirst = carriedEnd = 0;
      continue;
    }
    const RunSpans spans = circleSpans(a, n, rowLength);
    const std::int64_t first = spans.first, end = spans.first + spans.count;
    const bool none = carriedEnd <= carriedFirst;
    if (none || carriedEnd == first || end == carriedFirst) {
      markSpan(row, none ? first : std::min(first, carriedFirst),
               none ? end : std::max(end, carriedEnd), weight);
    } else {
      markSpan(row, carriedFirst, carriedEnd, weight);
      markSpan(row, first, end, weight);
    }
    carriedFirst = spans.nextFirst;
    carriedEnd = spans.nextFirst + spans.nextCount;
  }
  if (carriedEnd > carriedFirst) markSpan(row + length, carriedFirst, carriedEnd, weight);
}

// Turns `count` marks into cells: each cell becomes `votes`, the running sum of the marks up
// to it (carried in and out), and `largest` rises to the largest cell.
void runningSum(std::uint32_t* cells, std::size_t count, std::uint32_t& votes,
                std::uint32_t& largest) {
  std::size_t k = 0;
#if VORN_SSE2
  // Four cells at a time: a prefix sum within the vector, plus the carry of the cells before.
  __m128i carry = _mm_set1_epi32(std::int32_t(votes));
  LaneMaximum best(largest);
  for (; k + 4 <= count; k += 4) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + k));
    x = _mm_add_epi32(x, _mm_slli_si128(x, 4));
    x = _mm_add_epi32(x, _mm_slli_si128(x, 8));
    x = _mm_add_epi32(x, carry);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + k), x);
    carry = _mm_shuffle_epi32(x, 0xFF);
    best.take(x);
  }
  votes = std::uint32_t(_mm_cvtsi128_si32(carry));
  largest = best.largest();
#endif
  for (; k < count; ++k) {
    votes += cells[k];
    cells[k] = votes;
    largest = votes > largest ? votes : largest;
  }
}

}  // namespace

HemisphereCamera hemisphereCamera(std::uint32_t width, std::uint32_t height) {
  HemisphereCamera camera;
  camera.cx = float(width) / 2.0f - 0.25f;
  camera.cy = float(height) / 2.0f - 0.25f;
  camera.f = std::min(camera.cx, camera.cy);
  return camera;
}

double hemisphereAzimuth(std::int32_t k, std::int32_t azimuthCells) {
  return SAMPLED_TWO_PI * double(k) / double(azimuthCells);
}

void circleColumns(const HemisphereGrid& grid, const MainLine& line, std::int32_t* columns) {
#if VORN_SSE2
  vectorColumns(grid, circleOf(grid.camera, line), columns);
#else
  scalarColumns(grid, circleOf(grid.camera, line), columns);
#endif
}

void circleColumnsScalar(const HemisphereGrid& grid, const MainLine& line,
                         std::int32_t* columns) {
  scalarColumns(grid, circleOf(grid.camera, line), columns);
}

bool validHemisphereLayout(std::int32_t elevationCells, std::int32_t azimuthCells,
                           std::int32_t windowSize) {
  if (elevationCells <= 0 || azimuthCells <= 0 || windowSize < 3 || windowSize % 2 == 0) {
    return false;
  }
  // Far beyond any accumulator that memory could hold; it keeps column sums within 32 bits.
  const std::int64_t largest = std::int64_t(1) << 24;
  return std::int64_t(elevationCells) + windowSize - 1 <= largest &&
         std::int64_t(azimuthCells) + windowSize - 1 <= largest;
}

HemisphereGrid makeHemisphereGrid(std::int32_t elevationCells, std::int32_t azimuthCells,
                                  std::int32_t windowSize, std::uint32_t width,
                                  std::uint32_t height) {
  HemisphereGrid grid;
  grid.elevationCells = elevationCells;
  grid.azimuthCells = azimuthCells;
  grid.windowSize = windowSize;
  grid.half = (windowSize - 1) / 2;
  grid.rowLength = elevationCells + windowSize - 1;
  grid.rowCount = azimuthCells + windowSize - 1;
  grid.camera = hemisphereCamera(width, height);
  // Padded to whole groups of four rows for circleColumns; the padding is never drawn.
  const std::size_t padded = (std::size_t(grid.rowCount) + 3) / 4 * 4;
  grid.cosAzimuth.assign(padded, 1.0f);
  grid.sinAzimuth.assign(padded, 0.0f);
  for (std::int32_t r = 0; r < grid.rowCount; ++r) {
    const double phi = hemisphereAzimuth(r - grid.half, azimuthCells);
    grid.cosAzimuth[std::size_t(r)] = float(std::cos(phi));
    grid.sinAzimuth[std::size_t(r)] = float(std::sin(phi));
  }
  return grid;
}

void addRun(std::int32_t a, std::int32_t n, std::uint32_t* row, std::int32_t rowLength,
            std::uint32_t& maximum, std::uint32_t weight) {
  const RunSpans spans = runSpans(a, n, rowLength);
  addCells(row + spans.first, spans.count, weight, maximum);
  addCells(row + rowLength + spans.nextFirst, spans.nextCount, weight, maximum);
}

void removeRun(std::int32_t a, std::int32_t n, std::uint32_t* row, std::int32_t rowLength,
               std::uint32_t weight) {
  const RunSpans spans = runSpans(a, n, rowLength);
  removeCells(row + spans.first, spans.count, weight);
  removeCells(row + rowLength + spans.nextFirst, spans.nextCount, weight);
}

// The fewest lines whose votes are removed side by side, and the rows of a band then.
constexpr std::size_t SIDE_BY_SIDE_REMOVAL_LINES = 64;
constexpr std::size_t REMOVAL_BAND_ROWS = 32;

void removeLineCircles(std::uint32_t* accumulator, const HemisphereGrid& grid,
                       const MainLine* lines, const std::uint32_t* weights, std::size_t count) {
  // The circles' columns line by line side by side, then the cells by bands of rows side by
  // side: a band takes, of every line, the first span of each step out of its rows and the
  // second span of each step into them. A cell loses max(0, votes - the weights taken from it)
  // whatever the order of the subtractions, so the cells are those of removing the lines one
  // after the other.
  // Fewer lines are removed on one thread: starting the others would cost more than it saves.
  const bool sideBySide = count >= SIDE_BY_SIDE_REMOVAL_LINES;
  const std::size_t stride = grid.cosAzimuth.size();
  std::vector<std::int32_t> columns(count * stride);
  const auto findColumns = [&](std::size_t i) {
    circleColumns(grid, lines[i], &columns[i * stride]);
  };
  if (sideBySide) {
    forEachItem(count, findColumns);
  } else {
    for (std::size_t i = 0; i < count; ++i) findColumns(i);
  }
  const std::size_t length = std::size_t(grid.rowLength);
  const std::int32_t rowCount = grid.rowCount;
  // Narrow bands: most of a circle's cells lie in the few rows where it runs steeply.
  const std::size_t grain = sideBySide ? REMOVAL_BAND_ROWS : std::size_t(rowCount);
  forEachBand(std::size_t(rowCount), grain, [&](std::size_t first, std::size_t end) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::int32_t* circle = &columns[i * stride];
      const std::uint32_t weight = weights != nullptr ? weights[i] : 1u;
      for (std::int32_t q = std::int32_t(first); q < std::int32_t(end); ++q) {
        std::uint32_t* row = accumulator + std::size_t(q) * length;
        // The same cells as removeRun, as hemisphereHough marked them; both ends on the other
        // hemisphere: nothing drawn.
        if (q + 1 < rowCount) {
          const std::int32_t a = circle[q], n = circle[q + 1];
          if ((a & n) >= 0) {
            const RunSpans spans = circleSpans(a, n, grid.rowLength);
            removeCells(row + spans.first, spans.count, weight);
          }
        }
        if (q >= 1) {
          const std::int32_t a = circle[q - 1], n = circle[q];
          if ((a & n) >= 0) {
            const RunSpans spans = circleSpans(a, n, grid.rowLength);
            removeCells(row + spans.nextFirst, spans.nextCount, weight);
          }
        }
      }
    }
  });
}

bool hemisphereHough(std::unique_ptr<std::uint32_t[]>& accumulator, std::uint32_t& maximum,
                     const MainLine* lines, const std::uint32_t* contributions,
                     std::uint32_t lineCount, std::int32_t elevationCells,
                     std::int32_t azimuthCells, std::int32_t windowSize, std::uint32_t width,
                     std::uint32_t height) {
  if (lines == nullptr || lineCount == 0 || width == 0 || height == 0 ||
      !validHemisphereLayout(elevationCells, azimuthCells, windowSize)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  const HemisphereGrid grid =
      makeHemisphereGrid(elevationCells, azimuthCells, windowSize, width, height);
  const std::size_t cells = std::size_t(grid.rowCount) * std::size_t(grid.rowLength);
  const std::size_t length = std::size_t(grid.rowLength);
  // The runs are first marked in the row-major array as a difference array: a span's weight
  // comes in at its first cell and goes out after its last, and a running sum then gives every
  // cell its votes. This keeps the walk free of data-dependent branches. The circles' columns
  // are found first, line by line side by side; then the steps are marked band of rows by
  // band of rows, every line into one band before the next band, so that the band being
  // marked stays in the cache. The bands are marked side by side, first the even ones, then
  // the odd ones: a band of steps [s, e) marks rows s - 1 .. e - 1 and the first cell of row
  // e, which no other band of its parity touches. As votes only add up (in 32-bit wrapping
  // arithmetic, in any order), the cells and the maximum are those of adding the runs cell by
  // cell (addRun), line after line. The cell past the end takes the closing mark of a span
  // ending on the last cell.
  accumulator.reset();
  accumulator.reset(new std::uint32_t[cells + 1]);
  std::uint32_t* marks = accumulator.get();
  std::memset(marks, 0, (cells + 1) * sizeof(std::uint32_t));
  constexpr std::int32_t BAND = 64;  // rows
  const std::size_t stride = grid.cosAzimuth.size();
  std::vector<std::int32_t> columns(std::size_t(lineCount) * stride);
  std::vector<std::uint32_t> weights(lineCount);
  forEachItem(lineCount, [&](std::size_t i) {
    circleColumns(grid, lines[i], &columns[i * stride]);
    weights[i] = contributions != nullptr ? contributions[i] : 1u;
  });
  const std::size_t bandTotal = std::size_t(grid.rowCount - 1 + BAND - 1) / BAND;
  for (std::size_t parity = 0; parity < 2; ++parity) {
    forEachBand((bandTotal + 1 - parity) / 2, 1, [&](std::size_t first, std::size_t end) {
      for (std::size_t q = first; q < end; ++q) {
        // Band [bandStart, bandEnd) holds the steps from row r - 1 to row r.
        const std::int32_t bandStart = 1 + std::int32_t(2 * q + parity) * BAND;
        const std::int32_t bandEnd = std::min(bandStart + BAND, grid.rowCount);
        for (std::uint32_t i = 0; i < lineCount; ++i) {
          markCircle(marks, grid.rowLength, &columns[i * stride], bandStart, bandEnd,
                     weights[i]);
        }
      }
    });
  }
  // The running sum by bands of rows side by side: each band starts from the sum of the marks
  // before it.
  const std::size_t rowCount = std::size_t(grid.rowCount);
  const std::size_t sumBands = bandCount(rowCount, rowGrain(length));
  std::vector<std::uint32_t> carried(sumBands, 0), bandLargest(sumBands, 0);
  forEachBandOf(rowCount, sumBands, [&](std::size_t b, std::size_t first, std::size_t end) {
    std::uint32_t total = 0;
    for (std::size_t k = first * length; k < end * length; ++k) total += marks[k];
    carried[b] = total;
  });
  std::uint32_t before = 0;
  for (std::uint32_t& sum : carried) {
    const std::uint32_t band = sum;
    sum = before;
    before += band;
  }
  forEachBandOf(rowCount, sumBands, [&](std::size_t b, std::size_t first, std::size_t end) {
    std::uint32_t votes = carried[b], best = 0;
    runningSum(marks + first * length, (end - first) * length, votes, best);
    bandLargest[b] = best;
  });
  const std::uint32_t largest = *std::max_element(bandLargest.begin(), bandLargest.end());
  maximum = largest;
  return true;
}

}  // namespace vorn
