// Tests of the Frei-Chen gradients: hand-worked pixels and steps, the borders, and the
// vectorised rows against the one-pixel magnitude.
#include "detect/frei_chen.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/status.h"

namespace vorn {
namespace {

// A 3 x 3 image has a single interior pixel, index 4, and is too narrow for a quad, so this checks
// the one-pixel formula alone.
TEST(FreiChen, OnePixelByHand) {
  const std::uint8_t gray[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  float gx[9], gy[9];
  ASSERT_TRUE(freiChenGradients(gx, gy, gray, 3, 3));
  // X = c (10 + 70 - 30 - 90) + e (40 - 60); Y = c (70 + 90 - 10 - 30) + e (80 - 20).
  EXPECT_EQ(gx[4], FREI_CHEN_CORNER * -40.0f + FREI_CHEN_EDGE * -20.0f);
  // Exact equality holds because the sums of whole pixel values, here 120 and 60, have no rounding
  // error in single precision; only the products and their sum round, the same way on both sides.
  EXPECT_EQ(gy[4], FREI_CHEN_CORNER * 120.0f + FREI_CHEN_EDGE * 60.0f);
  EXPECT_NEAR(gx[4], -19.9998, 1e-4);
  EXPECT_NEAR(gy[4], 59.9994, 1e-4);
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_TRUE(gx[i] == 0.0f && gy[i] == 0.0f) << i;

  const std::vector<float> image(gray, gray + 9);
  EXPECT_NEAR(freiChenMagnitude(image.data(), 3, 3, 1, 1), 63.2449, 1e-4);
  EXPECT_EQ(freiChenMagnitude(image.data(), 3, 3, 0, 1), 0.0);  // border
  EXPECT_EQ(freiChenMagnitude(image.data(), 3, 3, 1, 2), 0.0);
  EXPECT_EQ(freiChenMagnitude(image.data(), 3, 3, 5, 1), 0.0);  // outside
}

// Columns 0..5 are 0 and 6..11 are 255, so only columns 5 and 6 have neighbours on both sides of
// the step. Each gets corners 0 + 0 - 255 - 255 = -510 and edge 0 - 255 = -255. Both lie in the
// second quad, columns 5..8. The rows are alike, so Y cancels to exactly 0.
TEST(FreiChen, VerticalStepGivesTheLargestLeftMinusRight) {
  constexpr std::uint32_t W = 12, H = 6;
  std::vector<std::uint8_t> gray(W * H);
  for (std::size_t i = 0; i < gray.size(); ++i) gray[i] = i % W >= 6 ? 255 : 0;
  std::vector<float> gx(gray.size()), gy(gray.size());
  ASSERT_TRUE(freiChenGradients(gx.data(), gy.data(), gray.data(), W, H));
  const float step = FREI_CHEN_CORNER * -510.0f + FREI_CHEN_EDGE * -255.0f;
  EXPECT_NEAR(step, -254.997f, 1e-3f);
  for (std::size_t y = 0; y < H; ++y) {
    for (std::size_t x = 0; x < W; ++x) {
      const bool inside = y > 0 && y + 1 < H;
      EXPECT_EQ(gx[y * W + x], inside && (x == 5 || x == 6) ? step : 0.0f) << x << "," << y;
      EXPECT_EQ(gy[y * W + x], 0.0f);
    }
  }
}

TEST(FreiChen, UniformAndThinImagesHaveNoGradient) {
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
      {20, 20}, {1, 7}, {2, 9}, {9, 2}, {1, 1}};
  for (const auto& [width, height] : sizes) {
    std::vector<std::uint8_t> gray(std::size_t(width) * height);
    // Thin images get varied values, wrapped modulo 256 (i = 7 gives 259, stored as 3), so their
    // zeros must come from the border rule and not from a flat image.
    for (std::size_t i = 0; i < gray.size(); ++i)
      gray[i] = width > 2 && height > 2 ? 140 : std::uint8_t(i * 37);
    // Prefilled with 5 so that an entry the call leaves unwritten fails the comparison with 0.
    std::vector<float> gx(gray.size(), 5.0f), gy(gray.size(), 5.0f);
    ASSERT_TRUE(freiChenGradients(gx.data(), gy.data(), gray.data(), width, height));
    EXPECT_EQ(gx, std::vector<float>(gray.size(), 0.0f)) << width << " x " << height;
    EXPECT_EQ(gy, std::vector<float>(gray.size(), 0.0f)) << width << " x " << height;
  }
}

TEST(FreiChen, VectorisedRowsEqualTheOnePixelFormula) {
  std::mt19937 random(5);
  // Draws int because the standard does not allow 8-bit types in this distribution; the values are
  // narrowed when stored.
  std::uniform_int_distribution<int> level(0, 255);
  // The widths cover the ways a row splits: 3 to 5 have no quad, 6 is one quad with nothing left
  // over, 9 leaves three columns, and 31 has seven quads and leaves column 29.
  for (std::uint32_t width : {3u, 4u, 5u, 6u, 9u, 31u}) {
    const std::uint32_t height = 5;
    std::vector<std::uint8_t> gray(std::size_t(width) * height);
    for (std::uint8_t& v : gray) v = std::uint8_t(level(random));
    const std::vector<float> image(gray.begin(), gray.end());
    std::vector<float> gx(gray.size()), gy(gray.size());
    ASSERT_TRUE(freiChenGradients(gx.data(), gy.data(), gray.data(), width, height));
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::size_t i = std::size_t(y) * width + x;
        // Compared without tolerance, so a quad that summed in another order than the one-pixel
        // formula could fail here by a last-bit difference. Border pixels are included, where both
        // sides are 0.
        EXPECT_EQ(std::sqrt(double(gy[i]) * gy[i] + double(gx[i]) * gx[i]),
                  freiChenMagnitude(image.data(), width, height, x, y))
            << width << ": " << x << "," << y;
      }
    }
  }
}

TEST(FreiChen, BadArgumentsAreRefused) {
  std::uint8_t gray[16] = {};
  float gx[16], gy[16];
  // Each case spoils exactly one argument and keeps the other four valid, so every condition of
  // the argument check has to refuse by itself.
  const struct {
    float* gx;
    float* gy;
    const std::uint8_t* gray;
    std::uint32_t width, height;
  } cases[] = {{nullptr, gy, gray, 4, 4},
               {gx, nullptr, gray, 4, 4},
               {gx, gy, nullptr, 4, 4},
               {gx, gy, gray, 0, 4},
               {gx, gy, gray, 4, 0}};
  for (const auto& c : cases) {
    takeStatus();
    EXPECT_FALSE(freiChenGradients(c.gx, c.gy, c.gray, c.width, c.height));
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  }
}

}  // namespace
}  // namespace vorn
