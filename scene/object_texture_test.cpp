#include "scene/object_texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/settings.h"
#include "core/status.h"
#include "scene/box.h"
#include "scene/textures.h"
#include "testing/synthetic_room.h"

namespace vorn {
namespace {

using testing::SyntheticBlock;
using testing::SyntheticCamera;
using testing::SyntheticRoom;

std::uint32_t rgbOf(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

// The largest difference of one channel between two colours.
int channelDifference(std::uint32_t a, std::uint32_t b) {
  int largest = 0;
  for (int shift = 0; shift < 24; shift += 8)
    largest = std::max(largest, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return largest;
}

// Signed distance from (x, y) to a triangle given counter-clockwise in a y-up plane: negative
// inside.
double signedDistance(const double (*triangle)[2], double x, double y) {
  double nearest = INFINITY;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    const double* a = triangle[i];
    const double* b = triangle[(i + 1) % 3];
    const double ex = b[0] - a[0], ey = b[1] - a[1];
    if (ex * (y - a[1]) - ey * (x - a[0]) < 0.0) inside = false;
    const double along =
        std::clamp(((x - a[0]) * ex + (y - a[1]) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
    nearest = std::min(nearest, std::hypot(x - a[0] - along * ex, y - a[1] - along * ey));
  }
  return inside ? -nearest : nearest;
}

// A gray panel on the tiled floor of the synthetic room, square to a panned, tilted camera.
class ObjectTexture : public ::testing::Test {
 protected:
  void SetUp() override {
    takeStatus();
    testing::paintTiles(room_);
    room_.block = SyntheticBlock{-6.0, -45.0, 14.0, 0.0, 16.0, 15.0};
    camera_.focalLength = testing::focalLengthForFov(60.0);
    camera_.rotation = testing::cameraRotation(15.0, -12.0, 0.0);
    photo_ = testing::renderRoom(room_, camera_);
    testing::putTrueCalibration(scene_, room_, camera_);
    buildBox(scene_);
    camera = objectCamera(scene_);
    // A triangle over the panel: its two bottom corners and the middle of its top edge.
    const auto c = testing::blockCorners(room_);
    const std::array<double, 3> apex = {(c[4][0] + c[5][0]) / 2.0, c[4][1],
                                        (c[4][2] + c[5][2]) / 2.0};
    for (const auto& p : {c[0], c[1], apex}) {
      double px, py;
      ASSERT_TRUE(testing::projectToPixel(camera_, p, px, py));
      outline.push_back({px, py});
    }
    ASSERT_TRUE(placeObject(camera, outline, object));
  }

  SyntheticRoom room_;
  SyntheticCamera camera_;
  Image photo_{1, 1, 24};
  TipScene scene_;

 public:
  ObjectCamera camera{};
  std::vector<PixelPoint> outline;
  ForegroundObject object;
};

// Inside the outline the texture shows the panel, opaque; outside it is transparent, though the
// photograph shows the panel there too.
TEST_F(ObjectTexture, IsOpaqueInsideTheOutlineAndTransparentOutside) {
  std::unique_ptr<Image> texture;
  ASSERT_TRUE(extractObjectTexture(camera, object, photo_, texture));
  ASSERT_EQ(texture->bitsPerPixel, 32);
  // About the panel's size in the photograph, rounded up to powers of two.
  double px0, py0, px1, py1;
  ASSERT_TRUE(testing::projectToPixel(camera_, testing::blockCorners(room_)[0], px0, py0));
  ASSERT_TRUE(testing::projectToPixel(camera_, testing::blockCorners(room_)[5], px1, py1));
  EXPECT_EQ(texture->width, std::uint32_t(textureSide(std::abs(px1 - px0), 1024)));
  EXPECT_EQ(texture->height, std::uint32_t(textureSide(std::abs(py1 - py0), 1024)));

  const double texelsPerUnit = texture->width / object.width;
  const double triangle[3][2] = {{0.0, 0.0}, {object.width, 0.0}, {object.width / 2.0,
                                                                     object.height}};
  int opaque = 0, transparent = 0;
  for (std::uint32_t i = 0; i < texture->height; ++i) {
    for (std::uint32_t j = 0; j < texture->width; ++j) {
      const double x = (j + 0.5) / texture->width * object.width;
      const double y = (i + 0.5) / texture->height * object.height;
      const double d = signedDistance(triangle, x, y) * texelsPerUnit;
      const std::uint8_t* texel = texture->rows[i] + 4 * std::size_t(j);
      if (d < -2.0) {
        EXPECT_EQ(texel[3], OBJECT_OPAQUE) << i << ", " << j;
        EXPECT_LE(channelDifference(rgbOf(texel), room_.block->colour), 2) << i << ", " << j;
        ++opaque;
      } else if (d > 0.5) {
        EXPECT_EQ(texel[3], OBJECT_TRANSPARENT) << i << ", " << j;
        EXPECT_EQ(rgbOf(texel), 0u);
        ++transparent;
      }
    }
  }
  EXPECT_GT(opaque, 1000);
  EXPECT_GT(transparent, 1000);
}

TEST_F(ObjectTexture, RefusesNothingToCutFrom) {
  std::unique_ptr<Image> texture = std::make_unique<Image>(2, 2, 32);
  const Image* kept = texture.get();
  ObjectCamera noFocal = camera;
  noFocal.focalLength = 0.0;
  EXPECT_FALSE(extractObjectTexture(noFocal, object, photo_, texture));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(extractObjectTexture(camera, ForegroundObject{}, photo_, texture));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  Image empty(0, 0, 24);
  takeStatus();
  EXPECT_FALSE(extractObjectTexture(camera, object, empty, texture));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(texture.get(), kept);
}

TEST_F(ObjectTexture, WallsAreNotTouchedWithoutACameraOrWithBadCorners) {
  ASSERT_TRUE(extractTextures(scene_, photo_));
  const Image before = *scene_.textures[POLYGON_FLOOR];
  // The background comes before the floor: a refusal must not leave it half done.
  const Image background = *scene_.textures[POLYGON_BACKGROUND];
  const std::vector<ForegroundObject> objects = {object};
  const auto unchanged = [&] {
    return std::memcmp(before.pixels.get(), scene_.textures[POLYGON_FLOOR]->pixels.get(),
                       before.pixelBytes()) == 0 &&
           std::memcmp(background.pixels.get(),
                       scene_.textures[POLYGON_BACKGROUND]->pixels.get(),
                       background.pixelBytes()) == 0;
  };
  scene_.focalLength = 0.0f;
  EXPECT_FALSE(removeObjectsFromWalls(scene_, objects));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_TRUE(unchanged());
  testing::putTrueCalibration(scene_, room_, camera_);
  scene_.polygons[POLYGON_FLOOR][2] = 9;
  EXPECT_FALSE(removeObjectsFromWalls(scene_, objects));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_TRUE(unchanged());
}

// The floor texels the mask calls hidden show the panel in the floor's texture; the others show
// the floor (away from the mask's edge, where the photograph blends the two).
TEST_F(ObjectTexture, HiddenTexelsAreWhereTheFloorTextureShowsTheObject) {
  std::vector<PixelPoint> whole;
  for (const auto& p : testing::blockOutline(room_, camera_)) whole.push_back({p[0], p[1]});
  ASSERT_TRUE(placeObject(camera, whole, object));
  // Textures no larger than the photograph's detail, so that the band where the photograph
  // blends floor and panel stays a few texels wide.
  const Settings saved = currentSettings();
  Settings smaller = saved;
  smaller.maxTextureSize = 256;
  setSettings(smaller);
  const bool extracted = extractTextures(scene_, photo_);
  setSettings(saved);
  ASSERT_TRUE(extracted);
  const Image& floor = *scene_.textures[POLYGON_FLOOR];
  const std::int32_t* corners = scene_.polygons[POLYGON_FLOOR];
  const auto mask =
      hiddenTexels(camera, object, scene_.sceneVertices[corners[0]],
                   scene_.sceneVertices[corners[1]], scene_.sceneVertices[corners[3]],
                   floor.width, floor.height, 0.0);
  ASSERT_EQ(mask.size(), std::size_t(floor.width) * floor.height);
  const auto at = [&](std::int64_t i, std::int64_t j) {
    i = std::clamp<std::int64_t>(i, 0, floor.height - 1);
    j = std::clamp<std::int64_t>(j, 0, floor.width - 1);
    return mask[std::size_t(i) * floor.width + std::size_t(j)];
  };
  int hidden = 0;
  for (std::int64_t i = 0; i < floor.height; ++i) {
    for (std::int64_t j = 0; j < floor.width; ++j) {
      bool uniform = true;
      for (int di = -3; di <= 3; ++di)
        for (int dj = -3; dj <= 3; ++dj) uniform = uniform && at(i + di, j + dj) == at(i, j);
      if (!uniform) continue;
      const std::uint32_t colour = rgbOf(floor.rows[i] + 3 * std::size_t(j));
      const bool gray = channelDifference(colour, room_.block->colour) <= 2;
      EXPECT_EQ(gray, at(i, j) == 1) << i << ", " << j;
      hidden += at(i, j);
    }
  }
  EXPECT_GT(hidden, 100);
}

}  // namespace
}  // namespace vorn
