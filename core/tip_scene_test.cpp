/*
 * Checks the scene as constructed, after the detection reset and after the full clear. The reset
 * test dirties several record fields and one texture, then runs both resets on the same scene, so
 * its last checks start from what the detection reset left. The byte test reads the record as raw
 * memory to show that an owned texture leaves no trace in it.
 */
#include "core/tip_scene.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vorn {
namespace {

TEST(TipScene, StartsClearedWithFocalLengthOne) {
  TipScene scene;
  EXPECT_EQ(scene.focalLength, 1.0f);
  EXPECT_EQ(scene.boxVertices[3][1], 0.0f);
  EXPECT_EQ(scene.imageWidth, 0);
  for (const auto& texture : scene.textures) EXPECT_EQ(texture, nullptr);
}

TEST(TipScene, DetectionResetKeepsTheBoxCorners) {
  TipScene scene;
  scene.boxVertices[0][0] = -7.0f;
  scene.sceneVertices[2][2] = 4.0f;
  scene.polygons[1][3] = 7;
  scene.focalLength = 2.5f;
  scene.detectedFov = 40.0f;
  scene.rotation[1] = 0.5f;
  scene.leftWallDistance = 3.0f;
  scene.imageWidth = 640;
  scene.textures[2] = std::make_unique<Image>(4, 4, 24);

  resetSceneForDetection(scene);
  EXPECT_EQ(scene.boxVertices[0][0], -7.0f);
  EXPECT_EQ(scene.sceneVertices[2][2], 0.0f);
  EXPECT_EQ(scene.polygons[1][3], 0);
  EXPECT_EQ(scene.focalLength, 0.0f);
  EXPECT_EQ(scene.detectedFov, 0.0f);
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(0, std::memcmp(scene.rotation, identity, sizeof identity));
  EXPECT_EQ(scene.backgroundDistance, 100.0f);
  EXPECT_EQ(scene.leftWallDistance, 20.0f);
  EXPECT_EQ(scene.ceilingDistance, 20.0f);
  EXPECT_EQ(scene.imageWidth, 0);
  EXPECT_EQ(scene.textures[2], nullptr);
  EXPECT_TRUE(hasBoxGeometry(scene));

  clearScene(scene);
  EXPECT_FALSE(hasBoxGeometry(scene));
  EXPECT_EQ(scene.focalLength, 1.0f);
  // The full clear leaves the distances at 0, whereas the detection reset installs 100 and 20.
  EXPECT_EQ(scene.backgroundDistance, 0.0f);
}

TEST(TipScene, RecordBytesHoldNoTexturePointers) {
  TipScene scene;
  scene.textures[0] = std::make_unique<Image>(4, 4, 24);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&scene.record());
  // Bytes 272 to 291 are the five 4-byte texture slots.
  for (int i = 272; i < 292; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

}  // namespace
}  // namespace vorn
