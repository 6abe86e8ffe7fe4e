// Frei-Chen gradients, four pixels at a time in SSE2 registers with the single-precision steps
// of the one-pixel formula, and the gradient magnitude of one pixel.
#include "detect/frei_chen.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "core/status.h"
#include "detect/work_buffer.h"

namespace vorn {

namespace {

void gradientAt(float& gx, float& gy, const float* above, const float* row, const float* below,
                std::size_t x) {
  const float tl = above[x - 1], t = above[x], tr = above[x + 1];
  const float l = row[x - 1], r = row[x + 1];
  const float bl = below[x - 1], b = below[x], br = below[x + 1];
  gx = FREI_CHEN_CORNER * (tl + bl - tr - br) + FREI_CHEN_EDGE * (l - r);
  gy = FREI_CHEN_CORNER * (bl + br - tl - tr) + FREI_CHEN_EDGE * (b - t);
}

void bytesToFloatRow(float* out, const std::uint8_t* in, std::size_t count) {
  const __m128i zero = _mm_setzero_si128();
  std::size_t x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
    _mm_storeu_ps(out + x, _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)));
    _mm_storeu_ps(out + x + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)));
    _mm_storeu_ps(out + x + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)));
    _mm_storeu_ps(out + x + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)));
  }
  for (; x < count; ++x) out[x] = float(in[x]);
}

}  // namespace

void freiChenRow(float* gradientX, float* gradientY, const float* above, const float* row,
                 const float* below, std::uint32_t width) {
  if (width == 0) return;
  gradientX[0] = gradientY[0] = 0.0f;
  gradientX[width - 1] = gradientY[width - 1] = 0.0f;
  const __m128 c = _mm_set1_ps(FREI_CHEN_CORNER), e = _mm_set1_ps(FREI_CHEN_EDGE);
  std::size_t x = 1;
  // Four pixels read x - 1 .. x + 4.
#pragma GCC unroll 2
  for (; x + 5 <= width; x += 4) {
    const __m128 tl = _mm_loadu_ps(above + x - 1), t = _mm_loadu_ps(above + x);
    const __m128 tr = _mm_loadu_ps(above + x + 1);
    const __m128 l = _mm_loadu_ps(row + x - 1), r = _mm_loadu_ps(row + x + 1);
    const __m128 bl = _mm_loadu_ps(below + x - 1), b = _mm_loadu_ps(below + x);
    const __m128 br = _mm_loadu_ps(below + x + 1);
    const __m128 cornersX = _mm_sub_ps(_mm_sub_ps(_mm_add_ps(tl, bl), tr), br);
    const __m128 cornersY = _mm_sub_ps(_mm_sub_ps(_mm_add_ps(bl, br), tl), tr);
    _mm_storeu_ps(gradientX + x,
                  _mm_add_ps(_mm_mul_ps(c, cornersX), _mm_mul_ps(e, _mm_sub_ps(l, r))));
    _mm_storeu_ps(gradientY + x,
                  _mm_add_ps(_mm_mul_ps(c, cornersY), _mm_mul_ps(e, _mm_sub_ps(b, t))));
  }
  for (; x + 1 < width; ++x) gradientAt(gradientX[x], gradientY[x], above, row, below, x);
}

bool freiChenGradients(float* gradientX, float* gradientY, const std::uint8_t* gray,
                       std::uint32_t width, std::uint32_t height) {
  if (gradientX == nullptr || gradientY == nullptr || gray == nullptr || width == 0 ||
      height == 0) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  const std::size_t w = width;
  std::memset(gradientX, 0, w * sizeof(float));
  std::memset(gradientY, 0, w * sizeof(float));
  std::memset(gradientX + (height - 1) * w, 0, w * sizeof(float));
  std::memset(gradientY + (height - 1) * w, 0, w * sizeof(float));
  // Three rows of the image as floats, each converted once.
  auto rows = workBuffer<float>(3 * w);
  float* line[3] = {&rows[0], &rows[w], &rows[2 * w]};
  if (height >= 3) {
    bytesToFloatRow(line[0], gray, w);
    bytesToFloatRow(line[1], gray + w, w);
  }
  for (std::size_t y = 1; y + 1 < height; ++y) {
    bytesToFloatRow(line[2], gray + (y + 1) * w, w);
    freiChenRow(gradientX + y * w, gradientY + y * w, line[0], line[1], line[2], width);
    float* first = line[0];
    line[0] = line[1], line[1] = line[2], line[2] = first;
  }
  return true;
}

double freiChenMagnitude(const float* image, std::uint32_t width, std::uint32_t height,
                         std::uint32_t x, std::uint32_t y) {
  if (image == nullptr || x == 0 || y == 0 || std::uint64_t(x) + 1 >= width ||
      std::uint64_t(y) + 1 >= height) {
    return 0.0;
  }
  const std::size_t w = width;
  const float* row = image + y * w;
  float gx, gy;
  gradientAt(gx, gy, row - w, row, row + w, x);
  return std::sqrt(double(gy) * gy + double(gx) * gx);
}

}  // namespace vorn
