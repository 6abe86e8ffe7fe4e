// Image fixtures drawn from functions of the pixel position.
#include "testing/image_fixtures.h"

namespace vorn::testing {

// Draws images by calling a function once for each pixel, row by row from y = 0, and storing the
// result directly in the image's rows. The colour version splits each value into three bytes with
// red first, so 0x102030 is stored as 10 20 30 and bits above the low 24 are dropped.
Image makeRgbImage(std::uint32_t width, std::uint32_t height,
                   const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& colour) {
  Image image(width, height, 24);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t c = colour(x, y);
      std::uint8_t* p = image.rows[y] + 3 * x;
      p[0] = std::uint8_t(c >> 16), p[1] = std::uint8_t(c >> 8), p[2] = std::uint8_t(c);
    }
  }
  return image;
}

Image makeGrayImage(std::uint32_t width, std::uint32_t height,
                    const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& level) {
  Image image(width, height, 8);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) image.rows[y][x] = level(x, y);
  }
  return image;
}

}  // namespace vorn::testing
