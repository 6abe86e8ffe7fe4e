/*
 * Checks the scene file reader against files made by the real writer. The fixture writes one scene
 * with two textures, keeps its bytes as the good file, and prepares a different target scene that
 * a refused read must not alter. The tests read the good file back, damage copies of it at
 * computed offsets, try unreadable paths, and finally cut the file at every length and overwrite
 * random bytes. The offsets follow the chunk layout, so a change to the format has to be carried
 * over to them.
 */
#include "scene/scene_file_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "core/status.h"
#include "scene/scene_file.h"
#include "testing/image_fixtures.h"
#include "testing/scene_file_reader.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

using testing::readFileBytes;
using testing::TempDir;
using testing::writeFileBytes;

// Offsets of the fixed part of a file (the textures follow the distances).
constexpr std::size_t WIDTH_AT = 10;
// 8 bytes of magic and 10 of the image size chunk (tag, width, height) end at 18; the box chunk's
// tag takes two more, which gives 20.
constexpr std::size_t BOX_COUNT_AT = 20;
// Each corner chunk is 2 + 4 + 96 = 102 bytes, and the last 6 are the polygon chunk's tag and
// count, so this is 228.
constexpr std::size_t FIRST_POLYGON_CORNER_AT = 8 + 10 + 102 + 102 + 6;
// The polygon chunk is 2 + 4 + 5 * 4 * 4 = 86 bytes and the distance tag 2, so this is 310.
constexpr std::size_t BACKGROUND_AT = 8 + 10 + 102 + 102 + 86 + 2;

// One channel grows with y and another with x, so a flipped or shifted picture shows. Sides must
// not exceed 32: 31 * 8 = 248 fits a byte, but 32 * 8 = 256 would carry into the next channel.
std::unique_ptr<Image> gradient(std::uint32_t width, std::uint32_t height) {
  return std::make_unique<Image>(testing::makeRgbImage(
      width, height, [&](std::uint32_t x, std::uint32_t y) { return (y * 8) << 16 | (x * 8) << 8; }));
}

// Overwrites four bytes in place, low byte first as the file stores them, so the file's length and
// all other offsets stay valid.
void putFloat(std::string& bytes, std::size_t at, float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[at + i] = char(bits >> (8 * i));
}

class SceneFileReader : public ::testing::Test {
 protected:
  void SetUp() override {
    takeStatus();
    testing::fillDistinctScene(written);
    written.textures[POLYGON_LEFT_WALL] = gradient(24, 16);
    written.textures[POLYGON_FLOOR] = gradient(8, 8);
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a file that was
    // not written.
    ASSERT_TRUE(writeSceneFile(path, written));
    good = readFileBytes(path);
    resetTarget();
  }
  // The scene the reader would overwrite: something else, with a texture of its own.
  void resetTarget() {
    clearScene(target);
    target.imageWidth = 77;
    target.textures[POLYGON_CEILING] = gradient(4, 4);
  }
  // The file's bytes read into `target`.
  bool read(const std::string& bytes) {
    writeFileBytes(dir.file("try.vorn"), bytes);
    return readSceneFile(dir.file("try.vorn"), target);
  }
  // A refused read leaves `target` exactly as it was.
  void expectUntouched() {
    // A loaded file could not pass these checks: the reader refuses a background distance of 0,
    // and the good file has a left wall texture but none for the ceiling.
    EXPECT_EQ(target.imageWidth, 77);
    EXPECT_EQ(target.backgroundDistance, 0.0f);
    ASSERT_NE(target.textures[POLYGON_CEILING], nullptr);
    EXPECT_EQ(target.textures[POLYGON_CEILING]->width, 4u);
    EXPECT_EQ(target.textures[POLYGON_LEFT_WALL], nullptr);
  }

  // Must stay declared before path, whose initializer calls dir.file().
  TempDir dir;
  std::string path = dir.file("scene.vorn");
  TipScene written;
  TipScene target;
  std::string good;
};

TEST_F(SceneFileReader, ReadsBackWhatTheWriterWrote) {
  ASSERT_TRUE(readSceneFile(path, target)) << takeStatus();
  TipSceneRecord expected = written.record();
  // Floats are stored as their exact bits, so the records can be compared byte for byte, unlike
  // the JPEG pixels below.
  EXPECT_EQ(std::memcmp(&expected, &target.record(), sizeof expected), 0);
  for (int p = 0; p < POLYGON_COUNT; ++p) {
    SCOPED_TRACE(p);
    // Also proves that the target's old ceiling texture is gone, as the written scene has none.
    ASSERT_EQ(target.textures[p] != nullptr, written.textures[p] != nullptr);
    if (!target.textures[p]) continue;
    EXPECT_EQ(target.textures[p]->width, written.textures[p]->width);
    EXPECT_EQ(target.textures[p]->height, written.textures[p]->height);
    EXPECT_EQ(target.textures[p]->bytesPerPixel, 3);
    // The top-left and bottom-right pixels of the gradient come back in their places.
    const Image& t = *target.textures[p];
    // The bounds leave room for JPEG loss: the gradient is 0 in the top-left corner, and in the
    // last pixel of the 8 x 8 floor both varying channels are 7 * 8 = 56.
    EXPECT_LT(t.rows[0][0] + t.rows[0][1], 30);
    EXPECT_GT(t.rows[t.height - 1][3 * (t.width - 1)], 20);
  }
  EXPECT_EQ(peekStatus(), STATUS_OK);
}

struct Damage {
  const char* what;
  std::function<void(std::string&)> apply;
};

TEST_F(SceneFileReader, RefusesEveryDamageWithBadFormatAndChangesNothing) {
  // The five distances take 20 bytes, so the first texture's tag is at 330. Its index and length
  // follow, and its JPEG starts at 340.
  const std::size_t firstTexture = BACKGROUND_AT + 20;  // the tag of the left wall's chunk
  const std::size_t firstJpeg = firstTexture + 10;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Offsets from the end rely on the rotation chunk being 2 + 36 = 38 bytes, which puts the field
  // of view at size - 42 and the focal length at size - 46. Index 3 on the first texture is valid
  // by itself; the refusal comes at the second, whose index is then no longer larger.
  const Damage damages[] = {
      {"magic", [](std::string& b) { b[0] = 'X'; }},
      {"empty file", [](std::string& b) { b.clear(); }},
      {"box corner count", [](std::string& b) { b[BOX_COUNT_AT] = 7; }},
      {"first two tags exchanged", [](std::string& b) { std::swap(b[9], b[19]); }},
      {"width 3", [](std::string& b) { b[WIDTH_AT] = 3, b[WIDTH_AT + 1] = 0; }},
      {"width beyond the largest picture", [](std::string& b) { b[WIDTH_AT + 3] = 0x7F; }},
      {"polygon corner 8", [](std::string& b) { b[FIRST_POLYGON_CORNER_AT] = 8; }},
      {"NaN corner", [&](std::string& b) { putFloat(b, BOX_COUNT_AT + 4, nan); }},
      {"infinite distance", [&](std::string& b) { putFloat(b, BACKGROUND_AT + 8, inf); }},
      {"background distance 0", [](std::string& b) { putFloat(b, BACKGROUND_AT, 0.0f); }},
      {"field of view 180", [](std::string& b) { putFloat(b, b.size() - 42, 180.0f); }},
      {"focal length -1", [](std::string& b) { putFloat(b, b.size() - 46, -1.0f); }},
      {"NaN rotation", [&](std::string& b) { putFloat(b, b.size() - 4, nan); }},
      {"texture index 5", [&](std::string& b) { b[firstTexture + 2] = 5; }},
      {"texture indices out of order", [&](std::string& b) { b[firstTexture + 2] = 3; }},
      {"texture longer than the file", [&](std::string& b) { b[firstTexture + 9] = 0x40; }},
      {"texture that is no JPEG", [&](std::string& b) { b[firstJpeg + 1] = 'x'; }},
      {"JPEG that does not decode",
       [&](std::string& b) {
         // Starts after the three bytes parseSceneFile compares and keeps the length, so the parse
         // succeeds and the refusal has to come from the decoder.
         for (std::size_t i = firstJpeg + 3; i < firstJpeg + 200; ++i) b[i] = char(0xFF);
       }},
      {"one byte short", [](std::string& b) { b.pop_back(); }},
      {"one byte too many", [](std::string& b) { b += 'x'; }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    std::string bytes = good;
    damage.apply(bytes);
    EXPECT_FALSE(read(bytes));
    EXPECT_EQ(takeStatus(), STATUS_BAD_FORMAT);
    expectUntouched();
  }
}

TEST_F(SceneFileReader, AFileThatCannotBeReadSaysSo) {
  // The second path is a directory, which exists but is no regular file.
  for (const std::string& missing : {dir.file("none.vorn"), dir.path().string()}) {
    EXPECT_FALSE(readSceneFile(missing, target));
    EXPECT_EQ(takeStatus(), STATUS_READ_ERROR);
    expectUntouched();
  }
}

// No prefix of a file and no damaged byte crashes the reader: each is refused or read whole.
TEST_F(SceneFileReader, SurvivesEveryTruncationAndRandomCorruptions) {
  SceneFileContents contents;
  // Covers every prefix from 0 bytes to one short of the whole. Parsing alone is enough, since a
  // cut file is refused before any JPEG is decoded.
  for (std::size_t size = 0; size < good.size(); ++size) {
    ASSERT_FALSE(parseSceneFile(reinterpret_cast<const std::uint8_t*>(good.data()), size, contents))
        << size;
    ASSERT_EQ(takeStatus(), STATUS_BAD_FORMAT);
  }
  // The fixed seed repeats the same damage on every run with the same standard library, so a
  // failing trial number can be reproduced.
  std::mt19937 random(16);
  std::uniform_int_distribution<std::size_t> anyByte(0, good.size() - 1);
  std::uniform_int_distribution<int> anyValue(0, 255);
  for (int trial = 0; trial < 40; ++trial) {
    std::string bytes = good;
    // Changes one to four bytes in turn; a position may be drawn twice or receive the value it
    // already had.
    for (int k = 0; k < 1 + trial % 4; ++k) bytes[anyByte(random)] = char(anyValue(random));
    if (read(bytes)) {
      EXPECT_EQ(peekStatus(), STATUS_OK);
      // A change the checks cannot see (a pixel, a corner's coordinate) reads as a scene.
      resetTarget();
    } else {
      EXPECT_EQ(takeStatus(), STATUS_BAD_FORMAT) << trial;
      expectUntouched();
    }
  }
}

}  // namespace
}  // namespace vorn
