/*
 * Checks the gray conversions, the palette lookup, the halving of gray and colour buffers and the
 * step from bytes to floats. The inputs are small arrays whose results are worked out by hand, or
 * larger patterns checked against a plain formula written in the test. Refused arguments must
 * return false and leave STATUS_INVALID_ARGUMENT, which is taken before the next call is checked.
 * The halving calls also return the new size through `w` and `h` and put their result in the
 * owning pointer they are given.
 */
#include "pipeline/image_preparation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/status.h"

namespace vorn {
namespace {

TEST(ConvertToGray, WeightsFloorAndDepths) {
  struct Case {
    std::uint8_t r, g, b;
    // The fraction is dropped, not rounded: pure green gives 0.587 x 255 = 149.685 and so 149, and
    // (10, 20, 30) gives 2.99 + 11.74 + 3.42 = 18.15 and so 18.
    std::uint8_t gray;
  };
  // floor(0.299 R + 0.587 G + 0.114 B) with the single-precision weights, whose sum is just
  // above 1 so white stays white.
  const Case cases[] = {{255, 255, 255, 255}, {0, 255, 0, 149}, {255, 0, 0, 76},
                        {0, 0, 255, 29},      {0, 0, 0, 0},     {100, 100, 100, 100},
                        {1, 1, 1, 1},         {10, 20, 30, 18}};
  for (const Case& c : cases) {
    const std::uint8_t rgb[3] = {c.r, c.g, c.b};
    // The alpha of 77 must not count: the four-byte pixel has to give the same gray as the
    // three-byte one.
    const std::uint8_t rgba[4] = {c.r, c.g, c.b, 77};
    std::uint8_t gray = 0;
    ASSERT_TRUE(convertToGray(&gray, rgb, 1, 1, 24));
    EXPECT_EQ(gray, c.gray) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    ASSERT_TRUE(convertToGray(&gray, rgba, 1, 1, 32));
    EXPECT_EQ(gray, c.gray);
  }
}

TEST(ConvertToGray, MatchesTheFloatingPointFormulaOnEveryLevel) {
  std::vector<std::uint8_t> rgb;
  // The steps give 86 x 52 x 37 = 165,464 colours. Red and green reach 255, while blue stops at
  // 252.
  for (int r = 0; r < 256; r += 3) {
    for (int g = 0; g < 256; g += 5) {
      for (int b = 0; b < 256; b += 7) rgb.insert(rgb.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
    }
  }
  std::vector<std::uint8_t> gray(rgb.size() / 3);
  ASSERT_TRUE(convertToGray(gray.data(), rgb.data(), std::uint32_t(gray.size()), 1, 24));
  for (std::size_t i = 0; i < gray.size(); ++i) {
    // The weights keep their single-precision values, but the products and the sum are made in
    // long double, so the reference adds no single-precision rounding that could push a sum across
    // a whole number.
    const long double sum = 0.299f * (long double)rgb[3 * i] + 0.114f * (long double)rgb[3 * i + 2] +
                            0.587f * (long double)rgb[3 * i + 1];
    ASSERT_EQ(gray[i], std::uint8_t(sum)) << i;
  }
  // The same colours with an alpha byte, and a count that leaves a tail of single pixels.
  const std::size_t count = gray.size() - 7;
  std::vector<std::uint8_t> rgba;
  for (std::size_t i = 0; i < count; ++i) {
    // The alpha runs through all byte values, so a conversion that mixed it into the gray would
    // differ from the three-byte result.
    rgba.insert(rgba.end(), {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], std::uint8_t(i)});
  }
  std::vector<std::uint8_t> grayFromRgba(count);
  ASSERT_TRUE(convertToGray(grayFromRgba.data(), rgba.data(), std::uint32_t(count), 1, 32));
  // The range compared is that of the shorter RGBA result; the last seven grays have no
  // counterpart.
  EXPECT_TRUE(std::equal(grayFromRgba.begin(), grayFromRgba.end(), gray.begin()));
}

TEST(ConvertToGray, RefusesOtherDepths) {
  std::uint8_t pixel[4] = {}, gray = 0;
  for (std::uint32_t bits : {8u, 16u, 0u}) {
    EXPECT_FALSE(convertToGray(&gray, pixel, 1, 1, bits));
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  }
}

TEST(PaletteToGray, EachIndexTakesTheGrayOfItsColour) {
  // Three-byte entries: blue, red, green, (10, 20, 30); indices 4 and 255 lie beyond them.
  const std::uint8_t rgb[] = {0, 0, 255, 255, 0, 0, 0, 255, 0, 10, 20, 30};
  const std::uint8_t indices[] = {1, 0, 2, 3, 3, 4, 255, 1};
  std::uint8_t gray[8] = {};
  // Index 1 reads bytes 3 to 5 of the table, pure red, and gives 76. Index 4 would start at byte
  // 12, just past the end, so it must give 0 without a read there.
  ASSERT_TRUE(paletteToGray(gray, indices, 4, 2, rgb, 4, 3));
  EXPECT_EQ(std::vector<std::uint8_t>(gray, gray + 8),
            (std::vector<std::uint8_t>{76, 29, 149, 18, 18, 0, 0, 76}));

  // Four-byte entries (with alpha): the alpha byte is no colour.
  const std::uint8_t rgba[] = {255, 0, 0, 7, 0, 255, 0, 200};
  // Only the first two indices, 1 and 0, are used: green gives 149 and red 76. Stepping by three
  // bytes instead of four would take an alpha for a colour.
  ASSERT_TRUE(paletteToGray(gray, indices, 2, 1, rgba, 2, 4));
  EXPECT_EQ(gray[0], 149);
  EXPECT_EQ(gray[1], 76);

  // The gray ramp gives every index byte back.
  std::vector<std::uint8_t> ramp, levels(256), out(256);
  // A gray of level i comes back as i only because the weights sum to slightly more than 1; with a
  // sum slightly below 1, dropping the fraction would give i - 1.
  for (int i = 0; i < 256; ++i) {
    ramp.insert(ramp.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
    levels[std::size_t(i)] = std::uint8_t(i);
  }
  ASSERT_TRUE(paletteToGray(out.data(), levels.data(), 16, 16, ramp.data(), 256, 3));
  EXPECT_EQ(out, levels);

  takeStatus();
  EXPECT_FALSE(paletteToGray(gray, indices, 4, 2, nullptr, 4, 3));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  // An entry is three or four bytes long; two cannot hold a colour.
  EXPECT_FALSE(paletteToGray(gray, indices, 4, 2, rgb, 4, 2));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
}

TEST(Halving, OddSidesKeepTheirLastColumnAndRow) {
  // 5 x 3 -> 3 x 2.
  const std::uint8_t in[15] = {10, 20, 30, 40, 50,  //
                               11, 21, 31, 41, 51,  //
                               12, 22, 32, 42, 52};
  // One byte cannot hold the 3 x 2 result, so halveGray has to put a larger buffer into `out`.
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[1]);
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(halveGray(out, w, h, in, 5, 3));
  ASSERT_EQ(w, 3u);
  ASSERT_EQ(h, 2u);
  // Full blocks take the mean of four, 62 >> 2 = 15 and 142 >> 2 = 35. The lone column and row
  // take the mean of two, 101 >> 1 = 50, 34 >> 1 = 17 and 74 >> 1 = 37, and the corner is copied.
  const std::uint8_t expected[6] = {(10 + 20 + 11 + 21) >> 2, (30 + 40 + 31 + 41) >> 2,
                                    (50 + 51) >> 1,           (12 + 22) >> 1,
                                    (32 + 42) >> 1,           52};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;

  const std::uint8_t truncated[4] = {1, 1, 1, 0};
  ASSERT_TRUE(halveGray(out, w, h, truncated, 2, 2));
  EXPECT_EQ(out[0], 0);  // 3 >> 2

  const std::uint8_t single = 77;
  // A side of 1 halves to 1, not 0, so a single pixel comes back as it is.
  ASSERT_TRUE(halveGray(out, w, h, &single, 1, 1));
  EXPECT_EQ(w, 1u);
  EXPECT_EQ(h, 1u);
  EXPECT_EQ(out[0], 77);
}

TEST(Halving, WideRowsMatchTheBlockFormula) {
  // Wide enough for the eight-at-a-time path, with odd sides for the tails.
  const std::uint32_t width = 45, height = 7;
  std::vector<std::uint8_t> in(width * height);
  // As 97 is odd, the pattern repeats only after 256 bytes, so a pixel taken from a neighbouring
  // place shows up as a wrong value.
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::uint8_t((i * 97 + 13) % 256);
  std::unique_ptr<std::uint8_t[]> out;
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(halveGray(out, w, h, in.data(), width, height));
  auto at = [&](std::uint32_t x, std::uint32_t y) {
    return unsigned(in[std::min(y, height - 1) * width + std::min(x, width - 1)]);
  };
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // Clamping repeats a lone last column or row, which gives its own pair mean.
      const unsigned sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                           at(2 * x + 1, 2 * y + 1);
      // One formula serves the borders too: a lone column with 50 over 51 sums to 202, and 202 >>
      // 2 = 50 equals 101 >> 1. In the corner the one pixel counts four times and comes back
      // unchanged.
      ASSERT_EQ(out[y * w + x], sum >> 2) << x << "," << y;
    }
  }
}

TEST(Halving, ColourChannelsHalveEachByItself) {
  // 3 x 1: one pair and a lone last pixel.
  const std::uint8_t in[9] = {10, 100, 200, 20, 101, 255, 7, 8, 9};
  std::unique_ptr<std::uint8_t[]> out;
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(halveColour(out, w, h, in, 3, 1));
  ASSERT_EQ(w, 2u);
  ASSERT_EQ(h, 1u);
  // The third channel is (200 + 255) >> 1 = 227, a sum that no longer fits a byte; the second
  // drops its half, 201 >> 1 = 100. The last pixel has no partner and is copied.
  const std::uint8_t expected[6] = {15, 100, 227, 7, 8, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(Preparation, ArgumentChecks) {
  std::unique_ptr<std::uint8_t[]> out;
  std::uint32_t w = 0, h = 0;
  const std::uint8_t pixel = 1;
  float value = 0;
  EXPECT_FALSE(halveGray(out, w, h, nullptr, 2, 2));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(halveColour(out, w, h, &pixel, 0, 2));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(bytesToFloats(&value, &pixel, 1, 0));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  // The byte 1 becomes 1.0, so levels keep their 0 to 255 scale and are not divided by 255.
  ASSERT_TRUE(bytesToFloats(&value, &pixel, 1, 1));
  EXPECT_EQ(value, 1.0f);
}

}  // namespace
}  // namespace vorn
