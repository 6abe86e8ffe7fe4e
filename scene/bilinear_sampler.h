// Bilinear sampling of a 24-bit photograph at positions u, v in 0..1, split into locating the
// four pixels and blending them, so that a batch of texels can be located and prefetched first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "detect/simd.h"

namespace vorn {

class BilinearSampler {
 public:
  // pixels: RGB rows of rowLength pixels, top row first; width x height of them are used.
  BilinearSampler(const std::uint8_t* pixels, std::int32_t rowLength, float width, float height)
      : pixels_(pixels),
        stride_(std::size_t(std::max(rowLength, 0)) * 3),
        // Scaled by width - 2 and height - 2 so that the four pixels stay inside the photograph.
        scaleX_(width - 2.0f),
        scaleY_(height - 2.0f),
        usable_(width >= 2.0f && height >= 2.0f && float(rowLength) >= width && pixels != nullptr) {
    if (usable_) {
      lastX_ = std::int32_t(width) - 2;
      lastY_ = std::int32_t(height) - 2;
      // u < 1 keeps u (width - 2) below width - 2 in single precision up to 2^24 pixels, so the
      // left pixel is at most width - 3 and eight bytes from it stay inside the row.
      wideLoads_ = width >= 3.0f && width <= 16777216.0f;
    }
  }

  // False for a photograph narrower or lower than 2 pixels, a row length below the width, or
  // no pixels: every sample is black.
  bool usable() const { return usable_; }

  // Where (u, v) samples: the byte offset of the upper left of the four pixels and the two
  // weights. False (a black sample) for u or v outside [0, 1) or not finite, or an unusable
  // photograph.
  bool locate(float u, float v, std::size_t& offset, float& ax, float& ay) const {
    // Written so that a NaN fails every test and lands on black.
    if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f) || !usable_) return false;
    const float x = u * scaleX_;
    const float y = (1.0f - v) * scaleY_;  // v = 1 is the top row
    // Both are non-negative, so truncation is the floor. The clamp only matters for sides
    // beyond single precision's integers, where the product may round up to the last pixel.
    const std::int32_t ix = std::min(std::int32_t(x), lastX_);
    const std::int32_t iy = std::min(std::int32_t(y), lastY_);
    offset = offsetOf(ix, iy);
    ax = x - float(ix);
    ay = y - float(iy);
    return true;
  }

#if VORN_SSE2
  // Four positions at once, with the same operations lane by lane as locate; bit k of the
  // result tells whether lane k samples (the other lanes' outputs are meaningless).
  int locate4(__m128 u, __m128 v, std::size_t* offset, float* ax, float* ay) const {
    if (!usable_) return 0;
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    // Ordered comparisons: a NaN lane is outside.
    const __m128 inside = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(u, zero), _mm_cmplt_ps(u, one)),
                                     _mm_and_ps(_mm_cmpge_ps(v, zero), _mm_cmplt_ps(v, one)));
    const __m128 x = _mm_mul_ps(u, _mm_set1_ps(scaleX_));
    const __m128 y = _mm_mul_ps(_mm_sub_ps(one, v), _mm_set1_ps(scaleY_));
    const __m128i ix = minimum(_mm_cvttps_epi32(x), _mm_set1_epi32(lastX_));
    const __m128i iy = minimum(_mm_cvttps_epi32(y), _mm_set1_epi32(lastY_));
    _mm_storeu_ps(ax, _mm_sub_ps(x, _mm_cvtepi32_ps(ix)));
    _mm_storeu_ps(ay, _mm_sub_ps(y, _mm_cvtepi32_ps(iy)));
    alignas(16) std::int32_t xs[4], ys[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(xs), ix);
    _mm_store_si128(reinterpret_cast<__m128i*>(ys), iy);
    for (int k = 0; k < 4; ++k) offset[k] = offsetOf(xs[k], ys[k]);
    return _mm_movemask_ps(inside);
  }
#endif

  // Asks for the two photograph rows of a sample ahead of its blend.
  void prefetch(std::size_t offset) const {
    __builtin_prefetch(pixels_ + offset);
    __builtin_prefetch(pixels_ + offset + stride_);
  }

  // The located sample as 0x00BBGGRR. Per channel, with a the located pixel, b its right
  // neighbour, c the pixel below, d below b:
  // (c ay + a (1 - ay)) (1 - ax) + (b (1 - ay) + d ay) ax, truncated, not rounded.
  std::uint32_t blend(std::size_t offset, float ax, float ay) const {
    const float bx = 1.0f - ax, by = 1.0f - ay;
    const std::uint8_t* a = pixels_ + offset;
    const std::uint8_t* c = a + stride_;
#if VORN_SSE2
    // The three channels side by side in one register: the same operations in the same order.
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(loadPair(a), zero);
    const __m128i bottom = _mm_unpacklo_epi8(loadPair(c), zero);
    const __m128 pa = _mm_cvtepi32_ps(_mm_unpacklo_epi16(top, zero));
    const __m128 pb = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_srli_si128(top, 6), zero));
    const __m128 pc = _mm_cvtepi32_ps(_mm_unpacklo_epi16(bottom, zero));
    const __m128 pd = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_srli_si128(bottom, 6), zero));
    const __m128 vax = _mm_set1_ps(ax), vay = _mm_set1_ps(ay);
    const __m128 vbx = _mm_set1_ps(bx), vby = _mm_set1_ps(by);
    const __m128 left = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(pc, vay), _mm_mul_ps(pa, vby)), vbx);
    const __m128 right = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(pb, vby), _mm_mul_ps(pd, vay)), vax);
    __m128i value = _mm_cvttps_epi32(_mm_add_ps(left, right));
    value = _mm_packs_epi32(value, value);
    return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(value, value))) & 0xFFFFFFu;
#else
    const std::uint8_t* b = a + 3;
    const std::uint8_t* d = c + 3;
    std::uint32_t packed = 0;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t value = std::uint8_t((float(c[k]) * ay + float(a[k]) * by) * bx +
                                               (float(b[k]) * by + float(d[k]) * ay) * ax);
      packed |= value << (8 * k);
    }
    return packed;
#endif
  }

  void sample(std::uint8_t* rgb, float u, float v) const {
    std::size_t offset;
    float ax, ay;
    const std::uint32_t packed = locate(u, v, offset, ax, ay) ? blend(offset, ax, ay) : 0;
    rgb[0] = std::uint8_t(packed);
    rgb[1] = std::uint8_t(packed >> 8);
    rgb[2] = std::uint8_t(packed >> 16);
  }

 private:
  std::size_t offsetOf(std::int32_t ix, std::int32_t iy) const {
    return std::size_t(iy) * stride_ + std::size_t(ix) * 3;
  }

#if VORN_SSE2
  static __m128i minimum(__m128i a, __m128i b) {
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, b), _mm_andnot_si128(greater, a));
  }

  // The six bytes of a pixel and its right neighbour in the low bytes of a register.
  __m128i loadPair(const std::uint8_t* p) const {
    if (wideLoads_) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    alignas(8) std::uint8_t bytes[8] = {};
    std::memcpy(bytes, p, 6);
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
  }
#endif

  const std::uint8_t* pixels_;
  std::size_t stride_;
  float scaleX_, scaleY_;
  bool usable_;
  bool wideLoads_ = false;
  std::int32_t lastX_ = 0, lastY_ = 0;
};

}  // namespace vorn
