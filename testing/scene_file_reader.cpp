// The tests' view of scene files: the library's parser over the bytes of a string.
#include "testing/scene_file_reader.h"

#include <cstring>

#include "core/status.h"
#include "scene/box.h"
#include "testing/temp_dir.h"

namespace vorn::testing {

bool parseSceneFile(const std::string& bytes, SceneFileContents& contents, std::string& error) {
  const bool parsed = vorn::parseSceneFile(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size(), contents, &error);
  takeStatus();
  return parsed;
}

bool readSceneFile(const std::string& path, SceneFileContents& contents, std::string& error) {
  return parseSceneFile(readFileBytes(path), contents, error);
}

void fillDistinctScene(TipScene& scene) {
  resetSceneForDetection(scene);
  scene.imageWidth = 640, scene.imageHeight = 480;
  scene.focalLength = 1.75f, scene.detectedFov = 59.5f;
  // The nine entries all differ, so a transposed or shifted matrix shows. They do not form a true
  // rotation: the first column's squared length is 0.64 + 0.04 + 0.09 = 0.77.
  const float rotation[9] = {0.8f, 0.1f, -0.3f, 0.2f, 0.9f, 0.4f, 0.3f, -0.2f, 0.7f};
  std::memcpy(scene.rotation, rotation, sizeof rotation);
  scene.backgroundDistance = 90, scene.leftWallDistance = 11, scene.rightWallDistance = 12;
  scene.floorDistance = 13, scene.ceilingDistance = 14;
  // The box is built last because buildBox gets nothing but the scene, so the distances have to be
  // in it by then.
  buildBox(scene);
}

bool decodeJpegBytes(const std::vector<std::uint8_t>& jpeg, const std::string& scratchPath,
                     Image& image) {
  // The scratch file is not removed here; it stays until the folder the caller chose is cleaned
  // up.
  writeFileBytes(scratchPath, std::string(jpeg.begin(), jpeg.end()));
  return image.loadImage(scratchPath.c_str());
}

}  // namespace vorn::testing
