// Edge maps of the zero crossings of two second-derivative filters of a gray image: the
// recursive Deriche filter of a float image and a 3 x 3 integer laplacian of a byte image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn {

// The four coefficients of the recursive Deriche line filter, in this order.
struct DericheCoefficients {
  float a1;
  float a2;
  float b1;
  float b2;
};

// For b = exp(-alpha) and k*alpha = alpha (1 - b^2) / (2 alpha b), the factor that makes the
// kernel (1 - k*alpha |n|) e^(-alpha |n|) sum to zero: a1 = -(1 + k*alpha) b,
// a2 = (1 - k*alpha) b, b1 = 2b, b2 = -b^2. Evaluated in double and rounded once to float.
// alpha = 0 makes k*alpha 0/0: every coefficient but b1 and b2 is then not a number.
DericheCoefficients dericheCoefficients(float alpha);

// Filters one line x[0..count-1] into y (distinct buffers, count >= 1), in single precision:
//   causal      c[0] = x[0], c[1] = x[1] + a1 x[0] + b1 c[0],
//               c[n] = x[n] + a1 x[n-1] + b1 c[n-1] + b2 c[n-2];
//   anticausal  r[N-1] = 0, r[N-2] = a2 x[N-1],
//               r[n] = a2 x[n+1] + b2 x[n+2] + b1 r[n+1] + b2 r[n+2]  (b2 also weighs x[n+2]);
//   y[n] = -(c[n] + r[n]), every sum evaluated left to right.
// A line of one sample has no neighbours to weigh: y[0] = -x[0].
void dericheLine(float* output, const float* input, std::size_t count,
                 const DericheCoefficients& coefficients);

// The Deriche response of a width x height float image (row-major, top row first): every row
// filtered by dericheLine, then every column of that result. The response (width x height
// floats) is the product of the two passes, bit for bit what the line filter gives. An image
// one pixel wide or high is accepted (its lines of one sample are negated, see dericheLine).
// Status 5 for a null pointer, a zero size, or alpha < 0 or not a number; alpha = 0 passes
// and gives a response that is not a number.
[[nodiscard]] bool dericheResponse(float* response, const float* gray, std::uint32_t width,
                                   std::uint32_t height,
                                   float alpha);

// The edge map (width x height bytes, caller-allocated, every byte written: 1 at a zero
// crossing, else 0) of the zero crossings of the Deriche response, along the rows and along
// the columns (the union of both). Same checks as dericheResponse; nothing written on failure.
[[nodiscard]] bool dericheLaplacian(std::uint8_t* edgeMap, const float* gray, std::uint32_t width,
                                    std::uint32_t height, float alpha);

// The 3 x 3 laplacian of a byte image as 16-bit values: 0 on the border rows and columns;
// inside, (4 centre + left + right + up + down - 2 (the four diagonal neighbours)) shifted
// right by 3 with sign (floor of the eighth), so -255..255. Kernel -2 1 -2 / 1 4 1 / -2 1 -2.
// Status 5 for a null pointer or a zero size.
[[nodiscard]] bool simpleLaplacianResponse(std::int16_t* response, const std::uint8_t* gray,
                                           std::uint32_t width,
                                           std::uint32_t height);

// The edge map of the zero crossings of simpleLaplacianResponse, rows and columns as for the
// Deriche filter. The zero border of the response is marked next to a non-zero interior value.
// Status 5 for a null pointer or a zero size; nothing written on failure.
[[nodiscard]] bool simpleLaplacian(std::uint8_t* edgeMap, const std::uint8_t* gray,
                                   std::uint32_t width,
                                   std::uint32_t height);

// Marks the zero crossings of one line of `count` samples: for each pair (v[i], v[i+1]) that
// is not "both zero", a product <= 0 is a crossing, and the sample nearer to zero gets
// marks[...] = 1: i when |v[i]| < |v[i+1]|, i + 1 otherwise (a tie marks i + 1). Other marks
// are left as they are (the caller clears them).
// Float form: both zero means both magnitudes below 0.0001; the product is the float product,
// so not-a-number samples never cross.
void markZeroCrossings(std::uint8_t* marks, const float* values, std::size_t count);
// 16-bit form: both zero means both exactly 0; the sign of the product is that of the exact
// product (200 and 200 do not cross, whatever a 16-bit product would wrap to).
void markZeroCrossings(std::uint8_t* marks, const std::int16_t* values, std::size_t count);

}  // namespace vorn
