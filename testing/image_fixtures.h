// Small images made by the tests themselves.
#pragma once

#include <cstdint>
#include <functional>

#include "core/image.h"

namespace vorn::testing {

// A 24-bit image whose pixel (x, y) is colour(x, y) as 0xRRGGBB.
Image makeRgbImage(std::uint32_t width, std::uint32_t height,
                   const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& colour);
// An 8-bit gray image whose pixel (x, y) is level(x, y).
Image makeGrayImage(std::uint32_t width, std::uint32_t height,
                    const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& level);

}  // namespace vorn::testing
