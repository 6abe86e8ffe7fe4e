/*
 * Checks the encoder by comparing its output byte for byte with DevIL's for the same image.
 * Generated images and photographs, whole or cropped, go through one shared helper that encodes
 * each both ways. The remaining tests run encodings on several threads against a serial pass, and
 * feed in sizes the format refuses, checking that a refusal leaves the output empty and the next
 * encoding works.
 */
#include "core/jpeg_encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/image.h"
#include "core/parallel.h"
#include "core/status.h"
#include "testing/image_fixtures.h"
#include "testing/photos.h"

namespace vorn {
namespace {

// The kinds of content a texture has: noise (the costliest to code), gray, smooth ramps, a
// flat colour, and photographs.
enum class Content { COLOUR_NOISE, GRAY_NOISE, RAMPS, FLAT };

Image makeContent(std::uint32_t width, std::uint32_t height, Content content) {
  // Seeded from the size alone, so a given size draws the same random sequence on every run and a
  // mismatch can be reproduced.
  std::mt19937 random(width * 7919u + height);
  return testing::makeRgbImage(width, height, [&](std::uint32_t x, std::uint32_t y) {
    switch (content) {
      case Content::COLOUR_NOISE: return std::uint32_t(random()) & 0xFFFFFFu;
      // Multiplying by 0x010101 repeats the byte in all three channels: 0x5A becomes 0x5A5A5A.
      case Content::GRAY_NOISE: return (std::uint32_t(random()) & 0xFFu) * 0x010101u;
      // Each ramp wraps at 256, so x = 100, y = 60 gives 300 & 255 = 44, again 44, and 160:
      // 0x2C2CA0.
      case Content::RAMPS: return (x * 3 & 0xFFu) << 16 | (y * 5 & 0xFFu) << 8 | ((x + y) & 0xFFu);
      case Content::FLAT: return 0x80C040u;
    }
    return 0u;
  });
}

// A window of a photograph, at most width x height, from (left, top).
Image cropOf(const Image& photo, std::uint32_t left, std::uint32_t top, std::uint32_t width,
             std::uint32_t height) {
  // The subtraction is unsigned: `left` beyond the photo's width would wrap to a huge number and
  // defeat the limit. The same holds for `top`.
  width = std::min(width, photo.width - left);
  height = std::min(height, photo.height - top);
  Image window(width, height, 24);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::memcpy(window.rows[y], photo.rows[top + y] + left * 3, std::size_t(width) * 3);
  }
  return window;
}

// An ASSERT leaves only this helper, so the calling test goes on to its next image. The bytes are
// compared inside EXPECT_TRUE because EXPECT_EQ would try to print both vectors.
void expectDevilBytes(const Image& image) {
  std::vector<std::uint8_t> direct, reference;
  ASSERT_TRUE(encodeJpeg(image, direct));
  ASSERT_TRUE(encodeJpegWithDevil(image, reference));
  ASSERT_EQ(direct.size(), reference.size());
  EXPECT_TRUE(direct == reference);
}

TEST(JpegEncoder, GivesDevilsBytesForEverySizeAndContent) {
  struct Size {
    std::uint32_t width, height;
  };
  // One pixel, sides below, at and across the 8- and 16-pixel blocks, long thin strips.
  const Size sizes[] = {{1, 1},   {2, 3},   {7, 5},    {8, 8},    {9, 17},     {16, 16},
                        {17, 1},  {1, 33},  {63, 65},  {64, 64},  {255, 129},  {640, 480},
                        {1001, 3}, {3, 1001}, {4096, 7}, {5, 4096}, {1024, 768}};
  for (const Size size : sizes) {
    for (const Content content :
         {Content::COLOUR_NOISE, Content::GRAY_NOISE, Content::RAMPS, Content::FLAT}) {
      // Failures are reported at the helper's lines, so the trace tells which of the 68
      // combinations (17 sizes by 4 contents) broke.
      SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) +
                   ", content " + std::to_string(int(content)));
      expectDevilBytes(makeContent(size.width, size.height, content));
    }
  }
}

TEST(JpegEncoder, GivesDevilsBytesForPhotographs) {
  for (const char* name : {"building.jpg", "leuvenA.jpg"}) {
    SCOPED_TRACE(name);
    Image photo(1, 1, 24);
    ASSERT_TRUE(photo.loadImage(testing::photoPath(name).c_str())) << takeStatus();
    // Must come before the crops, which copy 3 bytes a pixel.
    photo.convertToRgb24();
    expectDevilBytes(photo);
    // The odd offsets shift the window off the photograph's own 8-pixel grid, and 301 x 97 leaves
    // partial blocks at both edges.
    expectDevilBytes(cropOf(photo, 13, 7, 301, 97));
    expectDevilBytes(cropOf(photo, photo.width / 2, photo.height / 3, 128, 255));
  }
}

TEST(JpegEncoder, GivesDevilsBytesForTheLargestTexture) {
  // The first output buffer here is 4096 * 4096 / 4 bytes, 4 MiB.
  expectDevilBytes(makeContent(4096, 4096, Content::RAMPS));
}

TEST(JpegEncoder, EncodingsSideBySideGiveTheBytesOfOneAtATime) {
  std::vector<Image> images;
  for (std::uint32_t i = 0; i < 12; ++i) {
    images.push_back(makeContent(97 + 31 * i, 45 + 17 * i, Content(i % 4)));
  }
  std::vector<std::vector<std::uint8_t>> serial(images.size()), parallel(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) ASSERT_TRUE(encodeJpeg(images[i], serial[i]));
  setThreadCount(6);
  // Not vector<bool>, whose elements share bytes: threads writing neighbouring flags would race.
  std::vector<char> encoded(images.size(), 0);
  forEachItem(images.size(), [&](std::size_t i) {
    encoded[i] = encodeRgbJpeg(images[i].pixels.get(), images[i].width, images[i].height,
                               parallel[i]);
  });
  setThreadCount(0);
  for (std::size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(encoded[i]);
    EXPECT_TRUE(parallel[i] == serial[i]);
  }
}

TEST(JpegEncoder, RefusesWhatTheFormatCannotHoldWithoutEndingTheProcess) {
  const std::vector<std::uint8_t> row(70000 * 3, 0x55);
  // Starts non-empty, so that the check below proves a refusal clears old content.
  std::vector<std::uint8_t> jpeg{1, 2, 3};
  // Beyond 65500 pixels a side: libjpeg's own error, returned rather than exiting.
  EXPECT_FALSE(encodeRgbJpeg(row.data(), 70000, 1, jpeg));
  EXPECT_TRUE(jpeg.empty());
  EXPECT_FALSE(encodeRgbJpeg(row.data(), 1, 70000, jpeg));
  EXPECT_FALSE(encodeRgbJpeg(row.data(), 0, 1, jpeg));
  EXPECT_FALSE(encodeRgbJpeg(nullptr, 1, 1, jpeg));
  // And the encoder works on after a refusal.
  EXPECT_TRUE(encodeRgbJpeg(row.data(), 100, 1, jpeg));
  // A JPEG file opens with the bytes FF D8.
  EXPECT_EQ(jpeg[0], 0xFF);

  Image wide(70000, 1, 24);
  std::memset(wide.pixels.get(), 0, wide.pixelBytes());
  // Unlike encodeRgbJpeg, this call is expected to leave a status behind for the caller.
  EXPECT_FALSE(encodeJpeg(wide, jpeg));
  EXPECT_EQ(takeStatus(), STATUS_WRITE_ERROR);
}

}  // namespace
}  // namespace vorn
