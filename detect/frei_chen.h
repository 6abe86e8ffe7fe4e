// The normalised Frei-Chen gradient of a gray image, X left minus right and Y bottom minus top,
// and its magnitude, the edge strength that every thresholding compares with its levels.
#pragma once

#include <cstdint>

namespace vorn {

// Weights of the four corner neighbours (1 / (2 + sqrt 2)) and of the four edge neighbours
// (sqrt 2 / (2 + sqrt 2)), as 5-decimal single-precision constants. Each half-mask sums to 1,
// so a component of an 8-bit image lies in -255..255 and the magnitude is at most:
constexpr float FREI_CHEN_CORNER = 0.29289f;
constexpr float FREI_CHEN_EDGE = 0.41421f;
constexpr float MAX_GRADIENT_MAGNITUDE = 360.624f;  // 255 sqrt 2

// X and Y gradients (width x height floats each, caller-allocated) of a byte image. With TL, T,
// TR the row above, L, R beside, BL, B, BR the row below, c and e the weights above:
//   X = c (TL + BL - TR - BR) + e (L - R),   Y = c (BL + BR - TL - TR) + e (B - T),
// in single precision, sums left to right. Both are 0 on the border rows and columns (all of
// an image 2 or fewer pixels wide or high). Status 5 for a null pointer or a zero size.
[[nodiscard]] bool freiChenGradients(float* gradientX, float* gradientY, const std::uint8_t* gray,
                                     std::uint32_t width, std::uint32_t height);

// sqrt(Y^2 + X^2) at pixel (x, y) of a float image, X and Y as above, the squares and the root
// in double. 0 on the border, outside the image, and for a null image.
double freiChenMagnitude(const float* image, std::uint32_t width, std::uint32_t height,
                         std::uint32_t x, std::uint32_t y);

// One row of X and Y (width floats each) from the rows above, at and below it of a float image;
// entries 0 and width - 1 are 0. The building block of freiChenGradients and the thresholds.
void freiChenRow(float* gradientX, float* gradientY, const float* above, const float* row,
                 const float* below, std::uint32_t width);

}  // namespace vorn
