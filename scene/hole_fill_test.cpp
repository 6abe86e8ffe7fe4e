#include "scene/hole_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "core/parallel.h"
#include "core/status.h"
#include "scene/box.h"
#include "scene/foreground_object.h"
#include "scene/object_texture.h"
#include "scene/textures.h"
#include "testing/synthetic_room.h"

namespace vorn {
namespace {

using Colour = std::function<std::array<int, 3>(int x, int y)>;

Image paint(std::uint32_t width, std::uint32_t height, const Colour& colour) {
  Image image(width, height, 24);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto c = colour(int(x), int(y));
      for (int k = 0; k < 3; ++k) image.rows[y][3 * x + k] = std::uint8_t(c[std::size_t(k)]);
    }
  }
  return image;
}

int largestDifference(const Image& a, const Image& b, std::size_t texel) {
  int largest = 0;
  for (std::size_t c = 0; c < 3; ++c) {
    largest = std::max(largest, std::abs(int(a.pixels[3 * texel + c]) -
                                         int(b.pixels[3 * texel + c])));
  }
  return largest;
}

// A hole of garbage in a surface that is flat, tilted or tilted both ways (each the mean of its
// neighbours) is filled back to within rounding, and nothing outside it moves.
TEST(FillHole, RestoresSmoothSurfacesUnderTheHole) {
  constexpr std::uint32_t W = 48, H = 36;
  const std::pair<const char*, Colour> surfaces[] = {
      {"flat", [](int, int) { return std::array<int, 3>{64, 96, 128}; }},
      {"across", [](int x, int) { return std::array<int, 3>{4 * x, 200 - 3 * x, 50}; }},
      {"both ways", [](int x, int y) { return std::array<int, 3>{2 * x + 3 * y, 5 * y, 250 - x}; }},
  };
  std::vector<std::uint8_t> mask(W * H, 0);
  for (std::uint32_t y = 0; y < H; ++y) {
    for (std::uint32_t x = 0; x < W; ++x) {
      // A rectangle and a disc overlapping it.
      const bool box = x >= 10 && x < 30 && y >= 6 && y < 20;
      const bool disc = std::hypot(double(x) - 30.0, double(y) - 24.0) < 8.0;
      mask[y * W + x] = box || disc ? 1 : 0;
    }
  }
  for (const auto& [name, colour] : surfaces) {
    SCOPED_TRACE(name);
    const Image truth = paint(W, H, colour);
    Image texture = truth;
    for (std::size_t k = 0; k < mask.size(); ++k) {
      if (mask[k]) texture.pixels[3 * k] = 255, texture.pixels[3 * k + 1] = 0;
    }
    ASSERT_TRUE(fillHole(texture, mask));
    for (std::size_t k = 0; k < mask.size(); ++k) {
      EXPECT_LE(largestDifference(texture, truth, k), mask[k] ? 1 : 0) << k % W << ", " << k / W;
    }
  }
}

// A hole hundreds of texels across (solved on coarser textures in turn) is filled back to the
// surface as well, with the same bytes on one thread as on several.
TEST(FillHole, RestoresALargeHoleTheSameOnAnyThreadCount) {
  constexpr std::uint32_t W = 480, H = 400;
  const Image truth = paint(W, H, [](int x, int y) {
    return std::array<int, 3>{x / 2, y / 2, 40 + (x + y) / 8};
  });
  std::vector<std::uint8_t> mask(W * H, 0);
  for (std::uint32_t y = 50; y < 350; ++y)
    for (std::uint32_t x = 60; x < 420; ++x) mask[y * W + x] = 1;
  Image spoiled = truth;
  for (std::size_t k = 0; k < mask.size(); ++k) {
    if (mask[k]) spoiled.pixels[3 * k] = 255, spoiled.pixels[3 * k + 2] = 0;
  }
  std::vector<Image> filled;
  for (const int threads : {1, 4}) {
    setThreadCount(threads);
    filled.push_back(spoiled);
    ASSERT_TRUE(fillHole(filled.back(), mask));
  }
  setThreadCount(0);
  EXPECT_EQ(std::memcmp(filled[0].pixels.get(), filled[1].pixels.get(), filled[0].pixelBytes()),
            0);
  int worst = 0;
  for (std::size_t k = 0; k < mask.size(); ++k) {
    worst = std::max(worst, largestDifference(filled[0], truth, k));
  }
  EXPECT_LE(worst, 1);
}

TEST(FillHole, RefusesWhatItCannotFill) {
  Image texture(8, 8, 24);
  std::memset(texture.pixels.get(), 7, texture.pixelBytes());
  const Image before = texture;
  Image gray(8, 8, 8);
  struct Case {
    const char* name;
    Image* image;
    std::vector<std::uint8_t> mask;
  };
  Case cases[] = {
      {"mask of another size", &texture, std::vector<std::uint8_t>(63, 1)},
      {"everything hidden", &texture, std::vector<std::uint8_t>(64, 1)},
      {"gray texture", &gray, std::vector<std::uint8_t>(64, 0)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    takeStatus();
    EXPECT_FALSE(fillHole(*c.image, c.mask));
    EXPECT_EQ(peekStatus(), STATUS_INVALID_ARGUMENT);
    EXPECT_FALSE(statusDetail().empty());
  }
  takeStatus();
  EXPECT_EQ(std::memcmp(texture.pixels.get(), before.pixels.get(), texture.pixelBytes()), 0);
  EXPECT_TRUE(fillHole(texture, std::vector<std::uint8_t>(64, 0)));
  EXPECT_EQ(std::memcmp(texture.pixels.get(), before.pixels.get(), texture.pixelBytes()), 0);
}

TEST(GrowMask, WidensBySquaresOfTheRadius) {
  std::vector<std::uint8_t> mask(7 * 5, 0);
  mask[2 * 7 + 1] = 1;  // column 1, row 2
  const auto grown = growMask(mask, 7, 5, 2);
  ASSERT_EQ(grown.size(), mask.size());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(grown[std::size_t(y * 7 + x)], x <= 3 && std::abs(y - 2) <= 2 ? 1 : 0) << x << y;
  EXPECT_TRUE(growMask(mask, 6, 5, 1).empty());
}

// A gray cube on the floor of the synthetic room: the floor texture cut from the photograph,
// with the cube taken out of the walls, against the floor texture of the same room without it.
class FilledFloor : public ::testing::Test {
 protected:
  void SetUp() override { takeStatus(); }

  struct Result {
    Image truth{1, 1, 24}, filled{1, 1, 24};
    std::vector<std::uint8_t> mask;
  };

  // The floor texture with the cube's area filled, the cube-free texture and the filled mask.
  Result fill(testing::SyntheticRoom room) {
    testing::SyntheticCamera camera;
    camera.focalLength = testing::focalLengthForFov(60.0);
    camera.rotation = testing::cameraRotation(-10.0, -20.0, 0.0);
    TipScene scene;
    testing::putTrueCalibration(scene, room, camera);
    buildBox(scene);
    const std::int32_t* corners = scene.polygons[POLYGON_FLOOR];

    Result result;
    // Low and near enough that the floor it hides ends before the back wall.
    room.block = testing::SyntheticBlock{3.0, -40.0, 8.0, 8.0, 6.0, 25.0};
    EXPECT_TRUE(extractTextures(scene, testing::renderRoom(room, camera)));
    std::vector<PixelPoint> outline;
    for (const auto& p : testing::blockOutline(room, camera)) outline.push_back({p[0], p[1]});
    const ObjectCamera objectView = objectCamera(scene);
    std::vector<ForegroundObject> objects(1);
    EXPECT_TRUE(placeObject(objectView, outline, objects[0]));
    const Image& floor = *scene.textures[POLYGON_FLOOR];
    result.mask = hiddenTexels(objectView, objects[0], scene.sceneVertices[corners[0]],
                               scene.sceneVertices[corners[1]], scene.sceneVertices[corners[3]],
                               floor.width, floor.height, HIDDEN_MARGIN_PIXELS);
    EXPECT_TRUE(removeObjectsFromWalls(scene, objects));
    result.filled = floor;

    room.block.reset();
    EXPECT_TRUE(extractTextures(scene, testing::renderRoom(room, camera)));
    result.truth = *scene.textures[POLYGON_FLOOR];
    return result;
  }

};

// On a floor that shades smoothly the filled area is the floor itself: no seam at its border,
// no trace of the cube.
TEST_F(FilledFloor, MatchesASmoothFloorUnderTheCube) {
  testing::SyntheticRoom room;
  testing::paintTiles(room);
  room.walls[POLYGON_FLOOR] = paint(256, 256, [](int x, int y) {
    return std::array<int, 3>{x, y, 255 - (x + y) / 2};
  });
  const Result result = fill(room);
  ASSERT_EQ(result.filled.width, result.truth.width);
  ASSERT_EQ(result.filled.height, result.truth.height);
  std::size_t hidden = 0;
  for (std::size_t k = 0; k < result.mask.size(); ++k) {
    EXPECT_LE(largestDifference(result.filled, result.truth, k), result.mask[k] ? 3 : 0)
        << k % result.filled.width << ", " << k / result.filled.width;
    hidden += result.mask[k];
  }
  EXPECT_GT(hidden, 200u);
}

// On the tiled floor the pattern cannot be guessed under the cube, but around it the floor is
// untouched: the cube left no trace outside the filled area.
TEST_F(FilledFloor, LeavesTheTiledFloorAroundTheCubeAsItWas) {
  testing::SyntheticRoom room;
  testing::paintTiles(room);
  const Result result = fill(room);
  std::size_t kept = 0;
  for (std::size_t k = 0; k < result.mask.size(); ++k) {
    if (result.mask[k]) continue;
    EXPECT_EQ(largestDifference(result.filled, result.truth, k), 0)
        << k % result.filled.width << ", " << k / result.filled.width;
    ++kept;
  }
  EXPECT_GT(kept, result.mask.size() / 2);
}

}  // namespace
}  // namespace vorn
