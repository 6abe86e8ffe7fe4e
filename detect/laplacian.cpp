// Zero-crossing edge maps of the Deriche filter and of the 3 x 3 laplacian. Several lines are
// filtered side by side in SSE2 registers with the very single-precision steps of one line.
#include "detect/laplacian.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/parallel.h"
#include "core/status.h"
#include "detect/simd.h"
#include "detect/work_buffer.h"

namespace vorn {

VORN_REQUIRE_SSE2("The laplacian edge maps");

namespace {

// Below this magnitude a float sample counts as zero when its neighbour does too.
constexpr float DEAD_BAND = 0.0001f;

// One float, or four lanes in a register, with the few operations of the line filter. Both
// round every operation to single precision, so a lane gives what one float gives.
struct Scalar {
  static constexpr std::size_t WIDTH = 1;
  float v;
  static Scalar load(const float* p) { return {*p}; }
  static Scalar splat(float f) { return {f}; }
  void store(float* p) const { *p = v; }
  friend Scalar operator+(Scalar a, Scalar b) { return {a.v + b.v}; }
  friend Scalar operator*(Scalar a, Scalar b) { return {a.v * b.v}; }
  friend Scalar operator-(Scalar a) { return {-a.v}; }
};

struct Quad {
  static constexpr std::size_t WIDTH = 4;
  __m128 v;
  static Quad load(const float* p) { return {_mm_loadu_ps(p)}; }
  static Quad splat(float f) { return {_mm_set1_ps(f)}; }
  void store(float* p) const { _mm_storeu_ps(p, v); }
  friend Quad operator+(Quad a, Quad b) { return {_mm_add_ps(a.v, b.v)}; }
  friend Quad operator*(Quad a, Quad b) { return {_mm_mul_ps(a.v, b.v)}; }
  friend Quad operator-(Quad a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }
};

// Filters G x V::WIDTH lines side by side; sample n of lane l is in[n * stride + l], and its
// result goes to out[n * stride + l]. The G groups are independent chains, which hides the
// latency of the recursion. The causal part is stored first, then each sample is replaced by
// -(c + r) on the way back.
template <typename V, int G>
void filterLines(float* out, const float* in, std::size_t count, std::size_t stride,
                 const DericheCoefficients& k) {
  constexpr std::size_t W = V::WIDTH;
  const V a1 = V::splat(k.a1), a2 = V::splat(k.a2), b1 = V::splat(k.b1), b2 = V::splat(k.b2);
  V x1[G], c1[G], c2[G];
  for (int g = 0; g < G; ++g) {
    const V x = V::load(in + g * W);
    x.store(out + g * W);
    x1[g] = x, c1[g] = x;
  }
  if (count >= 2) {
    for (int g = 0; g < G; ++g) {
      const V x = V::load(in + stride + g * W);
      const V c = x + a1 * x1[g] + b1 * c1[g];
      c.store(out + stride + g * W);
      c2[g] = c1[g], c1[g] = c, x1[g] = x;
    }
  }
  for (std::size_t n = 2; n < count; ++n) {
    const float* source = in + n * stride;
    float* target = out + n * stride;
    for (int g = 0; g < G; ++g) {
      const V x = V::load(source + g * W);
      const V c = x + a1 * x1[g] + b1 * c1[g] + b2 * c2[g];
      c.store(target + g * W);
      c2[g] = c1[g], c1[g] = c, x1[g] = x;
    }
  }

  // xa, xb: x[n+1], x[n+2]; r1, r2: r[n+1], r[n+2].
  V xa[G], xb[G], r1[G], r2[G];
  const std::size_t last = count - 1;
  for (int g = 0; g < G; ++g) {
    const V r = V::splat(0.0f);
    float* target = out + last * stride + g * W;
    (-(V::load(target) + r)).store(target);
    r1[g] = r, xa[g] = V::load(in + last * stride + g * W);
  }
  if (count >= 2) {
    const std::size_t n = count - 2;
    for (int g = 0; g < G; ++g) {
      const V r = a2 * xa[g];
      float* target = out + n * stride + g * W;
      (-(V::load(target) + r)).store(target);
      r2[g] = r1[g], r1[g] = r, xb[g] = xa[g], xa[g] = V::load(in + n * stride + g * W);
    }
  }
  for (std::size_t n = count >= 2 ? count - 2 : 0; n-- > 0;) {
    const float* source = in + n * stride;
    float* target = out + n * stride;
    for (int g = 0; g < G; ++g) {
      const V r = a2 * xa[g] + b2 * xb[g] + b1 * r1[g] + b2 * r2[g];
      (-(V::load(target + g * W) + r)).store(target + g * W);
      r2[g] = r1[g], r1[g] = r, xb[g] = xa[g], xa[g] = V::load(source + g * W);
    }
  }
}

// The row pass over a band of rows. Rows are filtered ROWS at a time: gathered by 4 x 4
// transpositions into a buffer of lanes (sample-major), filtered there side by side (four
// independent chains of four rows), and scattered back; the remaining rows go one by one. A
// row gives the same result whichever rows share its registers.
class RowFilter {
 public:
  static constexpr std::size_t ROWS = 16;

  RowFilter(std::uint32_t width, const DericheCoefficients& k)
      : width_(width),
        k_(k),
        lanes_(workBuffer<float>(width_ * ROWS)),
        filtered_(workBuffer<float>(width_ * ROWS)) {}

  // Rows 0 .. count - 1 of `in` into those of `out` (row-major, width floats each).
  void run(float* out, const float* in, std::size_t count) {
    const std::size_t w = width_;
    std::size_t y = 0;
    for (; y + ROWS <= count; y += ROWS) {
      for (std::size_t q = 0; q < ROWS; q += 4) gather(in + (y + q) * w, q);
      filterLines<Quad, ROWS / 4>(filtered_.get(), lanes_.get(), w, ROWS, k_);
      for (std::size_t q = 0; q < ROWS; q += 4) scatter(out + (y + q) * w, q);
    }
    for (; y < count; ++y) filterLines<Scalar, 1>(out + y * w, in + y * w, w, 1, k_);
  }

 private:
  // Four rows from r0 into lanes q .. q + 3.
  void gather(const float* r0, std::size_t q) {
    const std::size_t w = width_;
    float* lanes = lanes_.get();
    std::size_t x = 0;
    for (; x + 4 <= w; x += 4) {
      __m128 a = _mm_loadu_ps(r0 + x), b = _mm_loadu_ps(r0 + w + x);
      __m128 c = _mm_loadu_ps(r0 + 2 * w + x), d = _mm_loadu_ps(r0 + 3 * w + x);
      _MM_TRANSPOSE4_PS(a, b, c, d);
      _mm_storeu_ps(lanes + x * ROWS + q, a), _mm_storeu_ps(lanes + (x + 1) * ROWS + q, b);
      _mm_storeu_ps(lanes + (x + 2) * ROWS + q, c), _mm_storeu_ps(lanes + (x + 3) * ROWS + q, d);
    }
    for (; x < w; ++x) {
      for (std::size_t l = 0; l < 4; ++l) lanes[x * ROWS + q + l] = r0[l * w + x];
    }
  }

  // Lanes q .. q + 3 of the filtered buffer into four rows from r0.
  void scatter(float* r0, std::size_t q) {
    const std::size_t w = width_;
    const float* lanes = filtered_.get();
    std::size_t x = 0;
    for (; x + 4 <= w; x += 4) {
      __m128 a = _mm_loadu_ps(lanes + x * ROWS + q), b = _mm_loadu_ps(lanes + (x + 1) * ROWS + q);
      __m128 c = _mm_loadu_ps(lanes + (x + 2) * ROWS + q);
      __m128 d = _mm_loadu_ps(lanes + (x + 3) * ROWS + q);
      _MM_TRANSPOSE4_PS(a, b, c, d);
      _mm_storeu_ps(r0 + x, a), _mm_storeu_ps(r0 + w + x, b);
      _mm_storeu_ps(r0 + 2 * w + x, c), _mm_storeu_ps(r0 + 3 * w + x, d);
    }
    for (; x < w; ++x) {
      for (std::size_t l = 0; l < 4; ++l) r0[l * w + x] = lanes[x * ROWS + q + l];
    }
  }

  std::size_t width_;
  DericheCoefficients k_;
  std::unique_ptr<float[]> lanes_, filtered_;
};

// Calls step<V>(x) over the lanes [from, to) of a row, four at a time, then one at a time.
template <typename Step>
void acrossRow(std::size_t from, std::size_t to, Step step) {
  std::size_t x = from;
  for (; x + 4 <= to; x += 4) step.template operator()<Quad>(x);
  for (; x < to; ++x) step.template operator()<Scalar>(x);
}

// The Deriche response in two sweeps over the image, the columns all filtered at once (their
// recursions are independent, so each row is one pass across the image, read and written in
// order). The row pass is made again for each sweep, a block of rows at a time, rather than
// kept: the response is the only full-size buffer. Each block is filtered along its rows by
// bands of rows side by side, then down (or up) its columns by bands of columns side by side;
// every sample goes through the same operations whatever the bands.
//   Top down: the causal part of the columns, c[y] from x[y], x[y-1], c[y-1], c[y-2], into
//   `response`.
//   Bottom up: the anticausal part, r[y] from x[y+1], x[y+2], r[y+1], r[y+2], and
//   response[y] = -(c[y] + r[y]).
void dericheSweeps(float* response, const float* gray, std::uint32_t width, std::uint32_t height,
                   const DericheCoefficients& k) {
  const std::size_t w = width, group = RowFilter::ROWS;
  const std::size_t threads = std::size_t(threadCount());
  const std::size_t block = group * threads;
  std::vector<std::unique_ptr<RowFilter>> rowFilters(threads);
  for (auto& filter : rowFilters) filter = std::make_unique<RowFilter>(width, k);
  auto rows = workBuffer<float>(block * w);
  auto kept = zeroedBuffer<float>(5 * w);
  // Bands of columns: whole quads, the last band taking the columns after the last quad.
  const std::size_t quads = w / 4;
  const std::size_t columnBands = std::max<std::size_t>(1, bandCount(quads, 16));
  const auto columnBand = [&](std::size_t b, std::size_t& from, std::size_t& to) {
    from = 4 * bandBegin(quads, columnBands, b);
    to = b + 1 == columnBands ? w : 4 * bandBegin(quads, columnBands, b + 1);
  };
  // Rows [y0, y0 + count) along their length into `rows`, by groups of rows side by side.
  const auto filterBlock = [&](std::size_t y0, std::size_t count) {
    const std::size_t groups = (count + group - 1) / group;
    forEachBandOf(groups, std::min(groups, threads),
                  [&](std::size_t b, std::size_t g0, std::size_t g1) {
                    const std::size_t first = g0 * group, end = std::min(g1 * group, count);
                    rowFilters[b]->run(rows.get() + first * w, gray + (y0 + first) * w,
                                       end - first);
                  });
  };
  float* x1 = &kept[0];  // top down: x[y-1]; bottom up: x[y+1]

  for (std::size_t y0 = 0; y0 < height; y0 += block) {
    const std::size_t count = std::min<std::size_t>(block, height - y0);
    filterBlock(y0, count);
    forEachBandOf(quads == 0 ? 1 : quads, columnBands, [&](std::size_t b, std::size_t,
                                                           std::size_t) {
      std::size_t from, to;
      columnBand(b, from, to);
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t y = y0 + i;
        const float* x0 = &rows[i * w];
        const float* before = i > 0 ? x0 - w : x1;
        float* c = response + y * w;
        if (y == 0) {
          std::memcpy(c + from, x0 + from, (to - from) * sizeof(float));
        } else if (y == 1) {
          acrossRow(from, to, [&]<typename V>(std::size_t x) {
            const V value = V::load(x0 + x) + V::splat(k.a1) * V::load(before + x) +
                            V::splat(k.b1) * V::load(c - w + x);
            value.store(c + x);
          });
        } else {
          acrossRow(from, to, [&]<typename V>(std::size_t x) {
            const V value = V::load(x0 + x) + V::splat(k.a1) * V::load(before + x) +
                            V::splat(k.b1) * V::load(c - w + x) +
                            V::splat(k.b2) * V::load(c - 2 * w + x);
            value.store(c + x);
          });
        }
      }
      std::memcpy(x1 + from, &rows[(count - 1) * w + from], (to - from) * sizeof(float));
    });
  }

  // Bottom up. The roles of the kept rows turn with every row; each band of columns turns its
  // own copy of them, all alike, and the shared ones are turned as many times after the block.
  struct Kept {
    float *x1, *x2, *r, *r1, *r2;
    void turn() {
      float* oldest = r2;
      r2 = r1, r1 = r, r = oldest;
      std::swap(x1, x2);
    }
  };
  std::fill_n(kept.get(), 5 * w, 0.0f);
  Kept shared{&kept[0], &kept[w], &kept[2 * w], &kept[3 * w], &kept[4 * w]};
  for (std::size_t end = height; end > 0;) {
    const std::size_t y0 = end > block ? end - block : 0;
    filterBlock(y0, end - y0);
    forEachBandOf(quads == 0 ? 1 : quads, columnBands, [&](std::size_t b, std::size_t,
                                                           std::size_t) {
      std::size_t from, to;
      columnBand(b, from, to);
      Kept own = shared;
      for (std::size_t i = end - y0; i-- > 0;) {
        const std::size_t y = y0 + i;
        const std::size_t below = height - 1 - y;
        float* target = response + y * w;
        acrossRow(from, to, [&]<typename V>(std::size_t x) {
          V value = V::splat(0.0f);
          if (below == 1) {
            value = V::splat(k.a2) * V::load(own.x1 + x);
          } else if (below >= 2) {
            value = V::splat(k.a2) * V::load(own.x1 + x) + V::splat(k.b2) * V::load(own.x2 + x) +
                    V::splat(k.b1) * V::load(own.r1 + x) + V::splat(k.b2) * V::load(own.r2 + x);
          }
          value.store(own.r + x);
          (-(V::load(target + x) + value)).store(target + x);
        });
        own.turn();
        std::memcpy(own.x1 + from, &rows[i * w + from], (to - from) * sizeof(float));
      }
    });
    for (std::size_t i = y0; i < end; ++i) shared.turn();
    end = y0;
  }
}

// Which sample of the pair (v, w) a crossing marks: 0 none, 1 the first, 2 the second.
int pairMark(float v, float w) {
  if (std::fabs(v) < DEAD_BAND && std::fabs(w) < DEAD_BAND) return 0;
  if (!(v * w <= 0.0f)) return 0;
  return std::fabs(v) < std::fabs(w) ? 1 : 2;
}

int pairMark(std::int16_t v, std::int16_t w) {
  if (v == 0 && w == 0) return 0;
  if (std::int32_t(v) * std::int32_t(w) > 0) return 0;
  return std::abs(int(v)) < std::abs(int(w)) ? 1 : 2;
}

// The marks of 16 pairs (p[i], q[i]) at once: bytes 1 where the first, resp. the second,
// sample of the pair is marked.
struct PairMarks {
  __m128i first;
  __m128i second;
};

#define VORN_INLINE inline __attribute__((always_inline))

// Lane masks (all ones or zero) of the first and the second sample's mark for 4 float pairs.
VORN_INLINE void laneMarks(__m128 v, __m128 w, __m128i& first, __m128i& second) {
  const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 band = _mm_set1_ps(DEAD_BAND);
  const __m128 av = _mm_and_ps(v, absMask), aw = _mm_and_ps(w, absMask);
  const __m128 bothSmall = _mm_and_ps(_mm_cmplt_ps(av, band), _mm_cmplt_ps(aw, band));
  const __m128 cross = _mm_andnot_ps(bothSmall, _mm_cmple_ps(_mm_mul_ps(v, w), _mm_setzero_ps()));
  const __m128 nearer = _mm_cmplt_ps(av, aw);
  first = _mm_castps_si128(_mm_and_ps(cross, nearer));
  second = _mm_castps_si128(_mm_andnot_ps(nearer, cross));
}

// The same for 8 pairs of 16-bit samples.
VORN_INLINE void laneMarks(__m128i v, __m128i w, __m128i& first, __m128i& second) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i vz = _mm_cmpeq_epi16(v, zero), wz = _mm_cmpeq_epi16(w, zero);
  // The exact product is <= 0 when a sample is 0 or the signs differ.
  const __m128i differ = _mm_cmplt_epi16(_mm_xor_si128(v, w), zero);
  const __m128i cross =
      _mm_andnot_si128(_mm_and_si128(vz, wz), _mm_or_si128(_mm_or_si128(vz, wz), differ));
  // Magnitudes as unsigned 16-bit values (|-32768| included), compared unsigned.
  const __m128i bias = _mm_set1_epi16(std::int16_t(0x8000));
  const __m128i sv = _mm_srai_epi16(v, 15), sw = _mm_srai_epi16(w, 15);
  const __m128i av = _mm_sub_epi16(_mm_xor_si128(v, sv), sv);
  const __m128i aw = _mm_sub_epi16(_mm_xor_si128(w, sw), sw);
  const __m128i nearer = _mm_cmplt_epi16(_mm_xor_si128(av, bias), _mm_xor_si128(aw, bias));
  first = _mm_and_si128(cross, nearer);
  second = _mm_andnot_si128(nearer, cross);
}

VORN_INLINE PairMarks pairMarks16(const float* p, const float* q) {
  __m128i f[4], s[4];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i)
    laneMarks(_mm_loadu_ps(p + 4 * i), _mm_loadu_ps(q + 4 * i), f[i], s[i]);
  const __m128i one = _mm_set1_epi8(1);
  return {
      _mm_and_si128(one, _mm_packs_epi16(_mm_packs_epi32(f[0], f[1]), _mm_packs_epi32(f[2], f[3]))),
      _mm_and_si128(one,
                    _mm_packs_epi16(_mm_packs_epi32(s[0], s[1]), _mm_packs_epi32(s[2], s[3])))};
}

VORN_INLINE PairMarks pairMarks16(const std::int16_t* p, const std::int16_t* q) {
  auto load = [](const std::int16_t* a) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  };
  __m128i f0, s0, f1, s1;
  laneMarks(load(p), load(q), f0, s0);
  laneMarks(load(p + 8), load(q + 8), f1, s1);
  const __m128i one = _mm_set1_epi8(1);
  return {_mm_and_si128(one, _mm_packs_epi16(f0, f1)), _mm_and_si128(one, _mm_packs_epi16(s0, s1))};
}

inline __m128i loadBytes(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Marks of the pairs along one line, ORed into `marks`. Pair i marks i or i + 1: the second
// marks of 16 pairs are shifted by one byte in the register, and the last one carried to the
// next 16, so that every byte of `marks` is read and written once.
template <typename T>
void markLine(std::uint8_t* marks, const T* v, std::size_t count) {
  std::size_t i = 0;
  __m128i carry = _mm_setzero_si128();
  // 16 pairs read 17 samples.
  for (; i + 17 <= count; i += 16) {
    const PairMarks m = pairMarks16(v + i, v + i + 1);
    const __m128i own = _mm_or_si128(m.first, _mm_or_si128(_mm_slli_si128(m.second, 1), carry));
    carry = _mm_srli_si128(m.second, 15);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(marks + i),
                     _mm_or_si128(loadBytes(marks + i), own));
  }
  if (i < count) marks[i] |= std::uint8_t(_mm_cvtsi128_si32(carry));
  for (; i + 1 < count; ++i) {
    const int m = pairMark(v[i], v[i + 1]);
    if (m != 0) marks[i + std::size_t(m - 1)] = 1;
  }
}

// Rows [first, end) of the map, each row written once: the crossings along the row, and those
// of the column pairs with the rows above and below (the union of rows and columns). The marks
// that the pairs of rows y and y + 1 give row y + 1 wait in `pending`; a band that starts
// below the top takes those of its first row from the pairs with the row above it, so that the
// rows of a band are the same whatever band they fall in. rowOf(y) gives row y of the
// response; it is asked for each row from first - 1 (first + 0 at the top) to end once, in
// order.
template <typename T, typename RowOf>
void markRows(std::uint8_t* map, RowOf&& rowOf, std::uint32_t width, std::uint32_t height,
              std::size_t first, std::size_t end) {
  const std::size_t w = width;
  auto pendingMarks = zeroedBuffer<std::uint8_t>(w);
  std::uint8_t* pending = pendingMarks.get();
  const T* row;
  if (first > 0) {
    const T* up = rowOf(first - 1);
    row = rowOf(first);
    std::size_t x = 0;
    for (; x + 17 <= w; x += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(pending + x),
                       pairMarks16(up + x, row + x).second);
    }
    for (; x < w; ++x) pending[x] = pairMark(up[x], row[x]) == 2 ? 1 : 0;
  } else {
    row = rowOf(0);
  }
  for (std::size_t y = first; y < end; ++y) {
    const T* down = y + 1 < height ? rowOf(y + 1) : nullptr;
    std::uint8_t* marks = map + y * w;
    std::size_t x = 0;
    __m128i carry = _mm_setzero_si128();
    for (; x + 17 <= w; x += 16) {
      const PairMarks along = pairMarks16(row + x, row + x + 1);
      __m128i v = _mm_or_si128(along.first, _mm_or_si128(_mm_slli_si128(along.second, 1), carry));
      carry = _mm_srli_si128(along.second, 15);
      v = _mm_or_si128(v, loadBytes(pending + x));
      if (down != nullptr) {
        const PairMarks across = pairMarks16(row + x, down + x);
        v = _mm_or_si128(v, across.first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pending + x), across.second);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(marks + x), v);
    }
    const std::size_t rest = x;
    for (x = rest; x < w; ++x) marks[x] = pending[x], pending[x] = 0;
    marks[rest] |= std::uint8_t(_mm_cvtsi128_si32(carry));
    for (x = rest; x < w; ++x) {
      if (x + 1 < w) {
        const int m = pairMark(row[x], row[x + 1]);
        if (m != 0) marks[x + std::size_t(m - 1)] = 1;
      }
      if (down == nullptr) continue;
      const int m = pairMark(row[x], down[x]);
      if (m == 1) marks[x] = 1;
      if (m == 2) pending[x] = 1;
    }
    row = down;
  }
}

// The whole map by bands of rows side by side. makeRowOf() gives each band its own rowOf.
template <typename T, typename MakeRowOf>
void markImage(std::uint8_t* map, MakeRowOf&& makeRowOf, std::uint32_t width,
               std::uint32_t height) {
  forEachBand(height, rowGrain(width), [&](std::size_t first, std::size_t end) {
    markRows<T>(map, makeRowOf(), width, height, first, end);
  });
}

int laplacianAt(const std::uint8_t* up, const std::uint8_t* row, const std::uint8_t* down,
                std::size_t x) {
  const int s = 4 * row[x] + row[x - 1] + row[x + 1] + up[x] + down[x] -
                2 * (up[x - 1] + up[x + 1] + down[x - 1] + down[x + 1]);
  return s >> 3;  // floor of the eighth
}

// One interior row of the laplacian: 8 pixels per step as 16-bit lanes, then one by one.
void laplacianRow(std::int16_t* out, const std::uint8_t* up, const std::uint8_t* row,
                  const std::uint8_t* down, std::size_t width) {
  const __m128i zero = _mm_setzero_si128();
  auto widen = [zero](const std::uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  };
  out[0] = 0;
  out[width - 1] = 0;
  std::size_t x = 1;
  for (; x + 8 < width; x += 8) {  // reads x - 1 .. x + 8
    const __m128i cross = _mm_add_epi16(_mm_add_epi16(widen(row + x - 1), widen(row + x + 1)),
                                        _mm_add_epi16(widen(up + x), widen(down + x)));
    const __m128i diagonal = _mm_add_epi16(_mm_add_epi16(widen(up + x - 1), widen(up + x + 1)),
                                           _mm_add_epi16(widen(down + x - 1), widen(down + x + 1)));
    const __m128i s = _mm_sub_epi16(_mm_add_epi16(_mm_slli_epi16(widen(row + x), 2), cross),
                                    _mm_slli_epi16(diagonal, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_srai_epi16(s, 3));
  }
  for (; x + 1 < width; ++x) out[x] = std::int16_t(laplacianAt(up, row, down, x));
}

bool validImage(const void* a, const void* b, std::uint32_t width, std::uint32_t height) {
  return a != nullptr && b != nullptr && width != 0 && height != 0;
}

}  // namespace

DericheCoefficients dericheCoefficients(float alpha) {
  const double a = alpha;
  const double b = std::exp(-a);
  const double kAlpha = a * (1.0 - b * b) / (2.0 * a * b);
  return {float(-(1.0 + kAlpha) * b), float((1.0 - kAlpha) * b), float(2.0 * b), float(-(b * b))};
}

void dericheLine(float* output, const float* input, std::size_t count,
                 const DericheCoefficients& coefficients) {
  if (output == nullptr || input == nullptr || count == 0) return;
  filterLines<Scalar, 1>(output, input, count, 1, coefficients);
}

bool dericheResponse(float* response, const float* gray, std::uint32_t width, std::uint32_t height,
                     float alpha) {
  if (!validImage(response, gray, width, height) || !(alpha >= 0.0f)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  dericheSweeps(response, gray, width, height, dericheCoefficients(alpha));
  return true;
}

bool dericheLaplacian(std::uint8_t* edgeMap, const float* gray, std::uint32_t width,
                      std::uint32_t height, float alpha) {
  if (edgeMap == nullptr || !validImage(gray, gray, width, height) || !(alpha >= 0.0f)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  auto response = workBuffer<float>(std::size_t(width) * height);
  // The arguments are those checked above, so the response cannot fail.
  (void)dericheResponse(response.get(), gray, width, height, alpha);
  const float* rows = response.get();
  markImage<float>(
      edgeMap,
      [rows, width] { return [rows, width](std::size_t y) { return rows + y * width; }; },
      width, height);
  return true;
}

bool simpleLaplacianResponse(std::int16_t* response, const std::uint8_t* gray, std::uint32_t width,
                             std::uint32_t height) {
  if (!validImage(response, gray, width, height)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  const std::size_t w = width;
  std::memset(response, 0, w * sizeof(std::int16_t));
  std::memset(response + (height - 1) * w, 0, w * sizeof(std::int16_t));
  forEachBand(height, rowGrain(w), [&](std::size_t first, std::size_t end) {
    for (std::size_t y = std::max<std::size_t>(first, 1); y < end && y + 1 < height; ++y) {
      if (width < 3) {
        std::memset(response + y * w, 0, w * sizeof(std::int16_t));
        continue;
      }
      laplacianRow(response + y * w, gray + (y - 1) * w, gray + y * w, gray + (y + 1) * w, w);
    }
  });
  return true;
}

bool simpleLaplacian(std::uint8_t* edgeMap, const std::uint8_t* gray, std::uint32_t width,
                     std::uint32_t height) {
  if (!validImage(edgeMap, gray, width, height)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  // The response rows are made as the marking asks for them, two at a time, in each band.
  const std::size_t w = width;
  const auto makeRowOf = [&] {
    return [&, rows = std::shared_ptr<std::int16_t[]>(zeroedBuffer<std::int16_t>(2 * w))](
               std::size_t y) {
      std::int16_t* row = &rows[(y & 1) * w];
      if (y == 0 || y + 1 == height || width < 3) {
        std::memset(row, 0, w * sizeof(std::int16_t));
      } else {
        laplacianRow(row, gray + (y - 1) * w, gray + y * w, gray + (y + 1) * w, w);
      }
      return static_cast<const std::int16_t*>(row);
    };
  };
  markImage<std::int16_t>(edgeMap, makeRowOf, width, height);
  return true;
}

void markZeroCrossings(std::uint8_t* marks, const float* values, std::size_t count) {
  if (marks == nullptr || values == nullptr) return;
  markLine(marks, values, count);
}

void markZeroCrossings(std::uint8_t* marks, const std::int16_t* values, std::size_t count) {
  if (marks == nullptr || values == nullptr) return;
  markLine(marks, values, count);
}

}  // namespace vorn
