/*
 * Tests the answer format from both ends. Most checks pass a header through the encoder and the
 * decoder in memory and look at what comes back, or alter a sound header and expect a refusal. The
 * others write complete answers to a temporary file and take it apart by byte offset. Those write
 * two answers back to back, so the second header is found only if the first answer has exactly the
 * expected length.
 */
#include "core/decode_answer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <string>

#include "core/image_limits.h"
#include "testing/image_fixtures.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

// The verdict goes out through `accepted`, so one helper serves both the tests that expect a
// header back and those that expect a refusal. The returned header means something only when
// `accepted` is true.
DecodeAnswerHeader roundTrip(const DecodeAnswerHeader& header, bool& accepted) {
  DecodeAnswerHeader back;
  accepted = decodeAnswerHeader(encodeAnswerHeader(header), back);
  return back;
}

TEST(DecodeAnswer, HeadersOfEveryDepthComeBackAsSent) {
  // Four bits give 16 entries, and with alpha each takes 4 bytes, so 64 cleared bytes replace the
  // 48-byte gray ramp that the constructor made.
  Image palette(3, 2, 4);
  palette.paletteHasAlpha = true;
  palette.palette.reset(new std::uint8_t[16 * 4]());
  // Covers both true-colour depths and three palette depths. The 0-bit image is the smallest
  // palette case, with a single entry, and the last image has a side exactly at the limit, which
  // must still pass.
  const Image images[] = {Image(5, 3, 24), Image(2, 7, 32), palette, Image(1, 1, 0),
                          Image(MAX_IMAGE_SIDE, 1, 8)};
  for (const Image& image : images) {
    SCOPED_TRACE(int(image.bitsPerPixel));
    const DecodeAnswerHeader sent = answerHeaderFor(pictureOf(image));
    bool accepted = false;
    const DecodeAnswerHeader back = roundTrip(sent, accepted);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(back.status, STATUS_OK);
    EXPECT_EQ(back.width, image.width);
    EXPECT_EQ(back.height, image.height);
    EXPECT_EQ(back.bitsPerPixel, image.bitsPerPixel);
    EXPECT_EQ(back.bytesPerPixel, image.bytesPerPixel);
    EXPECT_EQ(back.paletteHasAlpha, image.paletteHasAlpha);
    // Only images of one byte a pixel announce a palette; at 24 and 32 bits the size must come
    // back as 0.
    EXPECT_EQ(back.paletteSize,
              image.bytesPerPixel == 1 ? image.paletteEntries() * image.paletteEntrySize() : 0u);
    EXPECT_EQ(back.pixelSize, image.pixelBytes());
  }
}

TEST(DecodeAnswer, OnlySoundHeadersAreAccepted) {
  // The temporary image is gone after this statement, which does no harm because the header holds
  // sizes and no pointers. It announces 16 pixel bytes and a palette of 256 x 3 = 768 bytes.
  const DecodeAnswerHeader good = answerHeaderFor(pictureOf(Image(4, 4, 8)));
  DecodeAnswerHeader failure;
  failure.status = STATUS_READ_ERROR;
  bool accepted = false;
  roundTrip(failure, accepted);
  EXPECT_TRUE(accepted);
  failure.status = STATUS_BAD_FORMAT;
  roundTrip(failure, accepted);
  EXPECT_TRUE(accepted);

  struct Case {
    const char* name;
    std::function<void(DecodeAnswerHeader&)> change;
  };
  // Where fields depend on each other, a case changes them together, so that the rule it is named
  // for is the one that refuses it. The 8193 x 8193 case, for example, also sets the matching
  // pixel size, or the size mismatch alone would explain the refusal.
  const Case headerCases[] = {
      {"unknown status", [](auto& h) { h.status = STATUS_INVALID_ARGUMENT; }},
      {"failure with an image", [](auto& h) { h.status = STATUS_BAD_FORMAT; }},
      {"zero width", [](auto& h) { h.width = 0, h.pixelSize = 0; }},
      {"side over the limit",
       [](auto& h) { h.width = MAX_IMAGE_SIDE + 1, h.height = 1, h.pixelSize = h.width; }},
      {"pixel count over the limit",
       [](auto& h) { h.width = h.height = 8193, h.pixelSize = 8193ull * 8193; }},
      {"pixel size too small", [](auto& h) { h.pixelSize -= 1; }},
      {"pixel size wrapped", [](auto& h) { h.pixelSize += std::uint64_t(1) << 32; }},
      {"two bytes a pixel", [](auto& h) { h.bytesPerPixel = 2, h.pixelSize *= 2; }},
      {"nine bits", [](auto& h) { h.bitsPerPixel = 9, h.paletteSize = 512 * 3; }},
      {"palette too short", [](auto& h) { h.paletteSize -= 3; }},
      {"alpha palette of 3-byte entries", [](auto& h) { h.paletteHasAlpha = true; }},
      {"rgb with a palette",
       [](auto& h) { h.bitsPerPixel = 24, h.bytesPerPixel = 3, h.pixelSize *= 3; }},
      {"rgb of 32 bits",
       [](auto& h) {
         // 4 x 4 x 3 = 48 pixel bytes and no palette agree with three bytes a pixel; only the
         // depth of 32 bits contradicts them.
         h.bitsPerPixel = 32, h.bytesPerPixel = 3, h.paletteSize = 0, h.pixelSize *= 3;
       }},
      {"image with a detail", [](auto& h) { h.detailSize = 4; }},
      {"failure with a camera",
       [](auto& h) { h = {}, h.status = STATUS_BAD_FORMAT, h.camera = {28.0, 300.0, true}; }},
      {"failure with a detail too long",
       [](auto& h) { h = {}, h.status = STATUS_BAD_FORMAT, h.detailSize = MAX_DECODE_DETAIL + 1; }},
      {"camera of one value", [](auto& h) { h.camera = {28.0, 0.0, true}; }},
      {"camera of a negative value", [](auto& h) { h.camera = {28.0, -5.0, true}; }},
      {"camera not a number", [](auto& h) { h.camera = {28.0, std::nan(""), true}; }},
      {"camera beyond any lens", [](auto& h) { h.camera = {28.0, 1e300, true}; }},
  };
  for (const Case& c : headerCases) {
    SCOPED_TRACE(c.name);
    DecodeAnswerHeader header = good;
    c.change(header);
    roundTrip(header, accepted);
    EXPECT_FALSE(accepted);
  }

  // These bytes are set after encoding because a DecodeAnswerHeader cannot express them: the magic
  // at 0, the alpha flag at 18 with a value that is neither 0 nor 1, the zero byte at 19, and the
  // first and last of the four closing zero bytes, 52 and 55.
  const std::pair<std::size_t, std::uint8_t> byteCases[] = {
      {0, 'X'}, {18, 2}, {19, 1}, {52, 1}, {55, 1}};
  for (const auto& [offset, value] : byteCases) {
    SCOPED_TRACE(offset);
    DecodeAnswerBytes bytes = encodeAnswerHeader(good);
    bytes[offset] = value;
    DecodeAnswerHeader header;
    EXPECT_FALSE(decodeAnswerHeader(bytes, header));
  }
}

TEST(DecodeAnswer, CameraAndFailureDetailComeBackAsSent) {
  DecodedPicture picture = pictureOf(Image(4, 3, 24));
  picture.camera = {28.0, 512.25, true};
  bool accepted = false;
  DecodeAnswerHeader back = roundTrip(answerHeaderFor(picture), accepted);
  ASSERT_TRUE(accepted);
  // The layout has no byte for `known`, so the reader has to derive it from the two focal values.
  EXPECT_TRUE(back.camera.known);
  EXPECT_EQ(back.camera.focal35mm, 28.0);
  EXPECT_EQ(back.camera.focalPixels, 512.25);
  picture.camera = {};
  back = roundTrip(answerHeaderFor(picture), accepted);
  ASSERT_TRUE(accepted);
  EXPECT_FALSE(back.camera.known);

  // A failure's detail follows its header; anything but printable text is replaced, and a
  // detail too long is cut.
  testing::TempDir dir;
  const std::string path = dir.file("answer");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // The detail is 18 bytes long and stays so, since the line break is replaced by one character
  // and not removed.
  ASSERT_TRUE(writeDecodeFailure(fd, STATUS_BAD_FORMAT, "decoding: bad\nfile"));
  ASSERT_TRUE(writeDecodeFailure(fd, STATUS_READ_ERROR, std::string(5000, 'x')));
  ::close(fd);
  const std::string bytes = testing::readFileBytes(path);
  // 2 x 56 + 18 + 1024 = 1154 bytes: the second detail is cut from 5000 to the limit.
  ASSERT_EQ(bytes.size(), 2 * DECODE_ANSWER_HEADER_SIZE + 18 + MAX_DECODE_DETAIL);
  DecodeAnswerBytes header;
  std::copy_n(bytes.begin(), header.size(), header.begin());
  DecodeAnswerHeader decoded;
  ASSERT_TRUE(decodeAnswerHeader(header, decoded));
  EXPECT_EQ(decoded.detailSize, 18u);
  EXPECT_EQ(bytes.substr(DECODE_ANSWER_HEADER_SIZE, 18), "decoding: bad?file");
  // The second header starts at 56 + 18 = 74, right after the first detail.
  std::copy_n(bytes.begin() + DECODE_ANSWER_HEADER_SIZE + 18, header.size(), header.begin());
  ASSERT_TRUE(decodeAnswerHeader(header, decoded));
  EXPECT_EQ(decoded.status, STATUS_READ_ERROR);
  EXPECT_EQ(decoded.detailSize, MAX_DECODE_DETAIL);
  EXPECT_TRUE(detailTextIsSound("the file: decoding"));
  // The escape character 0x1b lies below the printable range.
  EXPECT_FALSE(detailTextIsSound("a\x1b[2Jb"));
}

TEST(DecodeAnswer, WrittenAnswerIsHeaderPaletteThenPixels) {
  testing::TempDir dir;
  const std::string path = dir.file("answer");
  // The rows are 0 1 2 and 10 11 12; no value repeats, so a wrong row or column order would show.
  Image image =
      testing::makeGrayImage(3, 2, [](auto x, auto y) { return std::uint8_t(x + 10 * y); });
  // Two bits mean four palette entries of 3 bytes, the 12 bytes set next. The second row's indices
  // lie beyond them, and the answer still carries the index bytes unchanged.
  image.bitsPerPixel = 2;
  image.palette.reset(new std::uint8_t[12]{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(writeDecodeAnswer(fd, pictureOf(image)));
  ASSERT_TRUE(writeDecodeFailure(fd, STATUS_BAD_FORMAT));
  ::close(fd);

  const std::string bytes = testing::readFileBytes(path);
  ASSERT_EQ(bytes.size(), 2 * DECODE_ANSWER_HEADER_SIZE + 12 + 6);
  DecodeAnswerBytes header;
  std::copy_n(bytes.begin(), header.size(), header.begin());
  DecodeAnswerHeader decoded;
  ASSERT_TRUE(decodeAnswerHeader(header, decoded));
  EXPECT_EQ(decoded.paletteSize, 12u);
  EXPECT_EQ(bytes.substr(DECODE_ANSWER_HEADER_SIZE, 12),
            std::string("\1\2\3\4\5\6\7\10\11\12\13\14", 12));
  // The explicit length is needed because the first pixel is a zero byte, which would otherwise
  // end the string. The octal 12, 13 and 14 are 10, 11 and 12.
  EXPECT_EQ(bytes.substr(DECODE_ANSWER_HEADER_SIZE + 12, 6), std::string("\0\1\2\12\13\14", 6));
  // 12 palette bytes and 6 pixel bytes lie between the two headers.
  std::copy_n(bytes.begin() + DECODE_ANSWER_HEADER_SIZE + 18, header.size(), header.begin());
  ASSERT_TRUE(decodeAnswerHeader(header, decoded));
  EXPECT_EQ(decoded.status, STATUS_BAD_FORMAT);

  // No write to descriptor -1 can succeed, so this shows that a failed write reaches the caller.
  EXPECT_FALSE(writeDecodeFailure(-1, STATUS_BAD_FORMAT));
}

}  // namespace
}  // namespace vorn
