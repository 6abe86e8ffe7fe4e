// The Frei-Chen masks at one pixel and at four adjacent pixels in an SSE2 register, with the
// same single-precision steps: the building blocks of the gradient images and the thresholds.
#pragma once

#include <cstddef>

#include "detect/frei_chen.h"
#include "detect/simd.h"

namespace vorn {

VORN_REQUIRE_SSE2("The Frei-Chen kernels");

// X and Y at column x of `row`, from the rows above and below (x - 1 and x + 1 must exist).
inline void freiChenAt(const float* above, const float* row, const float* below, std::size_t x,
                       float& gx, float& gy) {
  const float tl = above[x - 1], t = above[x], tr = above[x + 1];
  const float l = row[x - 1], r = row[x + 1];
  const float bl = below[x - 1], b = below[x], br = below[x + 1];
  gx = FREI_CHEN_CORNER * (tl + bl - tr - br) + FREI_CHEN_EDGE * (l - r);
  gy = FREI_CHEN_CORNER * (bl + br - tl - tr) + FREI_CHEN_EDGE * (b - t);
}

// X and Y at columns x .. x + 3 (reads x - 1 .. x + 4).
inline __attribute__((always_inline)) void freiChenQuad(const float* above, const float* row,
                                                        const float* below, std::size_t x,
                                                        __m128& gx, __m128& gy) {
  const __m128 c = _mm_set1_ps(FREI_CHEN_CORNER), e = _mm_set1_ps(FREI_CHEN_EDGE);
  const __m128 tl = _mm_loadu_ps(above + x - 1), t = _mm_loadu_ps(above + x);
  const __m128 tr = _mm_loadu_ps(above + x + 1);
  const __m128 l = _mm_loadu_ps(row + x - 1), r = _mm_loadu_ps(row + x + 1);
  const __m128 bl = _mm_loadu_ps(below + x - 1), b = _mm_loadu_ps(below + x);
  const __m128 br = _mm_loadu_ps(below + x + 1);
  const __m128 cornersX = _mm_sub_ps(_mm_sub_ps(_mm_add_ps(tl, bl), tr), br);
  const __m128 cornersY = _mm_sub_ps(_mm_sub_ps(_mm_add_ps(bl, br), tl), tr);
  gx = _mm_add_ps(_mm_mul_ps(c, cornersX), _mm_mul_ps(e, _mm_sub_ps(l, r)));
  gy = _mm_add_ps(_mm_mul_ps(c, cornersY), _mm_mul_ps(e, _mm_sub_ps(b, t)));
}

}  // namespace vorn
