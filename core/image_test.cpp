/*
 * Exercises Image from construction to disk and back. Pictures in exact byte layouts are written
 * to temporary folders, loaded, and compared by depth, palette and pixels. Saving is tested for
 * each extension, with write failures injected at successive byte counts to prove that the old
 * file survives. The remaining tests cover copies and ownership, conversion to RGB, scaling of
 * floats, and encoding to JPEG and PNG in memory. Failures are followed by takeStatus, which gives
 * the code to compare.
 */
#include "core/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/status.h"
#include "testing/file_fixtures.h"
#include "testing/image_fixtures.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

using testing::BmpColour;
using testing::TempDir;

// Distinct corners show the row order and the channel order at once.
std::uint32_t cornerColours(std::uint32_t x, std::uint32_t y) {
  if (x == 0 && y == 0) return 0xFF0000;
  if (x == 4 && y == 0) return 0x00FF00;
  if (x == 0 && y == 2) return 0x0000FF;
  // With x up to 4 and y up to 2 the products stay within a byte, so no channel spills into the
  // next: (4, 2) gives 0xA0B433.
  return (x * 40) << 16 | (y * 90) << 8 | 0x33;
}

// Packs a pixel as 0xRRGGBB. It reads three bytes, so the image must have at least 24 bits, and
// any alpha is left out.
std::uint32_t pixelAt(const Image& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.rows[y] + x * image.bytesPerPixel;
  return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

// The parameter is the file extension, which chooses the format to write.
class ImageFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(ImageFiles, SavedRgbComesBackTopRowFirstInRgbOrder) {
  TempDir dir;
  const Image original = testing::makeRgbImage(5, 3, cornerColours);
  const std::string path = dir.file(std::string("picture.") + GetParam());
  ASSERT_TRUE(original.saveImage(path.c_str()));

  Image loaded(1, 1, 24);
  ASSERT_TRUE(loaded.loadImage(path.c_str())) << takeStatus();
  ASSERT_EQ(loaded.width, 5u);
  ASSERT_EQ(loaded.height, 3u);
  EXPECT_EQ(loaded.bitsPerPixel, 24);
  EXPECT_EQ(loaded.palette, nullptr);
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 0; x < 5; ++x) EXPECT_EQ(pixelAt(loaded, x, y), cornerColours(x, y));
  }
}

// Pixels are compared exactly, so a lossy format such as JPEG has no place here.
INSTANTIATE_TEST_SUITE_P(LosslessFormats, ImageFiles, ::testing::Values("bmp", "tga", "png"));

TEST(Image, PaletteFilesGiveThePowerOfTwoAboveTheirColourCount) {
  struct Case {
    int bits;
    std::size_t colours;
    int expectedBits;
  };
  // The depth follows the number of colours and not the file's own bits: 5 colours in an 8-bit
  // file need 3 bits, which makes 8 entries, and a single colour needs 0 bits, one entry.
  for (const Case c : {Case{8, 1, 0}, Case{4, 16, 4}, Case{8, 256, 8}, Case{8, 5, 3}}) {
    SCOPED_TRACE(c.colours);
    std::vector<BmpColour> palette;
    for (std::size_t i = 0; i < c.colours; ++i) {
      palette.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)});
    }
    std::vector<std::uint8_t> indices(4 * 2);
    // The remainder keeps each index below the number of colours, so none points past the file's
    // palette.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = std::uint8_t(i % c.colours);
    TempDir dir;
    const std::string path = dir.file("palette.bmp");
    testing::writeFileBytes(path, testing::makePaletteBmp(4, 2, c.bits, palette, indices));

    Image image(1, 1, 24);
    ASSERT_TRUE(image.loadImage(path.c_str())) << takeStatus();
    EXPECT_EQ(image.bitsPerPixel, c.expectedBits);
    EXPECT_EQ(image.bytesPerPixel, 1);
    EXPECT_FALSE(image.paletteHasAlpha);
    EXPECT_EQ(image.paletteEntries(), 1u << c.expectedBits);
    // One byte a pixel holds even for the 4-bit file, whose packed indices must come out one by
    // one.
    EXPECT_EQ(0, std::memcmp(image.pixels.get(), indices.data(), indices.size()));
    for (std::size_t i = 0; i < c.colours; ++i) {
      const std::uint8_t* entry = image.palette.get() + 3 * i;
      EXPECT_EQ(entry[0], palette[i].r);
      EXPECT_EQ(entry[1], palette[i].g);
      EXPECT_EQ(entry[2], palette[i].b);
    }
    // Entries beyond the file's colours are black.
    for (std::size_t i = c.colours; i < image.paletteEntries(); ++i) {
      // The three channels are joined with OR, so the result is 0 only when each of them is.
      EXPECT_EQ(image.palette[3 * i] | image.palette[3 * i + 1] | image.palette[3 * i + 2], 0);
    }
  }
}

TEST(Image, StrayIndexBeyondThePaletteShowsBlackAndSavesSafely) {
  const std::vector<BmpColour> palette(16, BmpColour{10, 20, 30});
  TempDir dir;
  const std::string path = dir.file("stray.bmp");
  testing::writeFileBytes(path, testing::makePaletteBmp(2, 1, 8, palette, {3, 200}));
  Image image(1, 1, 24);
  ASSERT_TRUE(image.loadImage(path.c_str()));
  ASSERT_EQ(image.bitsPerPixel, 4);
  // Loading keeps the stray index as it is. Saving and conversion therefore have to cope with 200
  // against a palette of 16 entries.
  ASSERT_EQ(image.pixels[1], 200);

  Image copy = image;
  ASSERT_TRUE(copy.saveImage(dir.file("copy.png").c_str())) << takeStatus();
  copy.convertToRgb24();
  EXPECT_EQ(pixelAt(copy, 0, 0), 0x0A141Eu);
  EXPECT_EQ(pixelAt(copy, 1, 0), 0u);
}

TEST(Image, GrayFileLoadsAsEightBitsWithTheGrayRamp) {
  TempDir dir;
  const std::string path = dir.file("gray.png");
  // Colour type 0 is gray in a PNG, and 8 is the depth of a sample.
  testing::writeFileBytes(path, testing::makePng(3, 2, 0, 8, {0, 100, 255, 7, 8, 9}));
  Image image(1, 1, 24);
  ASSERT_TRUE(image.loadImage(path.c_str())) << takeStatus();
  EXPECT_EQ(image.bitsPerPixel, 8);
  EXPECT_EQ(image.rows[0][1], 100);
  EXPECT_EQ(image.rows[1][2], 9);
  for (int i : {0, 77, 255}) EXPECT_EQ(image.palette[3 * i + 2], i);
}

// TIFF data below is little-endian, while PNG samples are stored high byte first, so both orders
// are needed.
std::string le16(std::uint32_t v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
std::string be16(std::uint32_t v) { return {char(v >> 8 & 0xFF), char(v & 0xFF)}; }

// An uncompressed little-endian TIFF of 16-bit samples (1 gray or 3 RGB a pixel).
std::string makeTiff16(std::uint32_t width, std::uint32_t height, std::uint32_t channels,
                       const std::vector<std::uint16_t>& samples) {
  std::string data;
  for (std::uint16_t v : samples) data += le16(v);
  // The samples follow the 8-byte file header directly, and the folder of tags comes after them.
  const std::uint32_t dataAt = 8, ifdAt = dataAt + std::uint32_t(data.size());
  struct Tag {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  // Entries stand in ascending tag order, as TIFF demands. Type 3 is a 16-bit value and type 4 a
  // 32-bit one.
  std::vector<Tag> tags = {{256, 3, 1, width},           {257, 3, 1, height},
                           {258, 3, channels, 16},       {259, 3, 1, 1},
                           {262, 3, 1, channels == 3 ? 2u : 1u}, {273, 4, 1, dataAt},
                           {277, 3, 1, channels},        {278, 3, 1, height},
                           {279, 4, 1, std::uint32_t(data.size())}, {284, 3, 1, 1}};
  // The folder takes 2 bytes for its count, 12 for each entry and 4 for the link to the next
  // folder. For 2 x 1 RGB pixels it starts at 20, so the extra values start at 20 + 2 + 120 + 4 =
  // 146.
  const std::uint32_t extraAt = ifdAt + 2 + std::uint32_t(tags.size()) * 12 + 4;
  std::string tiff = std::string("II*\0", 4) + le32(ifdAt) + data + le16(std::uint32_t(tags.size()));
  std::string extra;
  for (const Tag& t : tags) {
    tiff += le16(t.tag) + le16(t.type) + le32(t.count);
    // Three 16-bit values take 6 bytes and do not fit the entry's 4-byte value field, which holds
    // their position instead.
    if (t.tag == 258 && channels > 1) {  // the bits of each sample, stored after the folder
      tiff += le32(extraAt + std::uint32_t(extra.size()));
      for (std::uint32_t i = 0; i < channels; ++i) extra += le16(16);
    } else if (t.type == 3) {
      // A 16-bit value fills the first two bytes of the field, and the other two are padding.
      tiff += le16(t.value) + le16(0);
    } else {
      tiff += le32(t.value);
    }
  }
  return tiff + le32(0) + extra;
}

TEST(Image, SixteenBitFilesKeepTheHighByteAndGrayWithAlphaBecomesRgba) {
  testing::TempDir dir;
  std::string rgb16, gray16, grayAlpha16;
  for (std::uint32_t v : {0x0000u, 0x12FFu, 0xAB01u, 0xFFFFu, 0x8080u, 0x7F7Fu}) rgb16 += be16(v);
  for (std::uint32_t v : {0x0102u, 0xFE00u}) gray16 += be16(v);
  for (std::uint32_t v : {0x4000u, 0xFFFFu, 0x9999u, 0x0101u}) grayAlpha16 += be16(v);
  struct Case {
    const char* name;
    std::string bytes;
    std::uint8_t bits;
    std::vector<std::uint8_t> pixels;
  };
  // The high byte is kept without rounding: 0x12FF gives 0x12, not 0x13. Gray with alpha repeats
  // the gray in red, green and blue and puts the alpha fourth, so 10, 20 becomes 10, 10, 10, 20.
  const Case cases[] = {
      {"rgb16.png", testing::makePng(2, 1, 2, 16, {rgb16.begin(), rgb16.end()}), 24,
       {0x00, 0x12, 0xAB, 0xFF, 0x80, 0x7F}},
      {"gray16.png", testing::makePng(2, 1, 0, 16, {gray16.begin(), gray16.end()}), 8, {1, 0xFE}},
      {"gray-alpha.png", testing::makePng(2, 1, 4, 8, {10, 20, 30, 40}), 32,
       {10, 10, 10, 20, 30, 30, 30, 40}},
      {"gray-alpha16.png", testing::makePng(2, 1, 4, 16, {grayAlpha16.begin(), grayAlpha16.end()}),
       32, {0x40, 0x40, 0x40, 0xFF, 0x99, 0x99, 0x99, 0x01}},
      {"rgb16.tif", makeTiff16(2, 1, 3, {0, 0x12FF, 0xAB01, 0xFFFF, 0x8080, 0x7F7F}), 24,
       {0x00, 0x12, 0xAB, 0xFF, 0x80, 0x7F}},
      {"gray16.tif", makeTiff16(2, 1, 1, {0x0102, 0xFE00}), 8, {1, 0xFE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::writeFileBytes(dir.file(c.name), c.bytes);
    Image image(1, 1, 24);
    ASSERT_TRUE(image.loadImage(dir.file(c.name).c_str())) << statusDetail();
    ASSERT_EQ(image.bitsPerPixel, c.bits);
    ASSERT_EQ(image.width, 2u);
    // The sizes have to agree before the pixels are compared, or a wrong depth would show up as a
    // confusing list of bytes.
    ASSERT_EQ(image.pixelBytes(), c.pixels.size());
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.get(), image.pixels.get() + image.pixelBytes()),
              c.pixels);
  }
}

// A colour-mapped TGA of 2 x 2 pixels (indices 0..3, top row first) whose map of four entries
// is stored as the format does: B, G, R and, with 32 bits an entry, A.
std::string makeColourMappedTga(int entryBits) {
  // The 18 header bytes name a colour map of four entries. The last one, 0x20, says that the top
  // row comes first.
  std::string tga = std::string{0, 1, 1} + le16(0) + le16(4) + char(entryBits) + le16(0) +
                    le16(0) + le16(2) + le16(2) + char(8) + char(0x20);
  for (int i = 0; i < 4; ++i) {
    // Blue starts at 30, green at 20 and red at 10, so exchanged channels show at once.
    tga += std::string{char(30 + i), char(20 + i), char(10 + i)};  // B G R
    // The alphas are 255, 195, 135 and 75, different in each entry, so a lost or shifted one is
    // noticed.
    if (entryBits == 32) tga += char(255 - 60 * i);                 // A
  }
  return tga + std::string{0, 1, 2, 3};
}

TEST(Image, ColourMapsInBgrOrderAreReorderedAndKeepTheirAlpha) {
  testing::TempDir dir;
  for (const int entryBits : {24, 32}) {
    SCOPED_TRACE(entryBits);
    const std::string path = dir.file("mapped.tga");
    testing::writeFileBytes(path, makeColourMappedTga(entryBits));
    Image image(1, 1, 24);
    ASSERT_TRUE(image.loadImage(path.c_str())) << statusDetail();
    ASSERT_EQ(image.bitsPerPixel, 2);
    ASSERT_EQ(image.paletteHasAlpha, entryBits == 32);
    // An entry takes 3 bytes, or 4 when it carries alpha, so entries must be stepped over by this
    // size.
    const std::uint32_t size = image.paletteEntrySize();
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t* entry = image.palette.get() + i * size;
      EXPECT_EQ(entry[0], 10 + i);  // red first
      EXPECT_EQ(entry[1], 20 + i);
      EXPECT_EQ(entry[2], 30 + i);
      if (entryBits == 32) {
        EXPECT_EQ(entry[3], 255 - 60 * i);
      }
      EXPECT_EQ(image.pixels[i], i);
    }
    // The colours reach an RGB copy as they are in the file.
    image.convertToRgb24();
    // Pixel (1, 1) has index 3, whose colour is 13, 23, 33, or 0x0D1721.
    EXPECT_EQ(pixelAt(image, 1, 1), 0x0D1721u);
  }
}

TEST(Image, RefusedFilesKeepThePreviousContent) {
  TempDir dir;
  // Damaged files may fail as unreadable or as a bad format, whichever the decoder sees first.
  struct Case {
    const char* name;
    std::string bytes;
    bool eitherFailure;
  };
  const std::string png = testing::makePng(4, 4, 2, 8, std::vector<std::uint8_t>(48, 9));
  const std::vector<Case> cases = {
      {"text.png", "this is not an image at all", false},
      {"truncated.png", png.substr(0, png.size() / 2), true},
      {"empty.bmp", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    testing::writeFileBytes(path, c.bytes);
    // The image starts with known content, so that a failed load which touched the size, depth or
    // pixels would be seen.
    Image image = testing::makeRgbImage(2, 1, [](auto x, auto) { return x ? 0x123456u : 0u; });
    EXPECT_FALSE(image.loadImage(path.c_str()));
    const StatusCode status = takeStatus();
    if (c.eitherFailure) {
      EXPECT_TRUE(status == STATUS_BAD_FORMAT || status == STATUS_READ_ERROR) << status;
    } else {
      EXPECT_EQ(status, STATUS_BAD_FORMAT);
    }
    ASSERT_EQ(image.width, 2u);
    EXPECT_EQ(image.bitsPerPixel, 24);
    EXPECT_EQ(pixelAt(image, 1, 0), 0x123456u);
  }
  Image image(1, 1, 24);
  EXPECT_FALSE(image.loadImage(dir.file("missing.png").c_str()));
  EXPECT_EQ(takeStatus(), STATUS_READ_ERROR);
}

TEST(Image, SavesOnePaletteImageWithItsColours) {
  Image image(2, 2, 2);  // four-entry gray ramp: 0, 85, 170, 255
  image.palette[3 * 3 + 0] = 200;  // make entry 3 a colour
  for (int i = 0; i < 4; ++i) image.pixels[i] = std::uint8_t(i);
  TempDir dir;
  const std::string path = dir.file("indexed.png");
  ASSERT_TRUE(image.saveImage(path.c_str())) << takeStatus();
  Image loaded(1, 1, 24);
  ASSERT_TRUE(loaded.loadImage(path.c_str()));
  // The depth of the loaded file is left open. Converted to RGB, the colours can be compared
  // whatever it is.
  loaded.convertToRgb24();
  EXPECT_EQ(pixelAt(loaded, 0, 0), 0u);
  EXPECT_EQ(pixelAt(loaded, 1, 0), 0x555555u);
  EXPECT_EQ(pixelAt(loaded, 0, 1), 0xAAAAAAu);
  // Entry 3 was 255 in each channel before its red became 200, which is 0xC8.
  EXPECT_EQ(pixelAt(loaded, 1, 1), 0xC8FFFFu);
}

TEST(Image, SavingReplacesAnExistingFileAndRefusesOddDepths) {
  TempDir dir;
  const std::string path = dir.file("over.bmp");
  testing::writeFileBytes(path, "old content");
  const Image image = testing::makeRgbImage(3, 3, [](auto, auto) { return 0xABCDEFu; });
  ASSERT_TRUE(image.saveImage(path.c_str()));
  Image loaded(1, 1, 24);
  ASSERT_TRUE(loaded.loadImage(path.c_str()));
  EXPECT_EQ(pixelAt(loaded, 2, 2), 0xABCDEFu);

  // An unsupported depth is reported as a bad format, while a folder that does not exist is a
  // write error.
  Image odd(2, 2, 16);
  EXPECT_FALSE(odd.saveImage(dir.file("odd.png").c_str()));
  EXPECT_EQ(takeStatus(), STATUS_BAD_FORMAT);
  EXPECT_FALSE(image.saveImage(dir.file("no-such-folder/x.png").c_str()));
  EXPECT_EQ(takeStatus(), STATUS_WRITE_ERROR);
}

// Every extension the image viewers save under, with what DevIL's writer for it begins with.
struct SavedFormat {
  const char* extension;
  // A string and not a char pointer, because the TIFF signature contains a zero byte.
  std::string magic;
};

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<SavedFormat>& viewerFormats() {
  static const std::vector<SavedFormat> formats = {
      {"h", "//"},         {"jpg", "\xFF\xD8\xFF"},   {"jpe", "\xFF\xD8\xFF"},
      {"jpeg", "\xFF\xD8\xFF"}, {"bmp", "BM"},        {"dds", "DDS "},
      {"psd", "8BPS"},     {"pbm", "P6"},             {"pgm", "P6"},
      {"ppm", "P6"},       {"png", "\x89PNG"},        {"bw", "\x01\xDA"},
      {"rgb", "\x01\xDA"}, {"rgba", "\x01\xDA"},      {"sgi", "\x01\xDA"},
      {"tga", ""},         {"tif", std::string("II*\0", 4)}, {"pcx", "\x0A"},
  };
  return formats;
}

// Counts the direct entries of the folder, subfolders included. A temporary file left behind by a
// save would raise the count.
std::size_t filesIn(const TempDir& dir) {
  return std::size_t(std::distance(std::filesystem::directory_iterator(dir.path()),
                                   std::filesystem::directory_iterator()));
}

// A saved file with the bytes DevIL does not set cleared: its TGA writer writes the two origin
// fields from one-byte variables, so their high bytes (9 and 11) come from the stack, and its
// TIFF writer stamps the time of the save ("YYYY:MM:DD HH:MM:SS"), which two saves may not share.
std::string comparable(std::string file, const SavedFormat& format) {
  const std::string extension = format.extension;
  if (extension == "tga" && file.size() > 11) file[9] = file[11] = 0;
  if (extension == "tif" || extension == "tiff") {
    // The bound leaves 19 bytes from i onward, so the farthest look, at i + 16, stays inside the
    // file.
    for (std::size_t i = 0; i + 19 <= file.size(); ++i) {
      const bool stamp = file[i + 4] == ':' && file[i + 7] == ':' && file[i + 10] == ' ' &&
                         file[i + 13] == ':' && file[i + 16] == ':';
      // The replacement has the same length, so later bytes keep their places and the two files
      // can still be compared.
      if (stamp) file.replace(i, 19, 19, '#');
    }
  }
  return file;
}

// Turns the injected write failure off however the test ends.
struct WriteFailureGuard {
  // A failed ASSERT returns from the test at once. Without the destructor the injected failure
  // would stay on for the tests that follow.
  ~WriteFailureGuard() { setWriteFailureAfterBytes(-1); }
};

Image savedPicture(std::uint8_t bitsPerPixel) {
  Image image(3, 2, bitsPerPixel);
  // Products past 255 wrap in the byte, which gives a varied pattern. At 24 bits it covers 3 x 2 x
  // 3 = 18 bytes.
  for (std::size_t i = 0; i < image.pixelBytes(); ++i) image.pixels[i] = std::uint8_t(i * 37);
  return image;
}

TEST(ImageSaving, EveryViewerFormatIsChosenByTheExtensionAndLeavesOneFile) {
  for (const SavedFormat& format : viewerFormats()) {
    for (const std::uint8_t bits : {8, 24, 32}) {
      SCOPED_TRACE(std::string(format.extension) + " " + std::to_string(bits));
      // A fresh folder for each save, so that a count of one file proves that nothing was left
      // beside the picture.
      TempDir dir;
      const std::string path = dir.file(std::string("picture.") + format.extension);
      ASSERT_TRUE(savedPicture(bits).saveImage(path.c_str())) << takeStatus();
      EXPECT_EQ(testing::readFileBytes(path).substr(0, format.magic.size()), format.magic);
      EXPECT_EQ(filesIn(dir), 1u);
    }
  }
}

TEST(ImageSaving, AFailureAtAnyByteKeepsTheOldFileAndLeavesNothingElse) {
  // Both ways a picture reaches the disk: encoded in memory, and written by name by the
  // encoder itself (the C header), then copied.
  const WriteFailureGuard guard;
  const Image image = savedPicture(24);
  for (const SavedFormat& format : viewerFormats()) {
    SCOPED_TRACE(format.extension);
    TempDir dir;
    const std::string path = dir.file(std::string("picture.") + format.extension);
    ASSERT_TRUE(image.saveImage(path.c_str()));
    // The length of an undisturbed save sets the range of budgets to try.
    const std::string complete = testing::readFileBytes(path);
    testing::writeFileBytes(path, "the user's file");
    // Any budget below the full length must fail, from no byte at all to one byte short.
    for (long long budget = 0; budget < static_cast<long long>(complete.size()); ++budget) {
      setWriteFailureAfterBytes(budget);
      const bool saved = image.saveImage(path.c_str());
      // Turned off before the checks, so that they run without the injected failure.
      setWriteFailureAfterBytes(-1);
      ASSERT_FALSE(saved) << budget;
      ASSERT_EQ(takeStatus(), STATUS_WRITE_ERROR);
      ASSERT_EQ(testing::readFileBytes(path), "the user's file") << budget;
      ASSERT_EQ(filesIn(dir), 1u) << budget;
    }
    // A budget of exactly the full length must succeed. With the loop above, this fixes the limit
    // to the byte.
    setWriteFailureAfterBytes(static_cast<long long>(complete.size()));
    EXPECT_TRUE(image.saveImage(path.c_str()));
    setWriteFailureAfterBytes(-1);
    EXPECT_EQ(comparable(testing::readFileBytes(path), format),
              comparable(complete, format));
    EXPECT_EQ(filesIn(dir), 1u);
  }
}

TEST(ImageSaving, RefusedTargetsStayAsTheyWere) {
  TempDir dir;
  const Image image = savedPicture(24);
  std::filesystem::create_directory(dir.path() / "folder.png");
  const std::string kept = dir.file("kept.xyz");
  testing::writeFileBytes(kept, "the user's file");
  // The targets are a directory, a device, an extension without a writer and a path in a folder
  // that does not exist.
  for (const std::string& target : {dir.file("folder.png"), std::string("/dev/null"), kept,
                                    dir.file("no-such-folder/x.png")}) {
    SCOPED_TRACE(target);
    EXPECT_FALSE(image.saveImage(target.c_str()));
    EXPECT_EQ(takeStatus(), STATUS_WRITE_ERROR);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder.png"));
  EXPECT_EQ(testing::readFileBytes(kept), "the user's file");  // no writer for .xyz
  // The two entries are folder.png and kept.xyz, so the refused saves added nothing.
  EXPECT_EQ(filesIn(dir), 2u);
}

TEST(Image, ConstructionAndCopies) {
  // Taken as a base, since images made elsewhere may still be alive. The count must return to it
  // once the block below has destroyed its own.
  const int before = liveImageCount();
  {
    Image refused(0, 5, 24);
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(liveImageCount(), before + 1);  // a refused image counts too

    // One bit gives a ramp of two entries, black and white. The second entry starts at byte 3 of
    // the palette.
    Image bits(3, 1, 1);
    EXPECT_EQ(bits.bytesPerPixel, 1);
    EXPECT_EQ(bits.palette[0], 0);
    EXPECT_EQ(bits.palette[3], 255);

    Image rgba(2, 2, 32);
    EXPECT_EQ(rgba.bytesPerPixel, 4);
    // Rows follow each other without padding: 2 pixels of 4 bytes make 8.
    EXPECT_EQ(rgba.rows[1] - rgba.rows[0], 8);
    EXPECT_EQ(rgba.palette, nullptr);

    std::uint8_t* owned = new std::uint8_t[6]{1, 2, 3, 4, 5, 6};
    // With false the image takes over the array, so the test must not delete it. With true, below,
    // it makes a copy, and the array stays with the first image.
    Image adopted(2, 1, 24, owned, false);
    EXPECT_EQ(adopted.pixels.get(), owned);
    Image copied(2, 1, 24, owned, true);
    EXPECT_NE(copied.pixels.get(), owned);
    EXPECT_EQ(copied.pixels[5], 6);

    Image assigned(1, 1, 8);
    // Assignment across depths has to bring the palette along: the target began with 8 bits and
    // ends with 1.
    assigned = bits;
    EXPECT_NE(assigned.pixels.get(), bits.pixels.get());
    EXPECT_EQ(assigned.bitsPerPixel, 1);
    EXPECT_EQ(assigned.palette[3], 255);
  }
  EXPECT_EQ(liveImageCount(), before);
}

TEST(Image, ConvertToRgb24FromEveryDepth) {
  Image rgba(2, 1, 32);
  const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(rgba.pixels.get(), bytes, 8);
  rgba.convertToRgb24();
  EXPECT_EQ(rgba.bitsPerPixel, 24);
  // The second pixel is 5, 6, 7 with alpha 8. A result of 0x050607 shows that the alpha was
  // dropped and the step was four bytes.
  EXPECT_EQ(pixelAt(rgba, 1, 0), 0x050607u);

  Image gray(2, 1, 8);
  gray.pixels[0] = 9, gray.pixels[1] = 250;
  gray.convertToRgb24();
  EXPECT_EQ(pixelAt(gray, 1, 0), 0xFAFAFAu);
  EXPECT_EQ(gray.palette, nullptr);
  // The row pointers must lead into the new pixel buffer after the conversion.
  EXPECT_EQ(gray.rows[0] + 3, gray.pixels.get() + 3);
}

TEST(Image, SetFromFloats) {
  Image image(4, 1, 8);
  const float positive[4] = {2.0f, 4.0f, 8.0f, 0.0f};
  ASSERT_TRUE(image.setFromFloats(positive, 0.0f, 0.0f));
  // The range always contains 0, so 0 (not the smallest value, 2) is black.
  EXPECT_EQ(image.pixels[0], 63);
  // 4 of 8 is 127.5, and the fraction is cut off, just as 2 of 8 gives 63.75 and then 63.
  EXPECT_EQ(image.pixels[1], 127);
  EXPECT_EQ(image.pixels[2], 255);
  EXPECT_EQ(image.pixels[3], 0);

  const float signedValues[4] = {-10.0f, 0.0f, 10.0f, 5.0f};
  ASSERT_TRUE(image.setFromFloats(signedValues, 0.0f, 0.0f));
  EXPECT_EQ(image.pixels[0], 0);
  // The range is -10 to 10, so zero lies in the middle and becomes 127.
  EXPECT_EQ(image.pixels[1], 127);
  EXPECT_EQ(image.pixels[2], 255);

  const float flat[4] = {3, 3, 3, 3};
  // Both limits equal the values, which leaves a range of no width. The pixels become 0 and the
  // call still succeeds.
  ASSERT_TRUE(image.setFromFloats(flat, 3.0f, 3.0f));
  EXPECT_EQ(image.pixels[2], 0);

  EXPECT_FALSE(image.setFromFloats(flat, 1.0f, 2.0f));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(image.palette[3 * 200], 200);
}

TEST(Image, JpegInMemoryDecodesBackWithItsRowsInOrder) {
  const Image image = testing::makeRgbImage(
      16, 8, [](auto, auto y) { return y < 4 ? 0xF0F0F0u : 0x101010u; });
  std::vector<std::uint8_t> jpeg;
  ASSERT_TRUE(encodeJpeg(image, jpeg));
  ASSERT_GT(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);

  TempDir dir;
  const std::string path = dir.file("texture.jpg");
  testing::writeFileBytes(path, std::string(jpeg.begin(), jpeg.end()));
  Image decoded(1, 1, 24);
  ASSERT_TRUE(decoded.loadImage(path.c_str()));
  ASSERT_EQ(decoded.width, 16u);
  ASSERT_EQ(decoded.height, 8u);
  // JPEG is lossy, so the light rows of 240 and the dark ones of 16 are tested against loose
  // bounds. That is enough to show that top and bottom are not exchanged.
  EXPECT_GT(decoded.rows[0][0], 200);
  EXPECT_LT(decoded.rows[7][0], 50);

  Image gray(2, 2, 8);
  EXPECT_FALSE(encodeJpeg(gray, jpeg));
  EXPECT_EQ(takeStatus(), STATUS_BAD_FORMAT);
}

TEST(Image, PngInMemoryKeepsTheAlphaAndTheRowOrder) {
  Image image(3, 2, 32);
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 3; ++x) {
      std::uint8_t* texel = image.rows[y] + 4 * x;
      texel[0] = std::uint8_t(40 * x), texel[1] = std::uint8_t(100 * y), texel[2] = 7;
      // Alpha alternates between 255 and 0. Pixels with alpha 0 have colours too, and the
      // comparison of all bytes below requires those to survive.
      texel[3] = (x + y) % 2 == 0 ? 255 : 0;
    }
  }
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(encodePng(image, png));
  ASSERT_GT(png.size(), 8u);
  // The letters stand after a first byte that is not text.
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");

  TempDir dir;
  const std::string path = dir.file("cut-out.png");
  testing::writeFileBytes(path, std::string(png.begin(), png.end()));
  Image decoded(1, 1, 24);
  ASSERT_TRUE(decoded.loadImage(path.c_str()));
  ASSERT_EQ(decoded.bitsPerPixel, 32);
  // Equal sizes are required first, because the comparison reads that many bytes from both
  // buffers.
  ASSERT_EQ(decoded.pixelBytes(), image.pixelBytes());
  EXPECT_EQ(std::memcmp(decoded.pixels.get(), image.pixels.get(), image.pixelBytes()), 0);

  Image gray(2, 2, 8);
  EXPECT_FALSE(encodePng(gray, png));
  EXPECT_EQ(takeStatus(), STATUS_BAD_FORMAT);
}

}  // namespace
}  // namespace vorn
