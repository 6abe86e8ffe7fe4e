// Simple and hysteresis thresholding of zero crossings and gradients. Every pixel of a row is
// first classified (candidate, above low, above high) in SSE2 registers, then emitted in order.
#include "detect/edge_thresholding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/parallel.h"
#include "core/status.h"
#include "detect/frei_chen.h"
#include "detect/frei_chen_kernels.h"
#include "detect/simd.h"
#include "detect/work_buffer.h"

namespace vorn {

VORN_REQUIRE_SSE2("The edge thresholdings");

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

#define VORN_INLINE inline __attribute__((always_inline))

// A level for the radicand Y^2 + X^2. `bound` decides exactly (double radicand > bound). The
// float radicand of the same X and Y is within a relative 2^-22 of it, so a float radicand
// above `above` is surely above the level and one not above `below` surely not; only the few
// in between (a relative band of 2^-19) need the double. Levels too small for that margin
// always take the double.
struct Level {
  double bound;
  float below;
  float above;
  bool exactOnly;
};

Level makeLevel(float level) {
  const double bound = radicandBound(level);
  if (bound < 0x1p-60) return {bound, 0.0f, 0.0f, true};
  return {bound, std::nextafter(float(bound * (1.0 - 0x1p-20)), 0.0f),
          std::nextafter(float(bound * (1.0 + 0x1p-20)), std::numeric_limits<float>::infinity()),
          false};
}

std::uint8_t classOf(float gx, float gy, double low, double high) {
  const double s = double(gy) * gy + double(gx) * gx;
  return std::uint8_t((s > low ? ABOVE_LOW : 0) | (s > high ? ABOVE_HIGH : 0));
}

std::uint8_t withCandidate(std::uint8_t bits, const std::uint8_t* crossings, std::size_t x,
                           bool crossingsOnly) {
  if (crossings == nullptr || crossings[x] != 0) return bits | CANDIDATE;
  return crossingsOnly ? 0 : bits;
}

// The float bounds of two levels in registers.
struct Bounds {
  __m128 lowBelow, lowAbove, highBelow, highAbove;
  double low, high;
};

// The magnitude bits of the 16 pixels from x of the source's current row.
template <typename Source>
VORN_INLINE __m128i magnitudeBits16(const Source& source, std::size_t x, const Bounds& b) {
  const __m128 lowBelow = b.lowBelow, lowAbove = b.lowAbove;
  const __m128 highBelow = b.highBelow, highAbove = b.highAbove;
  const __m128i lowBit = _mm_set1_epi32(ABOVE_LOW), highBit = _mm_set1_epi32(ABOVE_HIGH);
  __m128i groups[4];
  // Lanes between the two float bounds of a level (above `below`, not above `above`).
  __m128 between = _mm_setzero_ps();
#pragma GCC unroll 4
  for (int g = 0; g < 4; ++g) {
    __m128 fx, fy;
    source.quad(x + 4 * g, fx, fy);
    const __m128 s = _mm_add_ps(_mm_mul_ps(fy, fy), _mm_mul_ps(fx, fx));
    const __m128 overLow = _mm_cmpgt_ps(s, lowAbove), overHigh = _mm_cmpgt_ps(s, highAbove);
    const __m128 unsure = _mm_or_ps(_mm_xor_ps(overLow, _mm_cmpgt_ps(s, lowBelow)),
                                    _mm_xor_ps(overHigh, _mm_cmpgt_ps(s, highBelow)));
    between = _mm_or_ps(between, unsure);
    groups[g] = _mm_or_si128(_mm_and_si128(_mm_castps_si128(overLow), lowBit),
                             _mm_and_si128(_mm_castps_si128(overHigh), highBit));
  }
  __m128i bits =
      _mm_packs_epi16(_mm_packs_epi32(groups[0], groups[1]), _mm_packs_epi32(groups[2], groups[3]));
  // Rarely, some pixel of the 16 is that close to a level: all 16 take the double then.
  if (_mm_movemask_ps(between) != 0) {
    alignas(16) std::uint8_t bytes[16];
    for (std::size_t k = 0; k < 16; ++k) {
      float gx, gy;
      source.one(x + k, gx, gy);
      bytes[k] = classOf(gx, gy, b.low, b.high);
    }
    bits = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
  }
  return bits;
}

// The class bytes of pixels x0 .. x1 - 1 (x1 at most width - 1) of the source's current row:
// the magnitude bits, and CANDIDATE for every pixel (no crossing row) or for the zero
// crossings; with `crossingsOnly` the magnitude of other pixels does not count either.
// The source and the bounds are copied into locals: the byte stores could otherwise alias them
// and force them to be read again for every 16 pixels.
template <typename Source>
void classifyRow(std::uint8_t* classes, const Source& rowSource, const std::uint8_t* crossings,
                 bool crossingsOnly, std::size_t x0, std::size_t x1, const Level& low,
                 const Level& high) {
  const Source source = rowSource;
  const Bounds bounds{_mm_set1_ps(low.below),
                      _mm_set1_ps(low.above),
                      _mm_set1_ps(high.below),
                      _mm_set1_ps(high.above),
                      low.bound,
                      high.bound};
  std::size_t x = x0;
  if (!low.exactOnly && !high.exactOnly) {
    const __m128i zero = _mm_setzero_si128(), candidate = _mm_set1_epi8(CANDIDATE);
    const __m128i keep = crossingsOnly ? zero : _mm_set1_epi8(-1);
    for (; x + 16 <= x1; x += 16) {
      const __m128i bits = magnitudeBits16(source, x, bounds);
      __m128i v = _mm_or_si128(bits, candidate);
      if (crossings != nullptr) {
        const __m128i none =
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(crossings + x)), zero);
        v = _mm_or_si128(_mm_andnot_si128(none, v), _mm_and_si128(none, _mm_and_si128(bits, keep)));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(classes + x), v);
    }
  }
  for (; x < x1; ++x) {
    float gx, gy;
    source.one(x, gx, gy);
    classes[x] =
        withCandidate(classOf(gx, gy, bounds.low, bounds.high), crossings, x, crossingsOnly);
  }
}

// For each set of 8 pixels (bit k = pixel k): the positions of its members in order, and their
// number.
struct Members {
  std::uint8_t offsets[256][8];
  std::uint8_t count[256];
};

constexpr Members membersTable() {
  Members t{};
  for (unsigned m = 0; m < 256; ++m) {
    for (unsigned k = 0; k < 8; ++k) {
      if ((m >> k) & 1u) t.offsets[m][t.count[m]++] = std::uint8_t(k);
    }
  }
  return t;
}
constexpr Members members = membersTable();

// The slots emitRow may write past its last point.
constexpr std::size_t EMIT_SPARE_SLOTS = 8;

// Writes the points of the members of 8 pixels (x .. x + 7, y) at points[n..] and returns n
// plus their number. All 8 slots are written, the spare ones to be overwritten later.
VORN_INLINE std::size_t appendMembers(EdgePoint* points, std::size_t n, unsigned set, std::size_t x,
                                      std::size_t y) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i offsets = _mm_unpacklo_epi8(
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(members.offsets[set])), zero);
  const __m128i base = _mm_set1_epi32(std::int32_t(x)), row = _mm_set1_epi32(std::int32_t(y));
  const __m128i first = _mm_add_epi32(_mm_unpacklo_epi16(offsets, zero), base);
  const __m128i second = _mm_add_epi32(_mm_unpackhi_epi16(offsets, zero), base);
  __m128i* out = reinterpret_cast<__m128i*>(points + n);
  _mm_storeu_si128(out, _mm_unpacklo_epi32(first, row));
  _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(first, row));
  _mm_storeu_si128(out + 2, _mm_unpacklo_epi32(second, row));
  _mm_storeu_si128(out + 3, _mm_unpackhi_epi32(second, row));
  return n + members.count[set];
}

// Appends the pixels x0 .. x1 - 1 of row y whose class holds every bit of `wanted`, and sets
// them to 1 in mapRow unless it is null. The points of 8 pixels are written at once, with up
// to EMIT_SPARE_SLOTS spare slots after the last one: `points` has room for x1 - x0 points
// more and those.
void emitRow(const std::uint8_t* classes, std::uint8_t wanted, std::size_t y, std::size_t x0,
             std::size_t x1, std::uint8_t* mapRow, EdgePoint* points, std::size_t& count) {
  std::size_t n = count;
  const __m128i want = _mm_set1_epi8(char(wanted)), one = _mm_set1_epi8(1);
  std::size_t x = x0;
  for (; x + 16 <= x1; x += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(classes + x));
    const __m128i match = _mm_cmpeq_epi8(_mm_and_si128(v, want), want);
    const unsigned bits = unsigned(_mm_movemask_epi8(match));
    if (bits == 0) continue;
    if (mapRow != nullptr) {
      __m128i* m = reinterpret_cast<__m128i*>(mapRow + x);
      _mm_storeu_si128(m, _mm_or_si128(_mm_loadu_si128(m), _mm_and_si128(match, one)));
    }
    n = appendMembers(points, n, bits & 0xffu, x, y);
    n = appendMembers(points, n, bits >> 8, x + 8, y);
  }
  for (; x < x1; ++x) {
    if ((classes[x] & wanted) != wanted) continue;
    if (mapRow != nullptr) mapRow[x] = 1;
    points[n++] = {std::uint32_t(x), std::uint32_t(y)};
  }
  count = n;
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
      around = _mm_or_si128(
          around, _mm_or_si128(_mm_or_si128(load(r + x - 1), load(r + x)), load(r + x + 1)));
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

// The gradients of the gray image, computed where they are needed, one row at a time. A
// quad at x reads the columns x - 1 .. x + 4.
class GrayGradients {
 public:
  GrayGradients(const float* gray, std::uint32_t width) : gray_(gray), width_(width) {}
  void setRow(std::size_t y) { row_ = gray_ + y * width_; }
  VORN_INLINE void quad(std::size_t x, __m128& gx, __m128& gy) const {
    freiChenQuad(row_ - width_, row_, row_ + width_, x, gx, gy);
  }
  void one(std::size_t x, float& gx, float& gy) const {
    freiChenAt(row_ - width_, row_, row_ + width_, x, gx, gy);
  }

 private:
  const float* gray_;
  std::size_t width_;
  const float* row_ = nullptr;
};

// The caller's X and Y images, one row at a time.
class GivenGradients {
 public:
  GivenGradients(const float* gx, const float* gy, std::uint32_t width)
      : x_(gx), y_(gy), width_(width) {}
  void setRow(std::size_t y) { rowX_ = x_ + y * width_, rowY_ = y_ + y * width_; }
  VORN_INLINE void quad(std::size_t x, __m128& gx, __m128& gy) const {
    gx = _mm_loadu_ps(rowX_ + x), gy = _mm_loadu_ps(rowY_ + x);
  }
  void one(std::size_t x, float& gx, float& gy) const { gx = rowX_[x], gy = rowY_[x]; }

 private:
  const float* x_;
  const float* y_;
  std::size_t width_;
  const float* rowX_ = nullptr;
  const float* rowY_ = nullptr;
};

// The class bytes of the interior pixels of row y (entries 1 .. width - 2 of `classes`).
template <typename Gradients>
void classifyInteriorRow(std::uint8_t* classes, Gradients& gradients, std::size_t y,
                         const std::uint8_t* crossings, bool crossingsOnly, std::uint32_t width,
                         const Level& low, const Level& high) {
  gradients.setRow(y);
  classifyRow(classes, gradients, crossings == nullptr ? nullptr : crossings + y * width,
              crossingsOnly, 1, width - 1, low, high);
}

struct Output {
  std::unique_ptr<std::uint8_t[]> map;
  std::vector<EdgePoint> points;
};

// The points of a band of rows, in slots that grow as rows are emitted: `count` of them are
// points, the rest room for emitRow's next row and its spare slots.
struct BandPoints {
  std::vector<EdgePoint> slots;
  std::size_t count = 0;

  // Room for the points of `pixels` pixels more and emitRow's spare slots; grows by doubling,
  // so that the slots are written (zeroed) about once each.
  EdgePoint* room(std::size_t pixels) {
    const std::size_t needed = count + pixels + EMIT_SPARE_SLOTS;
    if (slots.size() < needed) slots.resize(std::max(needed, 2 * slots.size()));
    return slots.data();
  }
};

// The points of the bands one after the other, in an array exactly as long.
std::vector<EdgePoint> joined(const std::vector<BandPoints>& strong,
                              const std::vector<BandPoints>& weak) {
  std::size_t total = 0;
  for (const auto* bands : {&strong, &weak}) {
    for (const BandPoints& band : *bands) total += band.count;
  }
  std::vector<EdgePoint> points;
  points.reserve(total);
  for (const auto* bands : {&strong, &weak}) {
    for (const BandPoints& band : *bands) {
      points.insert(points.end(), band.slots.begin(), band.slots.begin() + band.count);
    }
  }
  return points;
}

// The strong points of the interior rows, by bands of rows side by side, one list per band in
// row order: emitBand(first, end, band) classifies and emits rows [first, end).
template <typename EmitBand>
std::vector<BandPoints> strongPointsByBands(std::size_t width, std::size_t height,
                                            EmitBand&& emitBand) {
  const std::size_t interior = height - 2;
  const std::size_t bands = bandCount(interior, rowGrain(width));
  std::vector<BandPoints> lists(bands);
  forEachBandOf(interior, bands, [&](std::size_t b, std::size_t first, std::size_t end) {
    emitBand(first + 1, end + 1, lists[b]);
  });
  return lists;
}

// A map of width x height zeros, zeroed by bands of rows side by side (which also spreads the
// first touch of its pages over the threads).
std::unique_ptr<std::uint8_t[]> zeroedMap(std::size_t width, std::size_t height) {
  auto map = workBuffer<std::uint8_t>(width * height);
  forEachBand(height, rowGrain(width), [&](std::size_t first, std::size_t end) {
    std::memset(&map[first * width], 0, (end - first) * width);
  });
  return map;
}

template <typename Gradients>
Output simple(Gradients gradients, const std::uint8_t* crossings, std::uint32_t width,
              std::uint32_t height, float level) {
  Output out{zeroedMap(width, height), {}};
  if (width < 3 || height < 3) return out;
  const Level bound = makeLevel(level);
  const std::vector<BandPoints> strong = strongPointsByBands(
      width, height, [&](std::size_t first, std::size_t end, BandPoints& band) {
        Gradients rows = gradients;
        auto classes = zeroedBuffer<std::uint8_t>(width);
        for (std::size_t y = first; y < end; ++y) {
          classifyInteriorRow(classes.get(), rows, y, crossings, true, width, bound, bound);
          emitRow(classes.get(), CANDIDATE | ABOVE_HIGH, y, 1, width - 1, &out.map[y * width],
                  band.room(width), band.count);
        }
      });
  out.points = joined(strong, {});
  return out;
}

template <typename Gradients>
Output hysteresis(Gradients gradients, const std::uint8_t* crossings, bool crossingsOnly,
                  bool weakInMap, std::uint32_t width, std::uint32_t height, float lowLevel,
                  float highLevel) {
  const std::size_t w = width;
  Output out{zeroedMap(w, height), {}};
  if (width < 3 || height < 3) return out;
  const Level low = makeLevel(lowLevel), high = makeLevel(highLevel);
  // Every interior class is written below; the border stays 0 (never strong, never kept).
  // Pass 1 classifies every row and keeps the strong pixels; pass 2 keeps the weak pixels next
  // to a strong one, which needs the classes of the rows around: it starts once pass 1 is done.
  auto classes = workBuffer<std::uint8_t>(w * height);
  std::memset(&classes[0], 0, w);
  std::memset(&classes[(height - 1) * w], 0, w);
  const std::vector<BandPoints> strong = strongPointsByBands(
      w, height, [&](std::size_t first, std::size_t end, BandPoints& band) {
        Gradients rows = gradients;
        for (std::size_t y = first; y < end; ++y) {
          classes[y * w] = classes[y * w + w - 1] = 0;
          classifyInteriorRow(&classes[y * w], rows, y, crossings, crossingsOnly, width, low,
                              high);
          emitRow(&classes[y * w], CANDIDATE | ABOVE_HIGH, y, 1, w - 1, &out.map[y * w],
                  band.room(w), band.count);
        }
      });
  // The weak points of each band of rows 2 .. height - 3 go to a list of the band, and the
  // lists follow the strong points in band order.
  const std::size_t rows = width < 5 || height < 5 ? 0 : height - 4;
  const std::size_t bands = bandCount(rows, rowGrain(w));
  std::vector<BandPoints> weak(bands);
  forEachBandOf(rows, bands, [&](std::size_t b, std::size_t first, std::size_t end) {
    auto kept = workBuffer<std::uint8_t>(w);
    for (std::size_t y = first + 2; y < end + 2; ++y) {
      weakKeptRow(kept.get(), &classes[(y - 1) * w], &classes[y * w], &classes[(y + 1) * w], 2,
                  w - 2);
      emitRow(kept.get(), 1, y, 2, w - 2, weakInMap ? &out.map[y * w] : nullptr,
              weak[b].room(w), weak[b].count);
    }
  });
  out.points = joined(strong, weak);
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

bool deliver(Output out, std::unique_ptr<std::uint8_t[]>& map, std::vector<EdgePoint>& points) {
  map = std::move(out.map);
  points = std::move(out.points);
  return true;
}

bool validInputs(const void* a, const void* b, std::uint32_t width, std::uint32_t height) {
  return a != nullptr && b != nullptr && width != 0 && height != 0;
}

// A thresholding into the caller's array of width x height points: the points of the list
// form, copied.
template <typename Thresholding>
bool intoArray(EdgePoint* points, std::size_t& pointCount, Thresholding&& thresholding) {
  if (points == nullptr) return refuse();
  std::vector<EdgePoint> list;
  if (!thresholding(list)) return false;
  std::copy(list.begin(), list.end(), points);
  pointCount = list.size();
  return true;
}

}  // namespace

bool thresholdSimple(std::unique_ptr<std::uint8_t[]>& map, std::vector<EdgePoint>& points,
                     const std::uint8_t* zeroCrossings, const float* gray, std::uint32_t width,
                     std::uint32_t height, float level) {
  if (!validInputs(zeroCrossings, gray, width, height) || !validLevel(level)) return refuse();
  return deliver(simple(GrayGradients(gray, width), zeroCrossings, width, height, level), map,
                 points);
}

bool thresholdHysteresis(std::unique_ptr<std::uint8_t[]>& map, std::vector<EdgePoint>& points,
                         const std::uint8_t* zeroCrossings, const float* gray,
                         std::uint32_t width, std::uint32_t height, float lowLevel,
                         float highLevel) {
  if (!validInputs(zeroCrossings, gray, width, height) || !validLevels(lowLevel, highLevel)) {
    return refuse();
  }
  return deliver(hysteresis(GrayGradients(gray, width), zeroCrossings, true, true, width, height,
                            lowLevel, highLevel),
                 map, points);
}

bool thresholdHysteresisAllNeighbours(std::unique_ptr<std::uint8_t[]>& map,
                                      std::vector<EdgePoint>& points,
                                      const std::uint8_t* zeroCrossings, const float* gray,
                                      std::uint32_t width, std::uint32_t height, float lowLevel,
                                      float highLevel) {
  if (!validInputs(zeroCrossings, gray, width, height) || !validLevels(lowLevel, highLevel)) {
    return refuse();
  }
  return deliver(hysteresis(GrayGradients(gray, width), zeroCrossings, false, true, width,
                            height, lowLevel, highLevel),
                 map, points);
}

bool thresholdGradientsSimple(std::unique_ptr<std::uint8_t[]>& map, std::vector<EdgePoint>& points,
                              const float* gradientX, const float* gradientY, std::uint32_t width,
                              std::uint32_t height, float level) {
  if (!validInputs(gradientX, gradientY, width, height) || !validLevel(level)) return refuse();
  return deliver(
      simple(GivenGradients(gradientX, gradientY, width), nullptr, width, height, level), map,
      points);
}

bool thresholdGradientsHysteresis(std::unique_ptr<std::uint8_t[]>& map,
                                  std::vector<EdgePoint>& points, const float* gradientX,
                                  const float* gradientY, std::uint32_t width,
                                  std::uint32_t height, float lowLevel, float highLevel) {
  if (!validInputs(gradientX, gradientY, width, height) || !validLevels(lowLevel, highLevel)) {
    return refuse();
  }
  return deliver(hysteresis(GivenGradients(gradientX, gradientY, width), nullptr, false, false,
                            width, height, lowLevel, highLevel),
                 map, points);
}

bool thresholdSimple(std::unique_ptr<std::uint8_t[]>& map, EdgePoint* points,
                     std::size_t& pointCount, const std::uint8_t* zeroCrossings, const float* gray,
                     std::uint32_t width, std::uint32_t height, float level) {
  return intoArray(points, pointCount, [&](std::vector<EdgePoint>& list) {
    return thresholdSimple(map, list, zeroCrossings, gray, width, height, level);
  });
}

bool thresholdHysteresis(std::unique_ptr<std::uint8_t[]>& map, EdgePoint* points,
                         std::size_t& pointCount, const std::uint8_t* zeroCrossings,
                         const float* gray, std::uint32_t width, std::uint32_t height,
                         float lowLevel, float highLevel) {
  return intoArray(points, pointCount, [&](std::vector<EdgePoint>& list) {
    return thresholdHysteresis(map, list, zeroCrossings, gray, width, height, lowLevel,
                               highLevel);
  });
}

bool thresholdHysteresisAllNeighbours(std::unique_ptr<std::uint8_t[]>& map, EdgePoint* points,
                                      std::size_t& pointCount, const std::uint8_t* zeroCrossings,
                                      const float* gray, std::uint32_t width, std::uint32_t height,
                                      float lowLevel, float highLevel) {
  return intoArray(points, pointCount, [&](std::vector<EdgePoint>& list) {
    return thresholdHysteresisAllNeighbours(map, list, zeroCrossings, gray, width, height,
                                            lowLevel, highLevel);
  });
}

bool thresholdGradientsSimple(std::unique_ptr<std::uint8_t[]>& map, EdgePoint* points,
                              std::size_t& pointCount, const float* gradientX,
                              const float* gradientY, std::uint32_t width, std::uint32_t height,
                              float level) {
  return intoArray(points, pointCount, [&](std::vector<EdgePoint>& list) {
    return thresholdGradientsSimple(map, list, gradientX, gradientY, width, height, level);
  });
}

bool thresholdGradientsHysteresis(std::unique_ptr<std::uint8_t[]>& map, EdgePoint* points,
                                  std::size_t& pointCount, const float* gradientX,
                                  const float* gradientY, std::uint32_t width, std::uint32_t height,
                                  float lowLevel, float highLevel) {
  return intoArray(points, pointCount, [&](std::vector<EdgePoint>& list) {
    return thresholdGradientsHysteresis(map, list, gradientX, gradientY, width, height, lowLevel,
                                        highLevel);
  });
}

}  // namespace vorn
