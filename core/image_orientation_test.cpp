/*
 * Checks the turning of stored pixels against two independent sources. A small picture whose
 * pixels hold their own coordinates is compared with a table of corners written by hand, and then
 * pixel by pixel with storedPosition. Larger pictures of several depths are compared with
 * storedPosition alone, which relies on the first test having pinned that function down.
 */
#include "core/image_orientation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace vorn {
namespace {

// What the upper row of the upright picture must show at its two ends. Two corners are enough to
// tell the eight orientations apart.
struct Corners {
  int orientation;
  // The stored pixels seen at the top-left and top-right corners of the upright picture.
  std::array<std::uint32_t, 2> topLeft, topRight;
};

// Stored picture 3 x 2 (w x h): the corners by what each orientation means for the stored
// rows and columns.
constexpr std::uint32_t W = 3, H = 2;
// Worked for 6: the seen picture is 2 x 3. Its top-left shows stored column 0 at the bottom row,
// (0, 1), and its top-right shows (0, 0). Unequal sides make an exchange of W and H visible.
constexpr Corners CORNERS[] = {
    {1, {0, 0}, {W - 1, 0}},         {2, {W - 1, 0}, {0, 0}},
    {3, {W - 1, H - 1}, {0, H - 1}}, {4, {0, H - 1}, {W - 1, H - 1}},
    {5, {0, 0}, {0, H - 1}},         {6, {0, H - 1}, {0, 0}},
    {7, {W - 1, H - 1}, {W - 1, 0}}, {8, {W - 1, 0}, {W - 1, H - 1}},
};

TEST(Orientation, EachValueShowsTheRightStoredCornersOnTop) {
  // Two bytes a pixel: (x, y) of the stored pixel.
  std::uint8_t stored[W * H * 2];
  for (std::uint32_t y = 0; y < H; ++y) {
    for (std::uint32_t x = 0; x < W; ++x) {
      // Each stored pixel carries its own position, so a seen pixel tells directly where it came
      // from.
      stored[(y * W + x) * 2] = std::uint8_t(x);
      stored[(y * W + x) * 2 + 1] = std::uint8_t(y);
    }
  }
  for (const Corners& c : CORNERS) {
    SCOPED_TRACE(c.orientation);
    const Orientation orientation = orientationFromValue(c.orientation);
    const bool swapped = c.orientation >= 5;
    EXPECT_EQ(swapsSides(orientation), swapped);
    // Values from 5 up exchange the sides, so 3 x 2 is seen as 2 x 3.
    const std::uint32_t seenWidth = swapped ? H : W, seenHeight = swapped ? W : H;
    const auto seen = uprightPixels(stored, W, H, 2, orientation);
    EXPECT_EQ(seen[0], c.topLeft[0]);
    EXPECT_EQ(seen[1], c.topLeft[1]);
    EXPECT_EQ(seen[(seenWidth - 1) * 2], c.topRight[0]);
    EXPECT_EQ(seen[(seenWidth - 1) * 2 + 1], c.topRight[1]);
    // Every stored pixel shows exactly once, where storedPosition says.
    int shown[W * H] = {};
    for (std::uint32_t sy = 0; sy < seenHeight; ++sy) {
      for (std::uint32_t sx = 0; sx < seenWidth; ++sx) {
        const std::uint8_t* p = &seen[(sy * seenWidth + sx) * 2];
        // The two bytes are turned back into the index of the stored pixel. Its count would reach
        // 2 if the pixel were shown twice and stay 0 if it were lost.
        ++shown[p[1] * W + p[0]];
        std::uint32_t x, y;
        storedPosition(orientation, W, H, sx, sy, x, y);
        EXPECT_EQ(p[0], x);
        EXPECT_EQ(p[1], y);
      }
    }
    for (int count : shown) EXPECT_EQ(count, 1);
  }
}

TEST(Orientation, PicturesWiderThanATileOfEveryDepth) {
  // Tiles are 64 pixels wide. A seen width of 150 takes tiles of 64, 64 and 22, and an exchanged
  // one of 70 takes 64 and 6, so both cases end in a partial tile.
  constexpr std::uint32_t width = 150, height = 70;
  // 1, 3 and 4 bytes have a copy loop of fixed size, while 2 goes through the general one.
  for (const std::uint32_t bytes : {1u, 3u, 4u, 2u}) {
    std::vector<std::uint8_t> stored(width * height * bytes);
    // 131 is odd, so i * 131 runs through all 256 byte values before it repeats. Adding i / 256
    // shifts the next block, so that blocks 256 bytes apart differ.
    for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = std::uint8_t(i * 131 + i / 256);
    for (int value = 1; value <= 8; ++value) {
      SCOPED_TRACE(std::to_string(bytes) + " bytes, orientation " + std::to_string(value));
      const Orientation orientation = orientationFromValue(value);
      const auto seen = uprightPixels(stored.data(), width, height, bytes, orientation);
      const std::uint32_t seenWidth = swapsSides(orientation) ? height : width;
      int wrong = 0;
      // The row count comes from the pixel count: 10500 / 150 is 70, and 10500 / 70 is 150 when
      // the sides are exchanged.
      for (std::uint32_t sy = 0; sy < stored.size() / bytes / seenWidth; ++sy) {
        for (std::uint32_t sx = 0; sx < seenWidth; ++sx) {
          std::uint32_t x, y;
          storedPosition(orientation, width, height, sx, sy, x, y);
          // Differences are counted and checked once for each picture, so a mistake gives one
          // message instead of thousands.
          wrong += std::memcmp(&seen[(sy * seenWidth + sx) * bytes],
                               &stored[(y * width + x) * bytes], bytes) != 0;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(Orientation, ValuesOutsideTheEightAreUpright) {
  for (int value : {0, 9, -1, 65535}) {
    EXPECT_EQ(orientationFromValue(value), Orientation::UPRIGHT) << value;
  }
  const std::uint8_t one[3] = {1, 2, 3};
  // A picture one pixel wide has no second neighbour to take a step from. The step is then 0, and
  // the single pixel must still be copied.
  const auto seen = uprightPixels(one, 1, 1, 3, Orientation::TRANSVERSED);
  EXPECT_EQ(0, std::memcmp(seen.get(), one, 3));
}

}  // namespace
}  // namespace vorn
