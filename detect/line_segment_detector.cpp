// Line segment detection by region growing on the level-line orientation, rectangle fitting and
// a-contrario validation.
//
// The working picture is the input blurred and reduced by `scale`. Its gradient is taken on
// 2 x 2 blocks, so that the gradient of cell (x, y) belongs to the point (x + 0.5, y + 0.5) of
// the working picture and the last row and column have none. Each cell keeps the unit vector of
// its level-line (the gradient turned by a right angle) or zero where the gradient is too weak to
// give an orientation. Cells are visited from the strongest gradient down (a counting sort into
// bins); each free cell seeds a region of 8-connected free cells whose level-line lies within the
// angle tolerance of the region's mean orientation. The region becomes a rectangle (centre of
// mass and principal axis of its cells weighted by gradient magnitude), and the rectangle is kept
// when its number of false alarms NFA = Ntests * B(n, k, p) is at most epsilon, where n cells lie
// in the rectangle, k of them are aligned with it to within p * 180 degrees, B is the binomial
// tail and Ntests = (N M)^(5/2) * 11 counts the rectangles of an N x M picture and the 11
// precisions that may be tried for each.
#include "detect/line_segment_detector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "core/image_limits.h"
#include "core/parallel.h"
#include "core/status.h"
#include "detect/simd.h"
#include "detect/work_buffer.h"

namespace vorn {

VORN_REQUIRE_SSE2("The line segment detector");

float LineSegment::length() const {
  return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
}

namespace {

constexpr double PI = std::numbers::pi;
constexpr double LN10 = std::numbers::ln10;

// Precisions the validation may try for one rectangle: its own and five finer ones twice.
constexpr int PRECISIONS_TRIED = 11;
// Steps of each stage of the rectangle improvement.
constexpr int IMPROVEMENT_STEPS = 5;
// The improvement narrows a rectangle by this much a step, down to the narrowest rectangle.
constexpr double WIDTH_STEP = 0.5;
constexpr double MIN_RECT_WIDTH = 1.0;
// Each step of the radius reduction keeps the cells within this share of the last radius.
constexpr double RADIUS_REDUCTION = 0.75;
// Gaussian taps reach this many standard deviations out.
constexpr double GAUSSIAN_REACH = 3.0;
// Relative accuracy of the binomial tail: its log10 is then right to about 4e-4.
constexpr double TAIL_ACCURACY = 1e-3;
// Bits set in a 4-bit mask.
constexpr std::uint8_t BITS_SET[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
// How many seeds ahead the neighbourhood of a seed is fetched into the cache.
constexpr std::size_t SEED_PREFETCH = 8;
// The fewest cells worth a band of their own in the ordering (each band has its own bins).
constexpr std::size_t MIN_ORDER_BAND_CELLS = std::size_t(1) << 14;
// Cell positions exactly on a rectangle's side count as inside.
constexpr double SIDE_SLACK = 1e-9;

// The unit level-line vector of a cell in 16-bit fixed point of this unit, zero for a cell
// without orientation: one 32-bit word a cell, so that a multiply-add of 16-bit pairs gives the
// dot products of four cells with a direction at once.
constexpr float DIRECTION_UNIT = 16384.0f;
struct Direction {
  std::int16_t x, y;
};
constexpr Direction NO_DIRECTION = {0, 0};

// A direction packed as a Direction word, for the multiply-add.
std::int32_t packedDirection(double x, double y) {
  return std::int32_t(std::uint32_t(std::uint16_t(std::int16_t(std::lrint(x * DIRECTION_UNIT)))) |
                      std::uint32_t(std::uint16_t(std::int16_t(std::lrint(y * DIRECTION_UNIT))))
                          << 16);
}

// A cell of a region: 16 bits a coordinate hold any side the tool takes (MAX_IMAGE_SIDE).
struct Cell {
  std::int16_t x, y;
};
static_assert(MAX_IMAGE_SIDE <= 32767);

// A rectangle: its centre line from (x1, y1) to (x2, y2) along the unit direction (dx, dy), its
// width, and the precision p (fraction of 180 degrees) of its alignment test with cos(p pi).
struct Rect {
  double x1, y1, x2, y2;
  double dx, dy;
  double width;
  double p;
  double cosTolerance;
  double logP, logQ;  // natural logarithms of p and 1 - p
};

// (Distances of at most a few thousand pixels: no need for hypot's care of overflow.)
double rectLength(const Rect& rect) {
  const double dx = rect.x2 - rect.x1, dy = rect.y2 - rect.y1;
  return std::sqrt(dx * dx + dy * dy);
}

void setPrecision(Rect& rect, double p) {
  rect.p = p;
  rect.cosTolerance = std::cos(p * PI);
  rect.logP = std::log(p), rect.logQ = std::log1p(-p);
}

// Mirrors an index into 0..size-1 (size >= 1), repeatedly for taps wider than the picture.
std::int64_t mirror(std::int64_t i, std::int64_t size) {
  while (i < 0 || i >= size) i = i < 0 ? -i - 1 : 2 * size - 1 - i;
  return i;
}

// The Gaussian taps of a reduction to `outSize` samples: output sample i, whose
// centre lies at (i + 0.5) / scale - 0.5 of the input, weighs inputs first[i] .. first[i] + count
// - 1 by weights[i * count ..].
struct Taps {
  std::int32_t count = 0;
  std::unique_ptr<std::int32_t[]> first;
  std::unique_ptr<float[]> weights;
};

Taps gaussianTaps(std::uint32_t outSize, double scale, double sigma) {
  Taps taps;
  const std::int32_t reach = std::int32_t(std::ceil(GAUSSIAN_REACH * sigma));
  taps.count = 2 * reach + 2;
  taps.first = workBuffer<std::int32_t>(outSize);
  taps.weights = workBuffer<float>(std::size_t(outSize) * taps.count);
  for (std::uint32_t i = 0; i < outSize; ++i) {
    const double centre = (i + 0.5) / scale - 0.5;
    const std::int32_t first = std::int32_t(std::floor(centre)) - reach;
    taps.first[i] = first;
    float* weights = taps.weights.get() + std::size_t(i) * taps.count;
    double sum = 0.0;
    for (std::int32_t t = 0; t < taps.count; ++t) {
      const double d = (first + t - centre) / sigma;
      weights[t] = float(std::exp(-0.5 * d * d));
      sum += weights[t];
    }
    for (std::int32_t t = 0; t < taps.count; ++t) weights[t] = float(weights[t] / sum);
  }
  return taps;
}

// The same taps for groups of four outputs, to be computed side by side: group g reads inputs
// first[g] .. first[g] + span - 1, input k of it weighing weights[(g * span + k) * 4 + lane] in
// output 4 g + lane (zero outside that output's taps, and for lanes past the last output).
struct GroupTaps {
  std::int32_t span = 0;
  std::uint32_t groups = 0;
  std::unique_ptr<std::int32_t[]> first;
  std::unique_ptr<float[]> weights;
};

GroupTaps groupTaps(const Taps& taps, std::uint32_t outSize) {
  GroupTaps grouped;
  grouped.groups = (outSize + 3) / 4;
  for (std::uint32_t g = 0; g < grouped.groups; ++g) {
    const std::uint32_t last = std::min(outSize - 1, 4 * g + 3);
    grouped.span = std::max(grouped.span, taps.first[last] - taps.first[4 * g] + taps.count);
  }
  grouped.first = workBuffer<std::int32_t>(grouped.groups);
  grouped.weights = zeroedBuffer<float>(std::size_t(grouped.groups) * grouped.span * 4);
  for (std::uint32_t g = 0; g < grouped.groups; ++g) {
    grouped.first[g] = taps.first[4 * g];
    float* weights = grouped.weights.get() + std::size_t(g) * grouped.span * 4;
    for (std::uint32_t lane = 0; lane < 4 && 4 * g + lane < outSize; ++lane) {
      const std::uint32_t i = 4 * g + lane;
      const std::int32_t offset = taps.first[i] - grouped.first[g];
      for (std::int32_t t = 0; t < taps.count; ++t)
        weights[(offset + t) * 4 + lane] = taps.weights[std::size_t(i) * taps.count + t];
    }
  }
  return grouped;
}

// out[x] = sum over t of weights[t] * rows[t][x], x < width, the rows bytes.
void weighRows(float* out, const std::uint8_t* const* rows, const float* weights,
               std::int32_t count, std::uint32_t width) {
  std::uint32_t x = 0;
  const __m128i zero = _mm_setzero_si128();
  for (; x + 16 <= width; x += 16) {
    __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    for (std::int32_t t = 0; t < count; ++t) {
      const __m128 w = _mm_set1_ps(weights[t]);
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + x));
      const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
      a0 = _mm_add_ps(a0, _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero))));
      a1 = _mm_add_ps(a1, _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero))));
      a2 = _mm_add_ps(a2, _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero))));
      a3 = _mm_add_ps(a3, _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero))));
    }
    _mm_storeu_ps(out + x, a0);
    _mm_storeu_ps(out + x + 4, a1);
    _mm_storeu_ps(out + x + 8, a2);
    _mm_storeu_ps(out + x + 12, a3);
  }
  for (; x < width; ++x) {
    float sum = 0.0f;
    for (std::int32_t t = 0; t < count; ++t) sum += weights[t] * float(rows[t][x]);
    out[x] = sum;
  }
}

// out[i] for i < outWidth from a row read at any index the groups reach.
void weighColumns(float* out, const float* row, const GroupTaps& taps, std::uint32_t outWidth) {
  for (std::uint32_t g = 0; g < taps.groups; ++g) {
    const float* in = row + taps.first[g];
    const float* weights = taps.weights.get() + std::size_t(g) * taps.span * 4;
    __m128 sum = _mm_setzero_ps();
    for (std::int32_t k = 0; k < taps.span; ++k)
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(weights + 4 * k), _mm_set1_ps(in[k])));
    if (4 * g + 4 <= outWidth) {
      _mm_storeu_ps(out + 4 * g, sum);
    } else {
      float lanes[4];
      _mm_storeu_ps(lanes, sum);
      for (std::uint32_t i = 4 * g; i < outWidth; ++i) out[i] = lanes[i - 4 * g];
    }
  }
}

// The rows of the working picture, any row on its own (so that bands of rows can be made side
// by side): the input as floats when scale is 1, else blurred and reduced. The taps are shared;
// each band brings its own Scratch.
class WorkingPicture {
 public:
  WorkingPicture(const std::uint8_t* gray, std::uint32_t width, std::uint32_t height,
                 double scale, double sigma, std::uint32_t outWidth, std::uint32_t outHeight)
      : gray_(gray), width_(width), height_(height), outWidth_(outWidth), reduce_(scale < 1.0) {
    if (!reduce_) return;
    columns_ = groupTaps(gaussianTaps(outWidth, scale, sigma), outWidth);
    rows_ = gaussianTaps(outHeight, scale, sigma);
    // The horizontal pass reads a mirrored margin wide enough for every group, so that no tap
    // needs a bounds check.
    margin_ = columns_.span + 4;
  }

  // A band's buffers: the vertical pass of one input row with its margins, and the rows it
  // weighs.
  struct Scratch {
    std::unique_ptr<float[]> padded;
    std::unique_ptr<const std::uint8_t*[]> rowPointers;
  };

  Scratch scratch() const {
    Scratch s;
    if (reduce_) {
      s.padded = workBuffer<float>(std::size_t(width_) + 2 * std::size_t(margin_));
      s.rowPointers = workBuffer<const std::uint8_t*>(std::size_t(rows_.count));
    }
    return s;
  }

  // Row j of the working picture into out (outWidth floats).
  void row(std::uint32_t j, float* out, Scratch& scratch) const {
    if (!reduce_) {
      const std::uint8_t* rows[1] = {gray_ + std::size_t(j) * width_};
      const float one[1] = {1.0f};
      weighRows(out, rows, one, 1, width_);
      return;
    }
    // Vertical pass first, over whole input rows (contiguous), then horizontal on that row.
    float* vertical = scratch.padded.get() + margin_;
    for (std::int32_t t = 0; t < rows_.count; ++t) {
      scratch.rowPointers[t] = gray_ + std::size_t(mirror(rows_.first[j] + t, height_)) * width_;
    }
    weighRows(vertical, scratch.rowPointers.get(), rows_.weights.get() + std::size_t(j) * rows_.count,
              rows_.count, width_);
    for (std::int32_t m = 1; m <= margin_; ++m) {
      vertical[-m] = vertical[mirror(-m, width_)];
      vertical[width_ - 1 + m] = vertical[mirror(std::int64_t(width_) - 1 + m, width_)];
    }
    weighColumns(out, vertical, columns_, outWidth_);
  }

 private:
  const std::uint8_t* gray_;
  std::uint32_t width_, height_, outWidth_;
  bool reduce_;
  GroupTaps columns_;
  Taps rows_;
  std::int32_t margin_ = 0;
};

// -log10 of the number of false alarms of a rectangle of n cells with k aligned at its precision p,
// among 10^logTests tests: the binomial tail B(n, k, p) from its first term by log-gamma (no
// factorial or power that could overflow), then the next terms by their ratio to the one before
// until what is left is negligible.
double logNfa(std::int64_t n, std::int64_t k, const Rect& rect, double logTests) {
  const double p = rect.p;
  if (n <= 0 || k <= 0) return -logTests;
  if (k >= n) return -logTests - double(n) * rect.logP / LN10;
  // At most the expected count aligned: the tail is between about a third and 1, no better than
  // chance; it is taken as 1.
  if (double(k) <= double(n) * p) return -logTests;
  const double q = 1.0 - p;
  const double logFirst = std::lgamma(double(n) + 1.0) - std::lgamma(double(k) + 1.0) -
                          std::lgamma(double(n - k) + 1.0) + double(k) * rect.logP +
                          double(n - k) * rect.logQ;
  // The terms after the first, relative to it, fall at a falling ratio (k > n p).
  double sum = 1.0, term = 1.0;
  const double odds = p / q;
  for (std::int64_t j = k; j < n; ++j) {
    const double ratio = double(n - j) / double(j + 1) * odds;
    term *= ratio;
    sum += term;
    if (ratio < 1.0 && term * ratio / (1.0 - ratio) < TAIL_ACCURACY * sum) break;
  }
  return -logTests - (logFirst + std::log(sum)) / LN10;
}

class Detector {
 public:
  Detector(const LineSegmentOptions& options, std::uint32_t width, std::uint32_t height)
      : options_(options),
        width_(width),
        height_(height),
        stride_(std::size_t(width) + 2),
        cells_(stride_ * (std::size_t(height) + 2)),
        magnitude_(workBuffer<float>(cells_)),
        direction_(workBuffer<Direction>(cells_)),
        free_(workBuffer<Direction>(cells_)),
        region_(workBuffer<Cell>(std::size_t(width) * height)),
        oriented_(workBuffer<std::uint32_t>(std::size_t(width) * height)) {
    const double tolerance = options.angleTolerance * PI / 180.0;
    cosTolerance_ = std::cos(tolerance);
    precision_ = options.angleTolerance / 180.0;
    threshold_ = float(options.quantization / std::sin(tolerance));
    logTests_ = 2.5 * (std::log10(double(width)) + std::log10(double(height))) +
                std::log10(double(PRECISIONS_TRIED));
    // A region of fewer cells cannot be meaningful even if its rectangle held only its cells,
    // all aligned.
    minRegion_ = std::int64_t((logTests_ - options.logEpsilon) / -std::log10(precision_)) + 1;
    // The margin, and the last row and column (no 2 x 2 block), have no orientation; the rows
    // with a gradient clear their own ends (gradientRow).
    clear(0, stride_);
    clear(index(-1, std::int32_t(height_) - 1), 2 * stride_);
  }

  // Row y of the gradient from rows y and y + 1 of the working picture: magnitudes (zero where
  // at most the threshold), level-line directions, all cells free. Writes row y alone (rows may
  // be made side by side) and returns its largest magnitude.
  float gradientRow(std::uint32_t y, const float* top, const float* bottom) {
    float largest = 0.0f;
    const __m128 half = _mm_set1_ps(0.5f), limit = _mm_set1_ps(threshold_);
    const __m128 unit = _mm_set1_ps(DIRECTION_UNIT), sign = _mm_set1_ps(-0.0f);
    __m128 largest4 = _mm_setzero_ps();
    const std::size_t base = index(0, std::int32_t(y));
    float* magnitude = magnitude_.get() + base;
    Direction* direction = direction_.get() + base;
    std::uint32_t x = 0;
    for (; x + 5 <= width_; x += 4) {
      const __m128 a = _mm_loadu_ps(top + x), b = _mm_loadu_ps(top + x + 1);
      const __m128 c = _mm_loadu_ps(bottom + x), d = _mm_loadu_ps(bottom + x + 1);
      const __m128 gx = _mm_mul_ps(half, _mm_sub_ps(_mm_add_ps(b, d), _mm_add_ps(a, c)));
      const __m128 gy = _mm_mul_ps(half, _mm_sub_ps(_mm_add_ps(c, d), _mm_add_ps(a, b)));
      const __m128 m = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(gx, gx), _mm_mul_ps(gy, gy)));
      const __m128 oriented = _mm_cmpgt_ps(m, limit);
      // (-gy, gx) / m in direction units, zero without orientation.
      const __m128 scaled = _mm_and_ps(oriented, _mm_div_ps(unit, _mm_max_ps(m, limit)));
      const __m128i lx = _mm_cvtps_epi32(_mm_mul_ps(_mm_xor_ps(gy, sign), scaled));
      const __m128i ly = _mm_cvtps_epi32(_mm_mul_ps(gx, scaled));
      const __m128 kept = _mm_and_ps(oriented, m);
      _mm_storeu_ps(magnitude + x, kept);
      largest4 = _mm_max_ps(largest4, kept);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(direction + x),
                       _mm_unpacklo_epi16(_mm_packs_epi32(lx, lx), _mm_packs_epi32(ly, ly)));
    }
    for (; x + 1 < width_; ++x) {
      const float a = top[x], b = top[x + 1], c = bottom[x], d = bottom[x + 1];
      const float gx = 0.5f * ((b + d) - (a + c)), gy = 0.5f * ((c + d) - (a + b));
      const float m = std::sqrt(gx * gx + gy * gy);
      const bool oriented = m > threshold_;
      const float scaled = oriented ? DIRECTION_UNIT / m : 0.0f;
      magnitude[x] = oriented ? m : 0.0f;
      largest = std::max(largest, magnitude[x]);
      direction[x] =
          Direction{std::int16_t(std::lrint(-gy * scaled)), std::int16_t(std::lrint(gx * scaled))};
    }
    float lanes[4];
    _mm_storeu_ps(lanes, largest4);
    for (const float lane : lanes) largest = std::max(largest, lane);
    std::copy(direction, direction + width_ - 1, free_.get() + base);
    clear(index(-1, std::int32_t(y)), 1);
    clear(index(std::int32_t(width_) - 1, std::int32_t(y)), 2);
    return largest;
  }

  // The gradient rows, band by band side by side from the working picture's rows; then the
  // largest magnitude (the bands' in band order) and the list of oriented cells.
  void gradient(const WorkingPicture& picture) {
    const std::size_t rows = std::size_t(height_) - 1;
    const std::size_t bands = bandCount(rows, rowGrain(width_));
    std::vector<float> bandLargest(bands, 0.0f);
    forEachBandOf(rows, bands, [&](std::size_t b, std::size_t first, std::size_t end) {
      WorkingPicture::Scratch scratch = picture.scratch();
      auto above = workBuffer<float>(width_), below = workBuffer<float>(width_);
      picture.row(std::uint32_t(first), above.get(), scratch);
      float largest = 0.0f;
      for (std::size_t y = first; y < end; ++y) {
        picture.row(std::uint32_t(y + 1), below.get(), scratch);
        largest = std::max(largest, gradientRow(std::uint32_t(y), above.get(), below.get()));
        above.swap(below);
      }
      bandLargest[b] = largest;
    });
    for (const float largest : bandLargest) largest_ = std::max(largest_, largest);
    listOriented(rows);
  }

  // The oriented cells of the first `rows` rows, in row order: counted by bands, then each band
  // listing its own at the place the bands before it leave.
  void listOriented(std::size_t rows) {
    const std::size_t bands = bandCount(rows, rowGrain(width_));
    std::vector<std::size_t> offsets(bands + 1, 0);
    forEachBandOf(rows, bands, [&](std::size_t b, std::size_t first, std::size_t end) {
      std::size_t count = 0;
      for (std::size_t y = first; y < end; ++y) {
        const float* magnitude = magnitude_.get() + index(0, std::int32_t(y));
        for (std::uint32_t x = 0; x + 1 < width_; ++x) count += magnitude[x] > 0.0f;
      }
      offsets[b + 1] = count;
    });
    for (std::size_t b = 0; b < bands; ++b) offsets[b + 1] += offsets[b];
    forEachBandOf(rows, bands, [&](std::size_t b, std::size_t first, std::size_t end) {
      // Listed without a branch: a cell without orientation is written over by the next one,
      // or, the last of the band, left in a slot of the row buffer.
      auto listed = workBuffer<std::uint32_t>(width_);
      std::uint32_t* out = oriented_.get() + offsets[b];
      for (std::size_t y = first; y < end; ++y) {
        const std::size_t base = index(0, std::int32_t(y));
        const float* magnitude = magnitude_.get() + base;
        std::size_t count = 0;
        for (std::uint32_t x = 0; x + 1 < width_; ++x) {
          listed[count] = std::uint32_t(base + x);
          count += magnitude[x] > 0.0f;
        }
        std::copy(listed.get(), listed.get() + count, out);
        out += count;
      }
    });
    orientedCount_ = offsets[bands];
  }

  // Cell indices with an orientation, strongest gradient first (bins of equal width up to the
  // largest magnitude; in a bin, in row order): a counting sort of the oriented cells.
  // The bands count their codes apart; the starts then run over the bins in order and, within
  // a bin, over the bands in order, which gives each band's cells the places a single pass
  // would.
  std::unique_ptr<std::uint32_t[]> orderCells() const {
    const std::size_t bins = std::size_t(options_.bins);
    const std::size_t count = orientedCount_;
    const std::size_t bands = bandCount(count, std::max(bins, MIN_ORDER_BAND_CELLS));
    auto starts = zeroedBuffer<std::uint32_t>(bands * bins);
    auto codes = workBuffer<std::uint16_t>(count);
    const float perBin = largest_ > 0.0f ? float(bins) / largest_ : 0.0f;
    forEachBandOf(count, bands, [&](std::size_t b, std::size_t first, std::size_t end) {
      std::uint32_t* bandStarts = starts.get() + b * bins;
      for (std::size_t k = first; k < end; ++k) {
        const float m = magnitude_[oriented_[k]];
        const std::uint16_t code = std::uint16_t(
            bins - 1 - std::min<std::uint32_t>(std::uint32_t(bins - 1), std::uint32_t(m * perBin)));
        codes[k] = code;
        ++bandStarts[code];
      }
    });
    std::uint32_t start = 0;
    for (std::size_t bin = 0; bin < bins; ++bin) {
      for (std::size_t b = 0; b < bands; ++b) {
        const std::uint32_t c = starts[b * bins + bin];
        starts[b * bins + bin] = start;
        start += c;
      }
    }
    auto order = workBuffer<std::uint32_t>(count);
    forEachBandOf(count, bands, [&](std::size_t b, std::size_t first, std::size_t end) {
      std::uint32_t* bandStarts = starts.get() + b * bins;
      for (std::size_t k = first; k < end; ++k) order[bandStarts[codes[k]]++] = oriented_[k];
    });
    return order;
  }

  // The segments, once every gradient row is in, in working coordinates mapped to the input's
  // by x * toInput + inputOffset.
  void detect(std::vector<LineSegment>& segments, double toInput, double inputOffset) {
    const std::unique_ptr<std::uint32_t[]> order = orderCells();
    const std::size_t count = orientedCount_;
    // The rectangles of the grown regions, to be validated.
    std::vector<Rect> candidates;
    for (std::size_t s = 0; s < count; ++s) {
      // The seeds jump about the picture: the rows around a coming one are fetched ahead.
      if (s + SEED_PREFETCH < count) {
        const Direction* ahead = free_.get() + order[s + SEED_PREFETCH];
        _mm_prefetch(reinterpret_cast<const char*>(ahead - stride_), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(ahead + stride_), _MM_HINT_T0);
      }
      const std::uint32_t seed = order[s];
      if (isUsed(seed)) continue;
      const std::uint32_t stride = std::uint32_t(stride_);
      const Cell seedCell{std::int16_t(seed % stride - 1), std::int16_t(seed / stride - 1)};
      double dx, dy;
      std::int64_t size = grow(seedCell, cosTolerance_, dx, dy);
      if (size < minRegion_) continue;
      Rect rect = fit(size, dx, dy);
      if (!refine(seedCell, size, dx, dy, rect)) continue;
      candidates.push_back(rect);
    }
    // The validation reads only the directions, which the growing does not change: the
    // rectangles are improved side by side once every region is grown, and kept in the order
    // they were found.
    std::vector<double> significance(candidates.size());
    forEachItem(candidates.size(),
                [&](std::size_t i) { significance[i] = improve(candidates[i]); });
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (significance[i] <= -options_.logEpsilon) continue;
      const Rect& rect = candidates[i];
      LineSegment segment;
      segment.x0 = float((rect.x1 + 0.5) * toInput + inputOffset);
      segment.y0 = float((rect.y1 + 0.5) * toInput + inputOffset);
      segment.x1 = float((rect.x2 + 0.5) * toInput + inputOffset);
      segment.y1 = float((rect.y2 + 0.5) * toInput + inputOffset);
      segment.width = float(rect.width * toInput);
      segment.logNfa = float(significance[i]);
      segments.push_back(segment);
    }
  }

 private:
  void clear(std::size_t from, std::size_t count) {
    std::fill(magnitude_.get() + from, magnitude_.get() + from + count, 0.0f);
    std::fill(direction_.get() + from, direction_.get() + from + count, NO_DIRECTION);
    std::fill(free_.get() + from, free_.get() + from + count, NO_DIRECTION);
  }

  void setFree(std::size_t cell) { free_[cell] = direction_[cell]; }
  bool isUsed(std::size_t cell) const { return free_[cell].x == 0 && free_[cell].y == 0; }

  std::size_t index(std::int32_t x, std::int32_t y) const {
    return std::size_t(y + 1) * stride_ + std::size_t(x + 1);
  }

  // Grows a region of free cells from `seed` (free) into region_[0..size); the cells become
  // used; (dx, dy) is the region's mean level-line orientation, the direction of the sum s of
  // its cells' unit level-lines. A neighbour joins when its level-line u lies within the
  // tolerance of s: u.s >= cos |s|, that is u.s > 0 and (u.s)^2 >= cos^2 |s|^2 (no root).
  //
  // The eight neighbours of a cell are tested side by side: s, brought into 16 bits by a
  // shift, meets three rows of four free directions in one multiply-add each (a used cell has
  // u = 0 and fails), the squares compared in single precision. The ones that pass join in
  // neighbour order, each after the first tested again against s updated by those before it.
  // Integer sums and exact operations only: the same regions on any processor.
  std::int64_t grow(Cell seed, double cosTolerance, double& dx, double& dy) {
    // s in units of the free directions, from them alone: the growing reads no other array.
    const std::size_t s = index(seed.x, seed.y);
    std::int64_t sx = free_[s].x, sy = free_[s].y;
    region_[0] = seed;
    free_[s] = NO_DIRECTION;
    std::int64_t size = 1;
    const std::ptrdiff_t stride = std::ptrdiff_t(stride_);
    // Neighbour n of the twelve lanes (rows above, at, below; columns -1 .. +2).
    static constexpr std::int32_t LANE_X[12] = {-1, 0, 1, 2, -1, 0, 1, 2, -1, 0, 1, 2};
    static constexpr std::int32_t LANE_Y[12] = {-1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 1};
    constexpr std::uint32_t NEIGHBOUR_LANES = 0x757;  // columns -1 .. +1, the centre left out
    const Direction* free = free_.get();
    std::int32_t* words = reinterpret_cast<std::int32_t*>(free_.get());
    // cos^2 |u|^2 for the unit vectors u of the free directions.
    const float cos2 = float(cosTolerance * cosTolerance * DIRECTION_UNIT * DIRECTION_UNIT);
    // s16: s shifted into 16 bits; limit: cos^2 |u|^2 |s16|^2; both packed for the four lanes.
    std::int32_t x16 = 0, y16 = 0;
    float limit = 0.0f;
    __m128i s16 = _mm_setzero_si128();
    __m128 limit4 = _mm_setzero_ps();
    auto update = [&]() {
      const std::uint64_t big = std::uint64_t(std::max(sx < 0 ? -sx : sx, sy < 0 ? -sy : sy));
      const int bits = big == 0 ? 0 : 64 - __builtin_clzll(big);
      const int shift = std::max(0, bits - 15);
      x16 = std::int32_t(sx >> shift), y16 = std::int32_t(sy >> shift);
      limit = cos2 * (float(x16) * float(x16) + float(y16) * float(y16));
      s16 = _mm_set1_epi32(std::int32_t(std::uint32_t(std::uint16_t(x16)) |
                                        std::uint32_t(std::uint16_t(y16)) << 16));
      limit4 = _mm_set1_ps(limit);
    };
    update();
    const __m128 zero = _mm_setzero_ps();
    for (std::int64_t i = 0; i < size; ++i) {
      const Cell c = region_[i];
      const std::ptrdiff_t centre = std::ptrdiff_t(index(c.x, c.y));
      const Direction* left = free + centre - 1;
      auto passing = [&](const Direction* row) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        const __m128 along = _mm_cvtepi32_ps(_mm_madd_epi16(u, s16));
        const __m128 pass =
            _mm_and_ps(_mm_cmpgt_ps(along, zero), _mm_cmpge_ps(_mm_mul_ps(along, along), limit4));
        return std::uint32_t(_mm_movemask_ps(pass));
      };
      std::uint32_t mask =
          (passing(left - stride) | passing(left) << 4 | passing(left + stride) << 8) &
          NEIGHBOUR_LANES;
      bool first = true;
      while (mask != 0) {
        const int lane = __builtin_ctz(mask);
        mask &= mask - 1;
        const std::size_t q = std::size_t(centre + LANE_Y[lane] * stride + LANE_X[lane]);
        if (!first) {
          const float along = float(std::int32_t(free[q].x) * x16 + std::int32_t(free[q].y) * y16);
          if (!(along > 0.0f && along * along >= limit)) continue;
        }
        first = false;
        sx += free[q].x, sy += free[q].y;
        words[q] = 0;
        region_[size++] = Cell{std::int16_t(c.x + LANE_X[lane]), std::int16_t(c.y + LANE_Y[lane])};
        update();
      }
    }
    const double norm = std::sqrt(double(sx) * double(sx) + double(sy) * double(sy));
    dx = double(sx) / norm, dy = double(sy) / norm;
    return size;
  }

  // The rectangle of region_[0..size): centre of mass and principal axis weighted by gradient
  // magnitude, oriented along the region's (dx, dy); length and width cover the cells.
  Rect fit(std::int64_t size, double dx, double dy) const {
    // Weighted moments in one pass, about the first cell (small numbers: no cancellation).
    const double x0 = region_[0].x, y0 = region_[0].y;
    double sum = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (std::int64_t i = 0; i < size; ++i) {
      const double w = magnitude_[index(region_[i].x, region_[i].y)];
      const double ex = region_[i].x - x0, ey = region_[i].y - y0;
      sum += w, sx += w * ex, sy += w * ey;
      sxx += w * ex * ex, syy += w * ey * ey, sxy += w * ex * ey;
    }
    const double mx = sx / sum, my = sy / sum;
    const double cx = x0 + mx, cy = y0 + my;
    const double xx = sxx - sum * mx * mx, yy = syy - sum * my * my, xy = sxy - sum * mx * my;
    // The principal axis, at half the angle of (xx - yy, 2 xy), without trigonometry; a
    // region without a preferred axis takes the x axis.
    Rect rect;
    const double a = xx - yy, b = 2.0 * xy, r = std::sqrt(a * a + b * b);
    if (r > 0.0) {
      rect.dx = std::sqrt(std::max(0.0, 0.5 * (1.0 + a / r)));
      rect.dy = std::copysign(std::sqrt(std::max(0.0, 0.5 * (1.0 - a / r))), b);
    } else {
      rect.dx = 1.0, rect.dy = 0.0;
    }
    if (rect.dx * dx + rect.dy * dy < 0.0) rect.dx = -rect.dx, rect.dy = -rect.dy;
    double lMin = 0.0, lMax = 0.0, wMin = 0.0, wMax = 0.0;
    for (std::int64_t i = 0; i < size; ++i) {
      const double ex = region_[i].x - cx, ey = region_[i].y - cy;
      const double l = ex * rect.dx + ey * rect.dy, w = ey * rect.dx - ex * rect.dy;
      lMin = std::min(lMin, l), lMax = std::max(lMax, l);
      wMin = std::min(wMin, w), wMax = std::max(wMax, w);
    }
    rect.x1 = cx + lMin * rect.dx, rect.y1 = cy + lMin * rect.dy;
    rect.x2 = cx + lMax * rect.dx, rect.y2 = cy + lMax * rect.dy;
    rect.width = std::max(wMax - wMin, MIN_RECT_WIDTH);
    setPrecision(rect, precision_);
    return rect;
  }

  double density(std::int64_t size, const Rect& rect) const {
    const double length = rectLength(rect);
    return double(size) / (std::max(length, 1.0) * rect.width);
  }

  void release(std::int64_t from, std::int64_t to) {
    for (std::int64_t i = from; i < to; ++i) setFree(index(region_[i].x, region_[i].y));
  }

  // A region too sparse for its rectangle (a curve, or two edges meeting) is first regrown with
  // a tolerance measured on the cells near its seed, then cut to the cells ever closer to the
  // seed, until it fills its rectangle. False when it vanishes first.
  bool refine(Cell seed, std::int64_t& size, double& dx, double& dy, Rect& rect) {
    if (density(size, rect) >= options_.densityThreshold) return true;
    // Spread of the level-line orientations within a rectangle width of the seed, around the
    // region's orientation.
    double sum = 0.0, squares = 0.0;
    std::int64_t near = 0;
    const double radius2 = rect.width * rect.width;
    for (std::int64_t i = 0; i < size; ++i) {
      const double ex = region_[i].x - seed.x, ey = region_[i].y - seed.y;
      if (ex * ex + ey * ey > radius2) continue;
      const std::size_t c = index(region_[i].x, region_[i].y);
      const double ux = direction_[c].x, uy = direction_[c].y;
      const double angle = std::atan2(uy * dx - ux * dy, ux * dx + uy * dy);
      sum += angle, squares += angle * angle, ++near;
    }
    const double mean = sum / double(near);
    const double spread = std::sqrt(std::max(0.0, squares / double(near) - mean * mean));
    const double cosTighter = std::cos(2.0 * spread);
    if (cosTighter > cosTolerance_) {
      release(0, size);
      size = grow(seed, cosTighter, dx, dy);
      if (size < 2) return false;
      rect = fit(size, dx, dy);
      if (density(size, rect) >= options_.densityThreshold) return true;
    }
    // Cut to the cells within a shrinking radius of the seed.
    double radius = std::max(std::hypot(rect.x1 - seed.x, rect.y1 - seed.y),
                             std::hypot(rect.x2 - seed.x, rect.y2 - seed.y));
    while (density(size, rect) < options_.densityThreshold) {
      radius *= RADIUS_REDUCTION;
      const double r2 = radius * radius;
      std::int64_t kept = 0;
      for (std::int64_t i = 0; i < size; ++i) {
        const double ex = region_[i].x - seed.x, ey = region_[i].y - seed.y;
        if (ex * ex + ey * ey <= r2) {
          region_[kept++] = region_[i];
        } else {
          setFree(index(region_[i].x, region_[i].y));
        }
      }
      size = kept;
      if (size < 2) return false;
      // The orientation of what is left.
      double sx = 0.0, sy = 0.0;
      for (std::int64_t i = 0; i < size; ++i) {
        const std::size_t c = index(region_[i].x, region_[i].y);
        sx += direction_[c].x, sy += direction_[c].y;
      }
      const double norm = std::sqrt(sx * sx + sy * sy);
      if (norm == 0.0) return false;
      dx = sx / norm, dy = sy / norm;
      rect = fit(size, dx, dy);
    }
    return true;
  }

  // The cells of the working picture whose centre lies in the rectangle, and how many of them
  // are aligned with it.
  void count(const Rect& rect, std::int64_t& cells, std::int64_t& aligned) const {
    cells = 0, aligned = 0;
    const double mx = 0.5 * (rect.x1 + rect.x2), my = 0.5 * (rect.y1 + rect.y2);
    const double halfLength = 0.5 * rectLength(rect) + SIDE_SLACK;
    const double halfWidth = 0.5 * rect.width + SIDE_SLACK;
    const double dx = rect.dx, dy = rect.dy;
    // Rows the corners span.
    const double ex = std::abs(dx) * halfLength + std::abs(dy) * halfWidth;
    const double ey = std::abs(dy) * halfLength + std::abs(dx) * halfWidth;
    const std::int32_t xFirst = std::max<std::int32_t>(0, std::int32_t(std::ceil(mx - ex)));
    const std::int32_t xLast =
        std::min<std::int32_t>(std::int32_t(width_) - 1, std::int32_t(std::floor(mx + ex)));
    const std::int32_t yFirst = std::max<std::int32_t>(0, std::int32_t(std::ceil(my - ey)));
    const std::int32_t yLast =
        std::min<std::int32_t>(std::int32_t(height_) - 1, std::int32_t(std::floor(my + ey)));
    if (xFirst > xLast) return;
    const __m128i d = _mm_set1_epi32(packedDirection(dx, dy));
    const std::int32_t threshold =
        std::int32_t(std::floor(rect.cosTolerance * double(DIRECTION_UNIT) * DIRECTION_UNIT));
    const __m128i limit = _mm_set1_epi32(threshold);
    // On row y a constraint |(x - mx) a + (y - my) c| <= h (a = dx, c = dy for the length;
    // a = -dy, c = dx for the width) holds for x within h / |a| of mx - (y - my) c / a; a
    // constraint with a = 0 holds on a whole row or on none.
    struct Band {
      bool rowWise;
      double slope, halfSpan, c, h;
    };
    auto band = [](double a, double c, double h) {
      if (std::abs(a) < 1e-12) return Band{true, 0.0, 0.0, c, h};
      return Band{false, -c / a, h / std::abs(a), c, h};
    };
    const Band bands[2] = {band(dx, dy, halfLength), band(-dy, dx, halfWidth)};
    for (std::int32_t y = yFirst; y <= yLast; ++y) {
      double lo = xFirst, hi = xLast;
      const double rel = y - my;
      for (const Band& b : bands) {
        if (b.rowWise) {
          if (std::abs(rel * b.c) > b.h) lo = 1.0, hi = 0.0;
        } else {
          const double centre = mx + rel * b.slope;
          lo = std::max(lo, centre - b.halfSpan), hi = std::min(hi, centre + b.halfSpan);
        }
      }
      const std::int32_t x0 = std::int32_t(std::ceil(lo)), x1 = std::int32_t(std::floor(hi));
      if (x0 > x1) continue;
      const Direction* row = direction_.get() + index(0, y);
      // Four cells a multiply-add; lanes past the end of the run are masked off (they read
      // at most three cells on, within the margin or the next row of the buffer).
      for (std::int32_t x = x0; x <= x1; x += 4) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        std::uint32_t mask = std::uint32_t(
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(_mm_madd_epi16(u, d), limit))));
        if (x1 - x < 3) mask &= (1u << (x1 - x + 1)) - 1;
        aligned += BITS_SET[mask];
      }
      cells += x1 - x0 + 1;
    }
  }

  double significance(const Rect& rect) const {
    std::int64_t cells, aligned;
    count(rect, cells, aligned);
    return logNfa(cells, aligned, rect, logTests_);
  }

  // Tries finer precisions, narrower rectangles and rectangles cut on one side, keeping each
  // change that makes the rectangle more significant; stops as soon as it is meaningful.
  double improve(Rect& rect) const {
    double best = significance(rect);
    const double enough = -options_.logEpsilon;
    if (best > enough) return best;
    auto finer = [&]() {
      Rect r = rect;
      for (int i = 0; i < IMPROVEMENT_STEPS; ++i) {
        setPrecision(r, r.p * 0.5);
        const double v = significance(r);
        if (v > best) best = v, rect = r;
      }
    };
    finer();
    if (best > enough) return best;
    {
      Rect r = rect;
      for (int i = 0; i < IMPROVEMENT_STEPS && r.width - WIDTH_STEP >= MIN_RECT_WIDTH - 1e-12;
           ++i) {
        r.width -= WIDTH_STEP;
        const double v = significance(r);
        if (v > best) best = v, rect = r;
      }
    }
    if (best > enough) return best;
    for (const double side : {1.0, -1.0}) {
      Rect r = rect;
      for (int i = 0; i < IMPROVEMENT_STEPS && r.width - WIDTH_STEP >= MIN_RECT_WIDTH - 1e-12;
           ++i) {
        r.width -= WIDTH_STEP;
        // Moving the centre line by half the step across keeps the other side in place.
        const double shift = side * 0.5 * WIDTH_STEP;
        r.x1 -= shift * r.dy, r.y1 += shift * r.dx;
        r.x2 -= shift * r.dy, r.y2 += shift * r.dx;
        const double v = significance(r);
        if (v > best) best = v, rect = r;
      }
      if (best > enough) return best;
    }
    finer();
    return best;
  }

  const LineSegmentOptions& options_;
  std::uint32_t width_, height_;
  std::size_t stride_, cells_;
  std::unique_ptr<float[]> magnitude_;
  // Every cell's direction, and the same for the free cells only (zero once in a region).
  std::unique_ptr<Direction[]> direction_, free_;
  std::unique_ptr<Cell[]> region_;
  // The cells with an orientation, in row order.
  std::unique_ptr<std::uint32_t[]> oriented_;
  std::size_t orientedCount_ = 0;
  double cosTolerance_ = 1.0, precision_ = 0.125, logTests_ = 0.0;
  float threshold_ = 0.0f, largest_ = 0.0f;
  std::int64_t minRegion_ = 1;
};

// The part of a segment inside the picture's extent [-0.5, width - 0.5] x [-0.5, height - 0.5].
// The ends are projections of a region's extreme cells on the rectangle's centre line, which a
// wide region near a border can carry a little outside the picture; the segment's centre, a
// weighted mean of cells, is always inside, so something always remains.
void clipToPicture(LineSegment& s, std::uint32_t width, std::uint32_t height) {
  const double from[2] = {s.x0, s.y0}, along[2] = {double(s.x1) - s.x0, double(s.y1) - s.y0};
  const double last[2] = {width - 0.5, height - 0.5};
  double t0 = 0.0, t1 = 1.0;
  for (int axis = 0; axis < 2; ++axis) {
    if (along[axis] == 0.0) continue;
    double a = (-0.5 - from[axis]) / along[axis], b = (last[axis] - from[axis]) / along[axis];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a), t1 = std::min(t1, b);
  }
  if (t0 > t1) return;
  s.x0 = float(from[0] + t0 * along[0]), s.y0 = float(from[1] + t0 * along[1]);
  s.x1 = float(from[0] + t1 * along[0]), s.y1 = float(from[1] + t1 * along[1]);
}

bool validOptions(const LineSegmentOptions& o) {
  return o.scale > 0.0 && o.scale <= 1.0 && o.sigmaScale > 0.0 &&
         o.sigmaScale <= LSD_MAX_SIGMA_SCALE && o.quantization >= 0.0 && o.angleTolerance > 0.0 &&
         o.angleTolerance < 90.0 && std::isfinite(o.logEpsilon) && o.densityThreshold >= 0.0 &&
         o.densityThreshold <= 1.0 && o.bins >= 1 && o.bins < (1 << 16) &&
         std::isfinite(o.minLength);
}

}  // namespace

bool detectLineSegments(std::vector<LineSegment>& segments, const std::uint8_t* gray,
                        std::uint32_t width, std::uint32_t height,
                        const LineSegmentOptions& options) {
  // Beyond the largest picture the tool takes, cell indices would not fit their 32 bits.
  if (gray == nullptr || width == 0 || height == 0 || !imageSizeWithinLimits(width, height) ||
      !validOptions(options)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  segments.clear();
  const bool reduce = options.scale < 1.0;
  const std::uint32_t workWidth =
      reduce ? std::uint32_t(std::floor(double(width) * options.scale + 1e-9)) : width;
  const std::uint32_t workHeight =
      reduce ? std::uint32_t(std::floor(double(height) * options.scale + 1e-9)) : height;
  if (workWidth < 2 || workHeight < 2) return true;
  Detector detector(options, workWidth, workHeight);
  detector.gradient(WorkingPicture(gray, width, height, options.scale,
                                    options.sigmaScale / options.scale, workWidth, workHeight));
  // Working point (x, y) is input point (x + 0.5) / scale - 0.5.
  const double toInput = reduce ? 1.0 / options.scale : 1.0;
  detector.detect(segments, toInput, reduce ? 0.5 * toInput - 0.5 : 0.0);
  for (LineSegment& s : segments) clipToPicture(s, width, height);
  if (options.minLength > 0.0f) {
    segments.erase(
        std::remove_if(segments.begin(), segments.end(),
                       [&](const LineSegment& s) { return s.length() < options.minLength; }),
        segments.end());
  }
  std::vector<std::pair<float, std::uint32_t>> byLength(segments.size());
  for (std::size_t i = 0; i < segments.size(); ++i)
    byLength[i] = {-segments[i].length(), std::uint32_t(i)};
  std::sort(byLength.begin(), byLength.end());  // longest first, equal lengths in found order
  std::vector<LineSegment> sorted(segments.size());
  for (std::size_t i = 0; i < segments.size(); ++i) sorted[i] = segments[byLength[i].second];
  segments.swap(sorted);
  return true;
}

double segmentDetectionScale(std::uint32_t width, std::uint32_t height) {
  const double pixels = double(width) * double(height);
  if (pixels <= LSD_FULL_SCALE_PIXELS) return LSD_DEFAULT_SCALE;
  return LSD_DEFAULT_SCALE * std::sqrt(LSD_FULL_SCALE_PIXELS / pixels);
}

}  // namespace vorn
