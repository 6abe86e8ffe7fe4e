/*
 * Checks that cutting the foreground objects out of a photograph also fills the floor behind them,
 * in a synthetic room whose panel is the scene's first object. The fixture tests copy the floor
 * texture, call cutObjectTextures and compare the bytes: they must change after a successful cut
 * and stay equal after a refusal or without objects. The last test follows outlines and cut-outs
 * through resetSceneForDetection and clearScene.
 */
#include "scene/scene_objects.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/settings.h"
#include "core/status.h"
#include "scene/box.h"
#include "scene/textures.h"
#include "testing/block_scene.h"

namespace vorn {
namespace {

using testing::SyntheticCamera;
using testing::SyntheticRoom;

// The sizes are compared first, so memcmp runs only on buffers of equal length.
bool sameBytes(const Image& a, const Image& b) {
  return a.width == b.width && a.height == b.height && a.bytesPerPixel == b.bytesPerPixel &&
         std::memcmp(a.pixels.get(), b.pixels.get(), a.pixelBytes()) == 0;
}

// A panel standing on the tiled floor of the synthetic room, seen by a panned, tilted camera;
// the scene carries the true calibration, its five textures and the panel as its one object.
class SceneObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    takeStatus();
    Settings smaller = currentSettings();
    smaller.maxTextureSize = 256;
    // Has to come before makeBlockScene, so that the scene's textures are made under the smaller
    // limit.
    setSettings(smaller);
    ASSERT_TRUE(testing::makeBlockScene(room_, camera_, photo_, scene_));
  }

  // The floor texture as cut without objects.
  std::unique_ptr<Image> floorCopy() const {
    return std::make_unique<Image>(*scene_.textures[POLYGON_FLOOR]);
  }

  // The references below point into this member, so it must stay declared before them.
  const testing::PanelRoom panel_;
  const SyntheticRoom& room_ = panel_.room;
  const SyntheticCamera& camera_ = panel_.camera;
  const Image& photo_ = panel_.photo;
  TipScene scene_;
};

TEST_F(SceneObjects, EachObjectGetsACutOutAndTheFloorBehindItIsFilled) {
  const auto before = floorCopy();
  // A second object: a small triangle on the floor to the left of the panel.
  const double w = photo_.width, h = photo_.height;
  scene_.objects.push_back({{{0.20 * w, 0.90 * h}, {0.25 * w, 0.80 * h}, {0.30 * w, 0.90 * h}}});
  ASSERT_TRUE(cutObjectTextures(scene_, photo_));
  ASSERT_EQ(scene_.objectTextures.size(), 2u);
  for (const auto& texture : scene_.objectTextures) {
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->bytesPerPixel, 4u);
  }
  EXPECT_FALSE(sameBytes(*before, *scene_.textures[POLYGON_FLOOR]));

  std::vector<ForegroundObject> placed;
  ASSERT_TRUE(placeSceneObjects(scene_, placed));
  ASSERT_EQ(placed.size(), 2u);
  // The panel is object 0; its height, recovered from the outline, may be off by 2 percent.
  EXPECT_NEAR(placed[0].height, room_.block->height, room_.block->height * 0.02);
}

TEST_F(SceneObjects, AnObjectAboveTheHorizonIsRefusedByNumberAndNothingIsCut) {
  const auto before = floorCopy();
  const double w = photo_.width;
  // Image rows count downward, so rows 1 and 2 lie at the very top of the photograph. The panel
  // places without trouble, so the refusal must name object 2.
  scene_.objects.push_back({{{0.4 * w, 1.0}, {0.5 * w, 2.0}, {0.6 * w, 1.0}}});
  EXPECT_FALSE(cutObjectTextures(scene_, photo_));
  // Searching backward from position 0 can match only at the start.
  EXPECT_EQ(statusDetail().rfind("object 2: ", 0), 0u) << statusDetail();
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_TRUE(scene_.objectTextures.empty());
  EXPECT_TRUE(sameBytes(*before, *scene_.textures[POLYGON_FLOOR]));
}

TEST_F(SceneObjects, ASceneWithoutObjectsIsLeftAsItIs) {
  scene_.objects.clear();
  const auto before = floorCopy();
  EXPECT_TRUE(cutObjectTextures(scene_, photo_));
  EXPECT_TRUE(scene_.objectTextures.empty());
  EXPECT_TRUE(sameBytes(*before, *scene_.textures[POLYGON_FLOOR]));
}

TEST(SceneObjectsLifetime, DetectionKeepsTheOutlinesANewSceneDropsThem) {
  TipScene scene;
  scene.objects.push_back({{{1, 1}, {2, 2}, {3, 1}}});
  scene.objectTextures.push_back(std::make_unique<Image>(2, 2, 32));
  resetSceneForDetection(scene);
  EXPECT_EQ(scene.objects.size(), 1u);
  EXPECT_TRUE(scene.objectTextures.empty());
  clearScene(scene);
  EXPECT_TRUE(scene.objects.empty());
}

}  // namespace
}  // namespace vorn
