/*
 * Checks 16-bit PGM and PPM files at two levels. Whole files go through Image::loadImage, which
 * shows that the scaled samples arrive as ordinary 24-bit and 8-bit images. Then readPnm16 is
 * called directly, to tell files it leaves to another decoder from files it refuses with a status.
 */
#include "core/image_pnm16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/image.h"
#include "core/status.h"
#include "testing/file_fixtures.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

// Writes the samples high byte first, as the format has them, so values must not exceed 65535.
std::string samples(std::initializer_list<std::uint32_t> values) {
  std::string out;
  for (std::uint32_t v : values) out += char(v >> 8), out += char(v & 0xFF);
  return out;
}

TEST(Pnm16, SixteenBitFilesLoadScaledToEightBits) {
  testing::TempDir dir;
  // PPM of largest value 65535: round(v x 255 / 65535). PGM of largest value 1000, with a
  // comment in the header.
  testing::writeFileBytes(dir.file("colour.ppm"),
                          "P6\n2 1\n65535\n" + samples({0, 1000, 65535, 32768, 257, 65535}));
  testing::writeFileBytes(dir.file("gray.pgm"),
                          "P5 # made by hand\n3 1 1000\n" + samples({0, 500, 1000}));
  Image colour(1, 1, 24), gray(1, 1, 24);
  ASSERT_TRUE(colour.loadImage(dir.file("colour.ppm").c_str())) << statusDetail();
  ASSERT_TRUE(gray.loadImage(dir.file("gray.pgm").c_str())) << statusDetail();
  ASSERT_EQ(colour.bitsPerPixel, 24);
  ASSERT_EQ(colour.width, 2u);
  // 1000 x 255 / 65535 is 3.89 and becomes 4, 32768 gives 127.502 and becomes 128, and 257 gives
  // exactly 1.
  const std::uint8_t expected[6] = {0, 4, 255, 128, 1, 255};
  EXPECT_EQ(0, std::memcmp(colour.pixels.get(), expected, 6));
  ASSERT_EQ(gray.bitsPerPixel, 8);
  EXPECT_EQ(gray.rows[0][0], 0);
  // 500 of 1000 is 127.5, and the half is rounded up.
  EXPECT_EQ(gray.rows[0][1], 128);
  EXPECT_EQ(gray.rows[0][2], 255);
  EXPECT_EQ(gray.palette[3 * 200], 200);  // the gray ramp
}

TEST(Pnm16, DamagedFilesAreRefusedAndOthersLeftToTheDecoder) {
  struct Case {
    const char* name;
    std::string bytes;
    Pnm16Result result;
  };
  // The short file needs 2 x 1 x 3 samples, 12 bytes, and has 10. The samples after 65536 do not
  // matter: the literal ends at its first zero byte, and the largest value is refused before
  // samples are counted.
  const Case cases[] = {
      {"eight bits", "P6\n1 1\n255\n\1\2\3", Pnm16Result::NOT_PNM16},
      {"text samples", "P3\n1 1\n65535\n1 2 3\n", Pnm16Result::NOT_PNM16},
      {"other file", "\x89PNG....", Pnm16Result::NOT_PNM16},
      {"cut short", "P6\n2 1\n65535\n" + samples({1, 2, 3, 4, 5}), Pnm16Result::DAMAGED},
      {"over the side limit", "P5\n20000 1\n65535\n", Pnm16Result::DAMAGED},
      {"largest value beyond 16 bits", "P5\n1 1\n65536\n\0\0", Pnm16Result::DAMAGED},
      {"no pixels", "P5\n0 1\n65535\n", Pnm16Result::DAMAGED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pnm16Picture picture;
    EXPECT_EQ(readPnm16(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(),
                        picture),
              c.result);
    // A status and a detail are expected only for a refusal. The other result hands the file on.
    if (c.result == Pnm16Result::DAMAGED) {
      EXPECT_NE(statusDetail(), "");
      EXPECT_EQ(takeStatus(), STATUS_BAD_FORMAT);
    }
  }
}

}  // namespace
}  // namespace vorn
