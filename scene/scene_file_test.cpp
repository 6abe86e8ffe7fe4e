/*
 * Checks the bytes that writeSceneFile produces and what it leaves on disk when it cannot finish.
 * A successful write is parsed back with readSceneFile or compared with a reference assembled
 * here; a refused or failed one must return false, leave its reason for takeStatus, keep the old
 * file and add nothing to the folder. The write failure limit, the thread count and the working
 * directory outlive a single call, so the tests that change them put them back. A file without
 * textures has 378 bytes, the base of the size sums.
 */
#include "scene/scene_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>

#include "core/atomic_file.h"
#include "core/parallel.h"
#include "core/status.h"
#include "scene/box.h"
#include "testing/image_fixtures.h"
#include "testing/scene_file_reader.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

using testing::SceneFileContents;
using testing::TempDir;

// A texture whose every row and column differ, so that decoded rows can be told apart.
std::unique_ptr<Image> rowTexture(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  // Both sides must be from 2 to 256: a side of 1 divides by zero, and beyond 256 neighbouring
  // rows or columns would share a level. With 32 rows, row 31 gets 31 * 255 / 31 = 255 in the top
  // byte; seed 3 gives 180 in the low byte.
  return std::make_unique<Image>(
      testing::makeRgbImage(width, height, [&](std::uint32_t x, std::uint32_t y) {
        return (y * 255 / (height - 1)) << 16 | (x * 255 / (width - 1)) << 8 | ((seed * 60) & 0xFF);
      }));
}

// Subfolders are listed but not entered. The iteration order is unspecified, so the result can be
// compared directly only with lists of at most one name, as the tests here do.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// Gives each test its own folder and a valid scene without textures, whose values differ so that
// swapped fields show up.
class SceneFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops a status left pending by earlier code, which a test could otherwise mistake for its
    // own.
    takeStatus();
    testing::fillDistinctScene(scene);
  }
  // Also runs when a test ends early, so an armed write failure cannot reach the next test.
  void TearDown() override { setWriteFailureAfterBytes(-1); }

  SceneFileContents readBack(const std::string& path) {
    SceneFileContents contents;
    std::string error;
    // An ASSERT cannot be used in a function that returns a value, so after a failed read the test
    // goes on with whatever contents were filled.
    EXPECT_TRUE(testing::readSceneFile(path, contents, error)) << error;
    return contents;
  }

  TempDir dir;
  TipScene scene;
};

TEST_F(SceneFile, WithoutTexturesHoldsEveryValueIn378Bytes) {
  const std::string path = dir.file("scene.vorn");
  ASSERT_TRUE(writeSceneFile(path, scene)) << takeStatus();
  EXPECT_EQ(testing::readFileBytes(path).size(), 378u);
  EXPECT_EQ(testing::readFileBytes(path).substr(0, 8), "VORNFILE");

  const SceneFileContents file = readBack(path);
  // The order is part of the format: the reader reports the tags as it meets them, so a chunk
  // written in another place fails here.
  const std::vector<std::uint16_t> order = {0x0100, 0x0200, 0x0201, 0x0210, 0x0220, 0x0400, 0x0410};
  EXPECT_EQ(file.tags, order);
  EXPECT_EQ(file.width, 640u);
  EXPECT_EQ(file.height, 480u);
  EXPECT_EQ(0, std::memcmp(file.boxVertices, scene.boxVertices, sizeof file.boxVertices));
  EXPECT_EQ(0, std::memcmp(file.sceneVertices, scene.sceneVertices, sizeof file.sceneVertices));
  EXPECT_EQ(0, std::memcmp(file.polygons, scene.polygons, sizeof file.polygons));
  // These literals, like the sizes and camera values around them, repeat what fillDistinctScene
  // puts in the scene and must change together with it.
  const float distances[5] = {90, 11, 12, 13, 14};
  EXPECT_EQ(0, std::memcmp(file.distances, distances, sizeof distances));
  EXPECT_TRUE(file.textures.empty());
  EXPECT_EQ(file.focalLength, 1.75f);
  EXPECT_EQ(file.fieldOfView, 59.5f);
  EXPECT_EQ(0, std::memcmp(file.rotation, scene.rotation, sizeof file.rotation));
}

TEST_F(SceneFile, OneFloorTextureGoesBetweenTheDistancesAndTheCamera) {
  scene.textures[POLYGON_FLOOR] = rowTexture(64, 32, 3);
  const std::string path = dir.file("floor.vorn");
  ASSERT_TRUE(writeSceneFile(path, scene)) << takeStatus();
  const SceneFileContents file = readBack(path);
  const std::vector<std::uint16_t> order = {0x0100, 0x0200, 0x0201, 0x0210,
                                            0x0220, 0x0300, 0x0400, 0x0410};
  EXPECT_EQ(file.tags, order);
  ASSERT_EQ(file.textures.size(), 1u);
  // The stored index is the polygon's number, not the position among the textures written: the
  // only texture here still has index 3.
  EXPECT_EQ(file.textures[0].index, 3u);
  EXPECT_EQ(testing::readFileBytes(path).size(), 378u + 10u + file.textures[0].jpeg.size());
}

// Each embedded JPEG decodes to its texture's size with its rows in their order. JPEG is lossy:
// the mean difference per channel must stay below 4 levels (the encoder's defaults give under
// 3 on these smooth gradients, the smallest texture included), while the same picture upside
// down differs by over 40.
TEST_F(SceneFile, EveryTextureDecodesBackToItsSizeAndRows) {
  // Square, wide and tall shapes, down to a picture smaller than one 8 x 8 JPEG block.
  const std::uint32_t sizes[5][2] = {{64, 64}, {128, 32}, {32, 128}, {16, 8}, {4, 4}};
  for (int p = 0; p < 5; ++p) scene.textures[p] = rowTexture(sizes[p][0], sizes[p][1], p);
  // An 8-bit texture is written from its 24-bit version.
  scene.textures[4] = std::make_unique<Image>(
      testing::makeGrayImage(4, 4, [](auto x, auto y) { return std::uint8_t(60 * y + 10 * x); }));
  const std::string path = dir.file("five.vorn");
  ASSERT_TRUE(writeSceneFile(path, scene)) << takeStatus();
  const SceneFileContents file = readBack(path);
  ASSERT_EQ(file.textures.size(), 5u);

  std::size_t expectedSize = 378;
  for (int p = 0; p < 5; ++p) {
    const testing::SceneFileTexture& chunk = file.textures[p];
    EXPECT_EQ(chunk.index, std::uint32_t(p));
    // Ahead of its JPEG each chunk has a 2-byte tag, a 4-byte index and a 4-byte length, 10 bytes
    // in all.
    expectedSize += 10 + chunk.jpeg.size();
    // The 1 x 1 start size matches none of the five textures, so the size checks below also prove
    // that decoding filled the image.
    Image decoded(1, 1, 24);
    ASSERT_TRUE(testing::decodeJpegBytes(chunk.jpeg, dir.file("decoded.jpg"), decoded));
    Image original(*scene.textures[p]);
    // Converted on a copy, so the scene keeps its 8-bit texture; with both pictures at 3 bytes per
    // pixel the loops can compare byte by byte.
    original.convertToRgb24();
    decoded.convertToRgb24();
    ASSERT_EQ(decoded.width, original.width) << p;
    ASSERT_EQ(decoded.height, original.height) << p;
    double same = 0, flipped = 0;
    const std::uint32_t h = original.height, rowBytes = original.width * 3;
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t i = 0; i < rowBytes; ++i) {
        same += std::abs(int(decoded.rows[y][i]) - int(original.rows[y][i]));
        flipped += std::abs(int(decoded.rows[y][i]) - int(original.rows[h - 1 - y][i]));
      }
    }
    const double count = double(h) * rowBytes;
    EXPECT_LT(same / count, 4.0) << "texture " << p;
    // The limit of 10 lies far below what a flip gives. In a rowTexture only one channel follows
    // y: with 8 rows it differs by about 146 on average, so about 49 over three channels. The gray
    // rows differ by 180, 60, 60 and 180, a mean of 120.
    EXPECT_GT(flipped / count, 10.0) << "texture " << p;
  }
  EXPECT_EQ(testing::readFileBytes(path).size(), expectedSize);
}

// Invalid content: status 5, no file where there was none, the old file intact where there
// was one, and nothing else left in the folder.
TEST_F(SceneFile, InvalidContentWritesNothing) {
  // Being constexpr, it can be read in the lambdas below without a capture.
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  const auto cases = std::vector<std::function<void(TipScene&)>>{
      [](TipScene& s) { s.imageWidth = 3; },
      [](TipScene& s) { s.imageHeight = 3; },
      [](TipScene& s) { s.imageWidth = 0; },
      [](TipScene& s) { s.detectedFov = 180; },
      [](TipScene& s) { s.detectedFov = 0; },
      [](TipScene& s) { s.detectedFov = nan; },
      [](TipScene& s) { s.focalLength = 0; },
      [](TipScene& s) { s.focalLength = -1; },
      [](TipScene& s) { s.backgroundDistance = 0; },
      [](TipScene& s) { s.backgroundDistance = -5; },
      [](TipScene& s) { s.backgroundDistance = nan; },
  };
  const std::string fresh = dir.file("fresh.vorn"), existing = dir.file("existing.vorn");
  testing::writeFileBytes(existing, "the user's scene");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Built anew for each case, so that exactly one field is wrong and the refusal can only come
    // from that field.
    TipScene bad;
    testing::fillDistinctScene(bad);
    bad.textures[POLYGON_BACKGROUND] = rowTexture(16, 16, 1);
    cases[i](bad);
    for (const std::string& path : {fresh, existing}) {
      EXPECT_FALSE(writeSceneFile(path, bad)) << "case " << i;
      EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT) << "case " << i;
    }
    EXPECT_FALSE(std::filesystem::exists(fresh)) << "case " << i;
    EXPECT_EQ(testing::readFileBytes(existing), "the user's scene") << "case " << i;
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"existing.vorn"}) << "case " << i;
  }
  // The smallest valid size and a field of view just inside the range are accepted.
  scene.textures[POLYGON_BACKGROUND] = rowTexture(16, 16, 1);
  scene.imageWidth = 4, scene.imageHeight = 4, scene.detectedFov = 179.9f;
  EXPECT_TRUE(writeSceneFile(fresh, scene)) << takeStatus();
}

// A disk that fails after n bytes, anywhere in the file: status 11, no new file, no temporary
// file, and the file the user had is intact. The same write then succeeds without the failure.
TEST_F(SceneFile, AFailedWriteKeepsThePreviousFile) {
  scene.textures[POLYGON_LEFT_WALL] = rowTexture(32, 32, 2);
  scene.textures[POLYGON_CEILING] = rowTexture(16, 16, 4);
  const std::string reference = dir.file("reference.vorn");
  ASSERT_TRUE(writeSceneFile(reference, scene));
  const std::size_t total = testing::readFileBytes(reference).size();
  // Only its length was needed; left in place, it would appear in the folder listings below.
  std::filesystem::remove(reference);

  const std::string fresh = dir.file("fresh.vorn"), existing = dir.file("existing.vorn");
  testing::writeFileBytes(existing, "previous scene bytes");
  // The limits 7, 8 and 9 surround the end of the 8-byte signature. The first texture chunk starts
  // at 330, so 377, 378 and 383 fall inside its JPEG. The last 48 bytes are camera and rotation:
  // total - 40 stops 2 bytes before the camera chunk ends, and total - 1 loses just the final
  // byte.
  for (long long bytes : {0ll, 1ll, 7ll, 8ll, 9ll, 100ll, 377ll, 378ll, 383ll, 500ll,
                          (long long)total - 40, (long long)total - 1}) {
    for (const std::string& path : {fresh, existing}) {
      // Armed again for each path, so both writes meet the failure at the same byte.
      setWriteFailureAfterBytes(bytes);
      EXPECT_FALSE(writeSceneFile(path, scene)) << bytes;
      setWriteFailureAfterBytes(-1);
      EXPECT_EQ(takeStatus(), STATUS_WRITE_ERROR) << bytes;
    }
    EXPECT_FALSE(std::filesystem::exists(fresh)) << bytes;
    EXPECT_EQ(testing::readFileBytes(existing), "previous scene bytes") << bytes;
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"existing.vorn"}) << bytes;
  }
  // A limit equal to the file's length must not fail: the last byte still fits.
  setWriteFailureAfterBytes((long long)total);
  EXPECT_TRUE(writeSceneFile(existing, scene));
  setWriteFailureAfterBytes(-1);
  EXPECT_EQ(testing::readFileBytes(existing).size(), total);
  readBack(existing);
}

TEST_F(SceneFile, AnUncreatableFileIsAWriteError) {
  std::filesystem::create_directory(dir.path() / "folder.vorn");
  // Among them are a name already taken by a folder and a path whose parent folder does not exist;
  // neither may be replaced or created.
  const std::string targets[] = {dir.file("folder.vorn"), dir.file("missing/scene.vorn"), ""};
  for (const std::string& target : targets) {
    EXPECT_FALSE(writeSceneFile(target, scene)) << target;
    EXPECT_EQ(takeStatus(), STATUS_WRITE_ERROR) << target;
  }
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"folder.vorn"});
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "folder.vorn"));
}

TEST_F(SceneFile, ATextureThatCannotBeEncodedIsAWriteError) {
  const std::string existing = dir.file("existing.vorn");
  testing::writeFileBytes(existing, "kept");
  // No pixels; wider than a JPEG can be (the encoder's own error, among good textures).
  Image tooWide(70000, 4, 24);
  std::memset(tooWide.pixels.get(), 0x40, tooWide.pixelBytes());
  std::vector<std::unique_ptr<Image>> refused;
  refused.push_back(std::make_unique<Image>(0, 0, 24));
  refused.push_back(std::make_unique<Image>(std::move(tooWide)));
  scene.textures[POLYGON_BACKGROUND] = rowTexture(64, 64, 0);
  scene.textures[POLYGON_CEILING] = rowTexture(32, 16, 4);
  for (std::unique_ptr<Image>& texture : refused) {
    // The width, 0 or 70000, names the case in a failure message. It has to be read before the
    // move below, which leaves the pointer null.
    SCOPED_TRACE(texture->width);
    scene.textures[POLYGON_RIGHT_WALL] = std::move(texture);
    takeStatus();
    EXPECT_FALSE(writeSceneFile(existing, scene));
    EXPECT_EQ(takeStatus(), STATUS_WRITE_ERROR);
    EXPECT_EQ(testing::readFileBytes(existing), "kept");
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"existing.vorn"});
  }
}

// The textures are encoded in memory: the working directory (here a fresh empty folder, made
// read-only, which stops any user but the administrator) receives nothing.
TEST_F(SceneFile, TheWorkingDirectoryIsNeverUsed) {
  TempDir workingDir;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(workingDir.path());
  std::filesystem::permissions(
      workingDir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  for (auto& texture : scene.textures) texture = rowTexture(16, 16, 5);
  // The result is kept and checked only after permissions and working directory are restored, so a
  // failure cannot leave them changed. The target path must be absolute, since the working
  // directory differs between this write and the read below.
  const bool written = writeSceneFile(dir.file("scene.vorn"), scene);
  std::filesystem::permissions(workingDir.path(), std::filesystem::perms::owner_all);
  std::filesystem::current_path(previous);
  EXPECT_TRUE(written) << takeStatus();
  EXPECT_TRUE(std::filesystem::is_empty(workingDir.path()));
  EXPECT_EQ(readBack(dir.file("scene.vorn")).textures.size(), 5u);
}

// The file as DevIL's JPEG writer made it, one texture after the other: the file without
// textures with each texture's chunk (tag, index, size, JPEG) put before the camera chunk.
std::string devilReferenceFile(const TipScene& scene, const std::string& withoutTextures) {
  // 10 bytes of camera and 38 of rotation end the file, so with 378 bytes the textures go in at
  // offset 330.
  constexpr std::size_t CAMERA_AND_ROTATION_BYTES = (2 + 2 * 4) + (2 + 9 * 4);
  const std::size_t split = withoutTextures.size() - CAMERA_AND_ROTATION_BYTES;
  std::string bytes = withoutTextures.substr(0, split);
  // Appends the low `size` bytes, lowest first: 300 in four bytes becomes 2C 01 00 00.
  const auto append = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(char(value >> (8 * i)));
  };
  for (std::uint32_t p = 0; p < POLYGON_COUNT; ++p) {
    // A missing texture leaves no chunk, and the later ones keep their polygon numbers.
    if (!scene.textures[p]) continue;
    Image rgb(*scene.textures[p]);
    rgb.convertToRgb24();
    std::vector<std::uint8_t> jpeg;
    EXPECT_TRUE(encodeJpegWithDevil(rgb, jpeg));
    append(CHUNK_TEXTURE, 2);
    append(p, 4);
    append(std::uint32_t(jpeg.size()), 4);
    bytes.append(jpeg.begin(), jpeg.end());
  }
  return bytes + withoutTextures.substr(split);
}

// Textures of unequal sizes, depths and content, encoded side by side, give the bytes of
// DevIL's writer working through them in order, whatever the number of threads.
TEST_F(SceneFile, TexturesEncodedSideBySideGiveTheBytesOfDevilsWriter) {
  // Written while the scene still has no textures, as devilReferenceFile needs the bare file to
  // insert into.
  const std::string bare = dir.file("bare.vorn");
  ASSERT_TRUE(writeSceneFile(bare, scene)) << takeStatus();
  const std::string withoutTextures = testing::readFileBytes(bare);

  // A fixed seed makes the same noise in every run.
  std::mt19937 random(7);
  const auto noise = [&random](auto, auto) { return std::uint32_t(random()) & 0xFFFFFF; };
  // The noise picture is by far the most work to encode, so smaller ones can finish before it. Its
  // sides, 321 and 243, are not multiples of 8, which leaves partly filled blocks at the edges.
  // The right wall stays empty, a gap the chunk order must survive.
  scene.textures[POLYGON_BACKGROUND] =
      std::make_unique<Image>(testing::makeRgbImage(321, 243, noise));
  scene.textures[POLYGON_LEFT_WALL] = rowTexture(97, 240, 1);
  // The product wraps at 256: x = 20, y = 13 gives 260, stored as 4.
  scene.textures[POLYGON_FLOOR] = std::make_unique<Image>(
      testing::makeGrayImage(333, 65, [](auto x, auto y) { return std::uint8_t(x * y); }));
  Image rgba(55, 17, 32);
  for (std::size_t i = 0; i < rgba.pixelBytes(); ++i) rgba.pixels[i] = std::uint8_t(i * 31);
  scene.textures[POLYGON_CEILING] = std::make_unique<Image>(std::move(rgba));
  const std::string expected = devilReferenceFile(scene, withoutTextures);

  // One thread, fewer threads than the four textures, and more.
  for (const int threads : {1, 2, 6}) {
    SCOPED_TRACE(threads);
    setThreadCount(threads);
    const std::string path = dir.file("textured.vorn");
    ASSERT_TRUE(writeSceneFile(path, scene)) << takeStatus();
    const std::string written = testing::readFileBytes(path);
    EXPECT_EQ(written.size(), expected.size());
    // Compared as a bool, so a mismatch does not print both binary files.
    EXPECT_TRUE(written == expected);
  }
  // Ends the forced count, which would otherwise stay at 6 for later tests.
  setThreadCount(0);
}

TEST_F(SceneFile, RewritingReplacesTheOldFile) {
  const std::string path = dir.file("scene.vorn");
  // Longer than the new file, so writing over it without cutting the rest would show as 5000
  // bytes.
  testing::writeFileBytes(path, std::string(5000, 'x'));
  ASSERT_TRUE(writeSceneFile(path, scene));
  EXPECT_EQ(testing::readFileBytes(path).size(), 378u);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"scene.vorn"});
}

}  // namespace
}  // namespace vorn
