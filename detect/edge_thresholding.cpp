// Simple and hysteresis thresholding of zero crossings and gradients. Every pixel of a row is
// first classified (candidate, above low, above high) in SSE2 registers, then emitted in order.
#include "detect/edge_thresholding.h"

#include <emmintrin.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/status.h"
#include "detect/frei_chen.h"
#include "detect/work_buffer.h"

namespace vorn {

namespace {

// The class bits of a pixel.
constexpr std::uint8_t ABOVE_LOW = 1;
constexpr std::uint8_t ABOVE_HIGH = 2;
constexpr std::uint8_t CANDIDATE = 4;

// sqrt(s) > level exactly when s > radicandBound(level): the bound is the largest double whose
// correctly rounded square root does not exceed the level, found from level^2 (exact in
// double) in a step or two. The comparisons then need no square root.
double radicandBound(float level) {
  const double limit = level;
  double bound = limit * limit;
  for (;;) {
    const double next = std::nextafter(bound, std::numeric_limits<double>::infinity());
    if (std::sqrt(next) > limit) return bound;
    bound = next;
  }
}

// Byte k of spread[m] is 1 when bit k of m is set.
constexpr std::array<std::uint32_t, 16> spreadTable() {
  std::array<std::uint32_t, 16> table{};
  for (std::uint32_t m = 0; m < 16; ++m) {
    for (std::uint32_t k = 0; k < 4; ++k) table[m] |= ((m >> k) & 1u) << (8 * k);
  }
  return table;
}
constexpr std::array<std::uint32_t, 16> spread = spreadTable();

std::uint8_t classOf(float gx, float gy, double low, double high) {
  const double s = double(gy) * gy + double(gx) * gx;
  return std::uint8_t((s > low ? ABOVE_LOW : 0) | (s > high ? ABOVE_HIGH : 0));
}

// The magnitude bits of pixels x0 .. x1 - 1 of one row of gradients; low and high are bounds
// of radicandBound.
void classifyRow(std::uint8_t* classes, const float* gx, const float* gy, std::size_t x0,
                 std::size_t x1, double low, double high) {
  const __m128d lowBound = _mm_set1_pd(low), highBound = _mm_set1_pd(high);
  std::size_t x = x0;
  for (; x + 4 <= x1; x += 4) {
    const __m128 fx = _mm_loadu_ps(gx + x), fy = _mm_loadu_ps(gy + x);
    const __m128d x0d = _mm_cvtps_pd(fx), x1d = _mm_cvtps_pd(_mm_movehl_ps(fx, fx));
    const __m128d y0d = _mm_cvtps_pd(fy), y1d = _mm_cvtps_pd(_mm_movehl_ps(fy, fy));
    const __m128d s0 = _mm_add_pd(_mm_mul_pd(y0d, y0d), _mm_mul_pd(x0d, x0d));
    const __m128d s1 = _mm_add_pd(_mm_mul_pd(y1d, y1d), _mm_mul_pd(x1d, x1d));
    const int lowBits = _mm_movemask_pd(_mm_cmpgt_pd(s0, lowBound)) |
                        (_mm_movemask_pd(_mm_cmpgt_pd(s1, lowBound)) << 2);
    const int highBits = _mm_movemask_pd(_mm_cmpgt_pd(s0, highBound)) |
                         (_mm_movemask_pd(_mm_cmpgt_pd(s1, highBound)) << 2);
    const std::uint32_t bytes = spread[lowBits] * ABOVE_LOW | spread[highBits] * ABOVE_HIGH;
    std::memcpy(classes + x, &bytes, 4);
  }
  for (; x < x1; ++x) classes[x] = classOf(gx[x], gy[x], low, high);
}

// Which pixels are candidates: every one (no crossing map), or the zero crossings; with
// `crossingsOnly` the magnitude of other pixels does not count either.
void markCandidates(std::uint8_t* classes, const std::uint8_t* crossings, std::size_t x0,
                    std::size_t x1, bool crossingsOnly) {
  std::size_t x = x0;
  if (crossings == nullptr) {
    for (; x < x1; ++x) classes[x] |= CANDIDATE;
    return;
  }
  const __m128i zero = _mm_setzero_si128(), candidate = _mm_set1_epi8(CANDIDATE);
  const __m128i keep = crossingsOnly ? zero : _mm_set1_epi8(-1);
  for (; x + 16 <= x1; x += 16) {
    __m128i* p = reinterpret_cast<__m128i*>(classes + x);
    const __m128i none = _mm_cmpeq_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(crossings + x)), zero);
    const __m128i v = _mm_loadu_si128(p);
    // A crossing: v | CANDIDATE; otherwise v or 0.
    _mm_storeu_si128(p, _mm_or_si128(_mm_andnot_si128(none, _mm_or_si128(v, candidate)),
                                     _mm_and_si128(none, _mm_and_si128(v, keep))));
  }
  for (; x < x1; ++x) {
    if (crossings[x] != 0) {
      classes[x] |= CANDIDATE;
    } else if (crossingsOnly) {
      classes[x] = 0;
    }
  }
}

// Appends the pixels x0 .. x1 - 1 of row y whose class holds every bit of `wanted`, and sets
// them to 1 in mapRow unless it is null.
void emitRow(const std::uint8_t* classes, std::uint8_t wanted, std::size_t y, std::size_t x0,
             std::size_t x1, std::uint8_t* mapRow, EdgePoint* points, std::size_t& count) {
  auto emit = [&](std::size_t x) {
    if (mapRow != nullptr) mapRow[x] = 1;
    points[count++] = {std::uint32_t(x), std::uint32_t(y)};
  };
  const __m128i want = _mm_set1_epi8(char(wanted));
  std::size_t x = x0;
  for (; x + 16 <= x1; x += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(classes + x));
    unsigned bits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, want), want)));
    while (bits != 0) {
      emit(x + unsigned(__builtin_ctz(bits)));
      bits &= bits - 1;
    }
  }
  for (; x < x1; ++x) {
    if ((classes[x] & wanted) == wanted) emit(x);
  }
}

// Pass 2 of one row: out[x] = 1 for a candidate above low, not strong, with a strong pixel
// among its 8 neighbours (up, row, down: three rows of classes), x in x0 .. x1 - 1.
void weakKeptRow(std::uint8_t* out, const std::uint8_t* up, const std::uint8_t* row,
                 const std::uint8_t* down, std::size_t x0, std::size_t x1) {
  constexpr std::uint8_t TESTED = CANDIDATE | ABOVE_LOW | ABOVE_HIGH;
  constexpr std::uint8_t WEAK = CANDIDATE | ABOVE_LOW;
  auto load = [](const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  const __m128i tested = _mm_set1_epi8(TESTED), weak = _mm_set1_epi8(WEAK);
  const __m128i high = _mm_set1_epi8(ABOVE_HIGH), one = _mm_set1_epi8(1);
  std::size_t x = x0;
  for (; x + 17 <= x1 + 2; x += 16) {  // reads x - 1 .. x + 16 <= x1 + 1
    __m128i around = _mm_setzero_si128();
    for (const std::uint8_t* r : {up, row, down}) {
      around = _mm_or_si128(around, _mm_or_si128(_mm_or_si128(load(r + x - 1), load(r + x)),
                                                 load(r + x + 1)));
    }
    const __m128i strongNear = _mm_cmpeq_epi8(_mm_and_si128(around, high), high);
    const __m128i isWeak = _mm_cmpeq_epi8(_mm_and_si128(load(row + x), tested), weak);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_and_si128(one, _mm_and_si128(strongNear, isWeak)));
  }
  for (; x < x1; ++x) {
    std::uint8_t around = 0;
    for (const std::uint8_t* r : {up, row, down}) around |= r[x - 1] | r[x] | r[x + 1];
    out[x] = (row[x] & TESTED) == WEAK && (around & ABOVE_HIGH) != 0;
  }
}

// Gradient rows computed from the gray image, one row at a time.
class GrayGradients {
 public:
  GrayGradients(const float* gray, std::uint32_t width)
      : gray_(gray), width_(width), x_(workBuffer<float>(width)), y_(workBuffer<float>(width)) {}
  void row(std::size_t y, const float*& gx, const float*& gy) {
    const float* r = gray_ + y * width_;
    freiChenRow(x_.get(), y_.get(), r - width_, r, r + width_, width_);
    gx = x_.get(), gy = y_.get();
  }

 private:
  const float* gray_;
  std::uint32_t width_;
  std::unique_ptr<float[]> x_, y_;
};

// Gradient rows of the caller's X and Y images.
class GivenGradients {
 public:
  GivenGradients(const float* gx, const float* gy, std::uint32_t width)
      : x_(gx), y_(gy), width_(width) {}
  void row(std::size_t y, const float*& gx, const float*& gy) const {
    gx = x_ + y * width_, gy = y_ + y * width_;
  }

 private:
  const float* x_;
  const float* y_;
  std::uint32_t width_;
};

// The class bytes of the interior pixels of row y (entries 1 .. width - 2 of `classes`).
template <typename Gradients>
void classifyInteriorRow(std::uint8_t* classes, Gradients& gradients, std::size_t y,
                         const std::uint8_t* crossings, bool crossingsOnly,
                         std::uint32_t width, double low, double high) {
  const float* gx;
  const float* gy;
  gradients.row(y, gx, gy);
  classifyRow(classes, gx, gy, 1, width - 1, low, high);
  markCandidates(classes, crossings == nullptr ? nullptr : crossings + y * width, 1, width - 1,
                 crossingsOnly);
}

struct Output {
  std::unique_ptr<std::uint8_t[]> map;
  EdgePoint* points;
  std::size_t count = 0;
};

template <typename Gradients>
Output simple(EdgePoint* points, Gradients gradients, const std::uint8_t* crossings,
              std::uint32_t width, std::uint32_t height, float level) {
  Output out{zeroedBuffer<std::uint8_t>(std::size_t(width) * height), points};
  if (width < 3 || height < 3) return out;
  const double bound = radicandBound(level);
  auto classes = zeroedBuffer<std::uint8_t>(width);
  for (std::size_t y = 1; y + 1 < height; ++y) {
    classifyInteriorRow(classes.get(), gradients, y, crossings, true, width, bound, bound);
    emitRow(classes.get(), CANDIDATE | ABOVE_HIGH, y, 1, width - 1, &out.map[y * width],
            points, out.count);
  }
  return out;
}

template <typename Gradients>
Output hysteresis(EdgePoint* points, Gradients gradients, const std::uint8_t* crossings,
                  bool crossingsOnly, bool weakInMap, std::uint32_t width,
                  std::uint32_t height, float lowLevel, float highLevel) {
  const std::size_t w = width;
  Output out{zeroedBuffer<std::uint8_t>(w * height), points};
  if (width < 3 || height < 3) return out;
  const double low = radicandBound(lowLevel), high = radicandBound(highLevel);
  auto classes = zeroedBuffer<std::uint8_t>(w * height);
  for (std::size_t y = 1; y + 1 < height; ++y) {
    classifyInteriorRow(&classes[y * w], gradients, y, crossings, crossingsOnly, width, low,
                        high);
    emitRow(&classes[y * w], CANDIDATE | ABOVE_HIGH, y, 1, w - 1, &out.map[y * w], points,
            out.count);
  }
  if (width < 5 || height < 5) return out;
  auto kept = workBuffer<std::uint8_t>(w);
  for (std::size_t y = 2; y + 2 < height; ++y) {
    weakKeptRow(kept.get(), &classes[(y - 1) * w], &classes[y * w], &classes[(y + 1) * w], 2,
                w - 2);
    emitRow(kept.get(), 1, y, 2, w - 2, weakInMap ? &out.map[y * w] : nullptr, points,
            out.count);
  }
  return out;
}

bool validLevel(float level) { return level >= 0.0f && level <= MAX_GRADIENT_MAGNITUDE; }

bool validLevels(float low, float high) {
  return low >= 0.0f && low < high && high <= MAX_GRADIENT_MAGNITUDE;
}

bool refuse() {
  setStatus(STATUS_INVALID_ARGUMENT);
  return false;
}

bool deliver(Output out, std::unique_ptr<std::uint8_t[]>& map, std::size_t& pointCount) {
  map = std::move(out.map);
  pointCount = out.count;
  return true;
}

bool validInputs(const EdgePoint* points, const void* a, const void* b, std::uint32_t width,
                 std::uint32_t height) {
  return points != nullptr && a != nullptr && b != nullptr && width != 0 && height != 0;
}

}  // namespace

bool thresholdSimple(std::unique_ptr<std::uint8_t[]>& map, EdgePoint* points,
                     std::size_t& pointCount, const std::uint8_t* zeroCrossings,
                     const float* gray, std::uint32_t width, std::uint32_t height, float level) {
  if (!validInputs(points, zeroCrossings, gray, width, height) || !validLevel(level)) {
    return refuse();
  }
  return deliver(simple(points, GrayGradients(gray, width), zeroCrossings, width, height, level),
                 map, pointCount);
}

bool thresholdHysteresis(std::unique_ptr<std::uint8_t[]>& map, EdgePoint* points,
                         std::size_t& pointCount, const std::uint8_t* zeroCrossings,
                         const float* gray, std::uint32_t width, std::uint32_t height,
                         float lowLevel, float highLevel) {
  if (!validInputs(points, zeroCrossings, gray, width, height) ||
      !validLevels(lowLevel, highLevel)) {
    return refuse();
  }
  return deliver(hysteresis(points, GrayGradients(gray, width), zeroCrossings, true, true, width,
                            height, lowLevel, highLevel),
                 map, pointCount);
}

bool thresholdHysteresisAllNeighbours(std::unique_ptr<std::uint8_t[]>& map, EdgePoint* points,
                                      std::size_t& pointCount, const std::uint8_t* zeroCrossings,
                                      const float* gray, std::uint32_t width,
                                      std::uint32_t height, float lowLevel, float highLevel) {
  if (!validInputs(points, zeroCrossings, gray, width, height) ||
      !validLevels(lowLevel, highLevel)) {
    return refuse();
  }
  return deliver(hysteresis(points, GrayGradients(gray, width), zeroCrossings, false, true,
                            width, height, lowLevel, highLevel),
                 map, pointCount);
}

bool thresholdGradientsSimple(std::unique_ptr<std::uint8_t[]>& map, EdgePoint* points,
                              std::size_t& pointCount, const float* gradientX,
                              const float* gradientY, std::uint32_t width, std::uint32_t height,
                              float level) {
  if (!validInputs(points, gradientX, gradientY, width, height) || !validLevel(level)) {
    return refuse();
  }
  return deliver(simple(points, GivenGradients(gradientX, gradientY, width), nullptr, width,
                        height, level),
                 map, pointCount);
}

bool thresholdGradientsHysteresis(std::unique_ptr<std::uint8_t[]>& map, EdgePoint* points,
                                  std::size_t& pointCount, const float* gradientX,
                                  const float* gradientY, std::uint32_t width,
                                  std::uint32_t height, float lowLevel, float highLevel) {
  if (!validInputs(points, gradientX, gradientY, width, height) ||
      !validLevels(lowLevel, highLevel)) {
    return refuse();
  }
  return deliver(hysteresis(points, GivenGradients(gradientX, gradientY, width), nullptr, false,
                            false, width, height, lowLevel, highLevel),
                 map, pointCount);
}

}  // namespace vorn
