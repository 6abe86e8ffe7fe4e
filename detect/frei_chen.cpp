// Frei-Chen gradients, four pixels at a time in SSE2 registers with the single-precision steps
// of the one-pixel formula, and the gradient magnitude of one pixel.
#include "detect/frei_chen.h"

#include <cmath>
#include <cstring>

#include "core/parallel.h"
#include "core/status.h"
#include "detect/frei_chen_kernels.h"
#include "detect/simd.h"
#include "detect/work_buffer.h"

namespace vorn {

VORN_REQUIRE_SSE2("The Frei-Chen gradients");

namespace {

// Bytes reach 32-bit lanes by two interleavings with zero, which keep the pixel order and leave
// the values unsigned: 200 stays 200, not -56. Every value 0..255 is exact as a float, and neither
// pointer needs alignment.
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
  // Without this return, width - 1 would wrap to 4294967295 and the border writes would land far
  // outside the row.
  if (width == 0) return;
  gradientX[0] = gradientY[0] = 0.0f;
  gradientX[width - 1] = gradientY[width - 1] = 0.0f;
  std::size_t x = 1;
  // Four pixels read x - 1 .. x + 4.
  for (; x + 5 <= width; x += 4) {
    __m128 gx, gy;
    freiChenQuad(above, row, below, x, gx, gy);
    _mm_storeu_ps(gradientX + x, gx);
    _mm_storeu_ps(gradientY + x, gy);
  }
  // Takes what is left of the interior: for width 9 one quad fills columns 1..4 and this loop
  // 5..7; for widths 3 to 5 it does all the work.
  for (; x + 1 < width; ++x) freiChenAt(above, row, below, x, gradientX[x], gradientY[x]);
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
  // Must come before height - 2, which would wrap for a height of 1.
  if (height < 3) return true;
  // The interior rows by bands side by side; in each band three rows of the image as floats,
  // each converted once.
  forEachBand(height - 2, rowGrain(w), [&](std::size_t first, std::size_t end) {
    // Band index i stands for image row i + 1, so `first` is also the row above the band's first
    // output row. A band 0..3 reads rows 0..4 and writes rows 1..3, and no two bands write the
    // same row.
    auto rows = workBuffer<float>(3 * w);
    float* line[3] = {&rows[0], &rows[w], &rows[2 * w]};
    bytesToFloatRow(line[0], gray + first * w, w);
    bytesToFloatRow(line[1], gray + (first + 1) * w, w);
    for (std::size_t y = first + 1; y < end + 1; ++y) {
      bytesToFloatRow(line[2], gray + (y + 1) * w, w);
      freiChenRow(gradientX + y * w, gradientY + y * w, line[0], line[1], line[2], width);
      // Only the pointers rotate; the buffer of the oldest row is overwritten by the next
      // conversion.
      float* oldest = line[0];
      line[0] = line[1], line[1] = line[2], line[2] = oldest;
    }
  });
  return true;
}

double freiChenMagnitude(const float* image, std::uint32_t width, std::uint32_t height,
                         std::uint32_t x, std::uint32_t y) {
  // The sums are widened because x = 4294967295 plus 1 would wrap to 0 in 32 bits and pass as an
  // interior column.
  if (image == nullptr || x == 0 || y == 0 || std::uint64_t(x) + 1 >= width ||
      std::uint64_t(y) + 1 >= height) {
    return 0.0;
  }
  const std::size_t w = width;
  const float* row = image + y * w;
  float gx, gy;
  freiChenAt(row - w, row, row + w, x, gx, gy);
  return std::sqrt(double(gy) * gy + double(gx) * gx);
}

}  // namespace vorn
