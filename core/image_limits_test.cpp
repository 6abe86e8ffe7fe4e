/*
 * Builds the opening bytes of picture files by hand and checks which width and height
 * announcedImageSize reads from them, and which sizes imageSizeWithinLimits accepts. The small
 * helpers write numbers in either byte order, and the header builders join them into PNG, BMP and
 * JPEG starts. The first tests work on bytes in memory, where a flag says whether the name is a
 * TGA name. The last one goes through files on disk, where the path itself decides that.
 */
#include "core/image_limits.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testing/temp_dir.h"

namespace vorn {
namespace {

// Low byte first: 300 is 0x012C and gives 2C 01. The braces make a string of exactly two chars, so
// a zero byte is kept and does not end it.
std::string little16(std::uint32_t v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string little32(std::uint32_t v) { return little16(v & 0xFFFF) + little16(v >> 16); }
std::string big16(std::uint32_t v) { return {char(v >> 8 & 0xFF), char(v & 0xFF)}; }
std::string big32(std::uint32_t v) { return big16(v >> 16) + big16(v & 0xFFFF); }

std::string pngHeader(std::uint32_t width, std::uint32_t height) {
  // 13 is the length of the IHDR data, of which just the sides and two more bytes follow. The 26
  // bytes built here must therefore be enough to read the size.
  return "\x89PNG\r\n\x1a\n" + big32(13) + "IHDR" + big32(width) + big32(height) + "\x08\x02";
}

std::string bmpHeader(std::uint32_t infoSize, const std::string& sides) {
  // The three zero fields after "BM" put the info header's size at byte 14 and the sides at byte
  // 18. The caller passes the sides ready-made because their width depends on infoSize: 16 bits
  // each for 12, 32 bits each for 40 and 124.
  return "BM" + little32(0) + little32(0) + little32(0) + little32(infoSize) + sides +
         std::string(40, '\0');
}

// A JPEG start: an application segment of `appBytes` bytes, then a frame header of `marker`.
std::string jpegHeader(std::uint8_t marker, std::uint32_t width, std::uint32_t height,
                       std::uint32_t appBytes = 16) {
  // A segment's length counts its own two bytes, hence the + 2. It has to fit 16 bits, so appBytes
  // may be at most 65533.
  std::string jpeg = "\xFF\xD8\xFF\xE1" + big16(appBytes + 2) + std::string(appBytes, 'x');
  jpeg += "\xFF\xFF";  // a fill byte before the marker
  jpeg += char(marker);
  // The length 17 is 2 for itself, 1 for the sample depth, 2 + 2 for the sides, 1 for the
  // component count and 3 x 3 for the components. JPEG puts the height before the width.
  return jpeg + big16(17) + "\x08" + big16(height) + big16(width) + "\x03" + std::string(9, '\0');
}

TEST(ImageLimits, SizeLimitsOnEachSideAndOnThePixelCount) {
  // Zero sides are within the limits, so a reader that cannot use an empty picture has to refuse
  // it itself, as readPnm16 does.
  EXPECT_TRUE(imageSizeWithinLimits(0, 0));
  EXPECT_TRUE(imageSizeWithinLimits(MAX_IMAGE_SIDE, MAX_IMAGE_PIXELS / MAX_IMAGE_SIDE));
  // 8192 x 8192 is 67108864 pixels and passes, while 8193 x 8192 below fails. A side of 9504 is
  // accepted, so it is the pixel count that refuses 8193.
  EXPECT_TRUE(imageSizeWithinLimits(8192, 8192));
  EXPECT_TRUE(imageSizeWithinLimits(9504, 6336));
  EXPECT_FALSE(imageSizeWithinLimits(MAX_IMAGE_SIDE + 1, 1));
  EXPECT_FALSE(imageSizeWithinLimits(1, MAX_IMAGE_SIDE + 1));
  EXPECT_FALSE(imageSizeWithinLimits(8193, 8192));
  // The product is 2^64, which wraps to 0 in 64 bits. A check of the product alone would let this
  // size through.
  EXPECT_FALSE(imageSizeWithinLimits(std::uint64_t(1) << 32, std::uint64_t(1) << 32));
}

TEST(ImageLimits, HeadersAnnounceTheirSize) {
  struct Case {
    const char* name;
    std::string bytes;
    // A TGA has no signature at its start, so the caller has to say whether the name marks the
    // bytes as one.
    bool tgaName;
    std::uint64_t width, height;
  };
  // A negative BMP height means rows stored top first, and its magnitude is the size. For
  // 0x80000000 that magnitude, 2147483648, does not fit a signed 32-bit number. The JPEG with
  // 60000 bytes of metadata shows that a long segment is stepped over to reach the frame header.
  const Case cases[] = {
      {"png", pngHeader(70000, 3), false, 70000, 3},
      {"baseline jpeg", jpegHeader(0xC0, 640, 480), false, 640, 480},
      {"progressive jpeg", jpegHeader(0xC2, 65535, 2), false, 65535, 2},
      {"jpeg with large metadata", jpegHeader(0xC1, 4000, 3000, 60000), false, 4000, 3000},
      {"gif", "GIF89a" + little16(30000) + little16(20000) + "\xF1", false, 30000, 20000},
      {"old gif", "GIF87a" + little16(5) + little16(6), false, 5, 6},
      {"bmp", bmpHeader(40, little32(123456) + little32(7)), false, 123456, 7},
      {"top-down bmp", bmpHeader(124, little32(9) + little32(std::uint32_t(-2000000))), false, 9,
       2000000},
      {"most negative bmp height", bmpHeader(40, little32(1) + little32(0x80000000u)), false, 1,
       0x80000000u},
      {"core bmp", bmpHeader(12, little16(40000) + little16(3)), false, 40000, 3},
      {"tga", std::string(12, '\0') + little16(30000) + little16(40000) + std::string("\x18\0", 2),
       true, 30000, 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t width = 0, height = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    ASSERT_TRUE(announcedImageSize(bytes, c.bytes.size(), c.tgaName, width, height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

TEST(ImageLimits, UnknownOrCutHeadersAnnounceNothing) {
  const std::string jpeg = jpegHeader(0xC0, 640, 480);
  const std::string png = pngHeader(2, 2);
  // The PNG cut at 20 bytes has its width in bytes 16 to 19 but no height. The JPEG loses 16 of
  // the 17 bytes that follow its frame marker, so even the frame's length is incomplete.
  const std::string cases[] = {
      "",
      "plain text",
      png.substr(0, 20),
      jpeg.substr(0, jpeg.size() - 16),                      // cut inside the frame header
      "\xFF\xD8\xFF\xDA" + big16(8) + std::string(20, 'x'),  // scan data before any frame
      "\xFF\xD8\xFF\xE0" + big16(1) + std::string(20, 'x'),  // a segment length below 2
      "\xFF\xD8garbage",
      "GIF89a\x01",
      "BM" + std::string(30, '\0'),  // no known info header size
      std::string(30, '\0'),         // TGA bytes, but not a TGA name
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    std::uint64_t width = 0, height = 0;
    EXPECT_FALSE(announcedImageSize(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    bytes.size(), false, width, height));
  }
}

TEST(ImageLimits, FilesAreReadByContentAndTgaByExtension) {
  testing::TempDir dir;
  const std::string tga =
      std::string(12, '\0') + little16(300) + little16(200) + std::string("\x18\0", 2);
  testing::writeFileBytes(dir.file("picture.TGA"), tga);
  testing::writeFileBytes(dir.file("picture.dat"), tga);
  testing::writeFileBytes(dir.file("named.tga"), jpegHeader(0xC0, 8, 9));
  std::uint64_t width = 0, height = 0;
  ASSERT_TRUE(announcedImageSize(dir.file("picture.TGA").c_str(), width, height));
  EXPECT_EQ(width, 300u);
  EXPECT_EQ(height, 200u);
  // The same bytes as picture.TGA, refused under another extension. The upper-case name above
  // shows that the extension's case does not matter.
  EXPECT_FALSE(announcedImageSize(dir.file("picture.dat").c_str(), width, height));
  // Content goes before the name: JPEG bytes called .tga are read as a JPEG.
  ASSERT_TRUE(announcedImageSize(dir.file("named.tga").c_str(), width, height));
  EXPECT_EQ(width, 8u);
  EXPECT_FALSE(announcedImageSize(dir.file("missing.png").c_str(), width, height));
  EXPECT_FALSE(announcedImageSize(dir.path().c_str(), width, height));
  // A FIFO is not waited on.
  ASSERT_EQ(::mkfifo(dir.file("waiting.png").c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer comes. None comes here, so a
  // blocking open would hang the test instead of failing it.
  EXPECT_FALSE(announcedImageSize(dir.file("waiting.png").c_str(), width, height));
}

}  // namespace
}  // namespace vorn
