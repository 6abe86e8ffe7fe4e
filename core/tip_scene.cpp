// The scene record's resets.
#include "core/tip_scene.h"

#include <cstring>

namespace vorn {

void destroyTextures(TipScene& scene) {
  for (auto& texture : scene.textures) texture.reset();
  // The five-entry array keeps its size with null entries, while this list becomes empty, the
  // state it has before a texture run.
  scene.objectTextures.clear();
  std::memset(scene.textureSlots, 0, sizeof scene.textureSlots);
}

void clearScene(TipScene& scene) {
  destroyTextures(scene);
  scene.objects.clear();
  // Assigning through record() replaces only the base part; the objects and owned textures sit
  // outside it and are dropped separately above. It zeroes focalLength too, so the 1.0 has to be
  // set afterwards.
  scene.record() = TipSceneRecord{};
  scene.focalLength = 1.0f;
}

void resetSceneForDetection(TipScene& scene) {
  std::memset(scene.sceneVertices, 0, sizeof scene.sceneVertices);
  std::memset(scene.polygons, 0, sizeof scene.polygons);
  destroyTextures(scene);
  scene.focalLength = 0.0f;
  scene.detectedFov = 0.0f;
  static constexpr float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::memcpy(scene.rotation, identity, sizeof identity);
  scene.backgroundDistance = DEFAULT_BACKGROUND_DISTANCE;
  scene.leftWallDistance = DEFAULT_WALL_DISTANCE;
  scene.rightWallDistance = DEFAULT_WALL_DISTANCE;
  scene.floorDistance = DEFAULT_WALL_DISTANCE;
  scene.ceilingDistance = DEFAULT_WALL_DISTANCE;
  scene.imageWidth = 0;
  scene.imageHeight = 0;
}

// Only corner 0 is read: (-7, 0, 0) counts as geometry, (0, 0, 0) does not.
bool hasBoxGeometry(const TipSceneRecord& record) {
  return record.boxVertices[0][0] != 0.0f || record.boxVertices[0][1] != 0.0f ||
         record.boxVertices[0][2] != 0.0f;
}

}  // namespace vorn
