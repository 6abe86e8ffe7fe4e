/*
 * Builds tiny BMP files in memory and checks the header rewriting along two paths. One test writes
 * them to a temporary directory and loads them through Image, comparing every pixel with the
 * formula that produced it, so the rewritten header must also suit the decoder. The other calls
 * rewriteBmpWithBasicHeader directly and compares bytes, for refused files as well as rewritten
 * ones. Both take their input from makeBmp, which can write the basic header too and so supplies
 * the expected result.
 */
#include "core/image_bmp_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/image.h"
#include "core/status.h"
#include "testing/file_fixtures.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

std::string le16(std::uint32_t v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// The colour of pixel (x, y) of the test pictures, as 0xRRGGBB.
std::uint32_t colourAt(std::uint32_t x, std::uint32_t y) {
  // Pixel (2, 1) gives 0xA0641E. Red changes with x and green with y, so swapped rows or columns
  // show up.
  return (x * 80) << 16 | (y * 100) << 8 | 30;
}

constexpr std::uint32_t WIDTH = 3, HEIGHT = 2;

// A bottom-up BMP of 24 or 32 bits (or 8 bits with a 4-colour palette: index x + y) with an
// information header of `infoSize` bytes, as the tools that write V4 and V5 headers do.
std::string makeBmp(std::uint32_t infoSize, std::uint32_t bits, std::uint32_t compression,
                    std::string masks = "") {
  std::string palette;
  if (bits == 8) {
    for (std::uint32_t i = 0; i < 4; ++i) {
      palette += std::string{char(i * 9), char(i * 50), char(200 - i), 0};
    }
  }
  std::string pixels;
  // BMP rows are padded to a multiple of 4 bytes: three 24-bit pixels take 9 bytes and a stride of
  // 12.
  const std::uint32_t stride = (WIDTH * bits / 8 + 3) & ~3u;
  for (std::uint32_t row = HEIGHT; row-- > 0;) {
    std::string line;
    for (std::uint32_t x = 0; x < WIDTH; ++x) {
      const std::uint32_t c = colourAt(x, row);
      if (bits == 8) {
        line += char(x + row);
      } else if (bits == 16) {
        // Just the low 16 bits of the colour, as filler: the 16-bit file is never decoded here,
        // only its header and length are checked.
        line += le16(c & 0xFFFF);
      } else {
        line += std::string{char(c & 0xFF), char(c >> 8 & 0xFF), char(c >> 16)};
        if (bits == 32) line += '\xFF';
      }
    }
    pixels += line + std::string(stride - line.size(), '\0');
  }
  std::string info = le32(infoSize) + le32(WIDTH) + le32(HEIGHT) + le16(1) + le16(bits) +
                     le32(compression) + le32(std::uint32_t(pixels.size())) + le32(2835) +
                     le32(2835) + le32(bits == 8 ? 4 : 0) + le32(0) + masks;
  // The fields before the masks fill exactly 40 bytes, so the masks start where a basic header
  // ends; the rest of a larger header is zeros.
  info.resize(infoSize, '\0');
  if (infoSize >= 108) info.replace(56, 4, "BGRs");  // the colour space: sRGB
  const std::uint32_t offset = 14 + infoSize + std::uint32_t(palette.size());
  return "BM" + le32(offset + std::uint32_t(pixels.size())) + le32(0) + le32(offset) + info +
         palette + pixels;
}

TEST(BmpHeader, LargerHeadersLoadAsTheBasicOne) {
  const std::string standardMasks = le32(0xFF0000) + le32(0xFF00) + le32(0xFF) + le32(0xFF000000);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"v4 24-bit", makeBmp(108, 24, 0)},
      {"v5 24-bit", makeBmp(124, 24, 0)},
      {"v5 32-bit with the plain masks", makeBmp(124, 32, 3, standardMasks)},
      {"v5 8-bit palette", makeBmp(124, 8, 0)},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("new-header.bmp");
    testing::writeFileBytes(path, c.bytes);
    // Starts at 1 x 1, so the size checks below pass only if the load replaced the content.
    Image image(1, 1, 24);
    ASSERT_TRUE(image.loadImage(path.c_str())) << statusDetail();
    ASSERT_EQ(image.width, WIDTH);
    ASSERT_EQ(image.height, HEIGHT);
    // Brings palette and 32-bit pictures to three bytes a pixel, which the indexing below relies
    // on.
    image.convertToRgb24();
    for (std::uint32_t y = 0; y < HEIGHT; ++y) {
      for (std::uint32_t x = 0; x < WIDTH; ++x) {
        const std::uint8_t* p = image.rows[y] + 3 * x;
        const std::uint32_t seen = std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
        const std::uint32_t i = x + y;
        // Byte 28 is the low byte of the bit count. Palette entries are stored blue first, so
        // index 3 is expected as red 197, green 150, blue 27.
        const std::uint32_t expected =
            c.bytes[28] == 8 ? (200 - i) << 16 | (i * 50) << 8 | (i * 9) : colourAt(x, y);
        EXPECT_EQ(seen, expected) << x << "," << y;
      }
    }
  }
}

TEST(BmpHeader, OnlyLargerHeadersThatFitAreRewritten) {
  const std::string basic = makeBmp(40, 24, 0);
  const std::string v5 = makeBmp(124, 24, 0);
  std::string badOffset = v5;
  // The low byte of the offset 138 becomes 20, below the 138 bytes that the two headers take.
  badOffset[10] = 20;  // pixels inside the header
  std::string other = v5;
  other[14] = 64;  // a header size of no known kind
  for (const std::string& file : {basic, v5.substr(0, 100), badOffset, other, std::string("BM")}) {
    std::vector<std::uint8_t> bytes(file.begin(), file.end());
    EXPECT_FALSE(rewriteBmpWithBasicHeader(bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), file);
  }
  // Rewritten, the file is the basic one byte for byte.
  std::vector<std::uint8_t> bytes(v5.begin(), v5.end());
  ASSERT_TRUE(rewriteBmpWithBasicHeader(bytes));
  // This covers the size and offset fields too: 162 becomes 78 and 138 becomes 54.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), basic);
  // Masks of another layout stay, as the three masks that follow a basic header.
  const std::string masks565 = le32(0xF800) + le32(0x7E0) + le32(0x1F) + le32(0);
  const std::string v5565 = makeBmp(124, 16, 3, masks565);
  bytes.assign(v5565.begin(), v5565.end());
  ASSERT_TRUE(rewriteBmpWithBasicHeader(bytes));
  EXPECT_EQ(bytes.size(), v5565.size() - (124 - 52));
  // The fourth mask, alpha, is cut off with the rest of the header.
  EXPECT_EQ(std::string(bytes.begin() + 54, bytes.begin() + 66), masks565.substr(0, 12));
  EXPECT_EQ(bytes[10], 66);
}

}  // namespace
}  // namespace vorn
