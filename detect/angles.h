// Angle constants shared by the detection stages.
#pragma once

#include <numbers>

namespace vorn {

// 2 pi with the digits the angle samplings of both Hough transforms use (theta rows of the
// polar accumulator, azimuth rows of the hemisphere): 6.28318530718, a double.
constexpr double SAMPLED_TWO_PI = 6.28318530718;

// One degree in radians.
constexpr double DEGREE = std::numbers::pi / 180.0;

}  // namespace vorn
