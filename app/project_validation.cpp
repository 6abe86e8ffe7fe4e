// The safety check of a project's contents: enumerations within their values, sizes that the
// accumulators and textures can be built with, corner indices within the box, finite floats.
#include "app/project_validation.h"

#include <cmath>
#include <initializer_list>

#include "core/image_limits.h"

namespace vorn {

namespace {

bool allFinite(std::initializer_list<float> values) {
  for (float value : values) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

bool allFinite(const float* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

bool hemisphereIsSafe(const Settings& settings) {
  const long long window = settings.filterWindowSize;
  if (window < 3 || window % 2 == 0) return false;
  if (settings.azimuthCells < 1 || settings.elevationCells < 1) return false;
  const long long rows = settings.azimuthCells + window - 1;
  const long long columns = settings.elevationCells + window - 1;
  if (rows > MAX_HEMISPHERE_CELLS || columns > MAX_HEMISPHERE_CELLS) return false;
  return rows * columns <= MAX_HEMISPHERE_CELLS;
}

bool settingsAreSafe(const Settings& settings) {
  if (settings.edgeFilter > 2 || settings.thresholdMode > 1) return false;
  if (settings.computingSpeed < 0 || settings.computingSpeed > 2) return false;
  if (settings.angleResolution < 0) return false;
  if (!hemisphereIsSafe(settings)) return false;
  const std::int32_t textureSize = settings.maxTextureSize;
  if (textureSize <= 0 || (textureSize & (textureSize - 1)) != 0) return false;
  // A polygon reaching the camera plane gets textures of the largest side: each must stay a
  // picture the tool can hold, or five of them would take all memory.
  if (std::uint64_t(textureSize) * std::uint64_t(textureSize) > MAX_IMAGE_PIXELS) return false;
  return allFinite({settings.dericheAlpha, settings.lowLevel, settings.highLevel,
                    settings.polarHoughThreshold, settings.maxDistanceFromFiniteVp,
                    settings.infiniteVpAngle, settings.fieldOfView});
}

bool sceneIsSafe(const TipSceneRecord& scene) {
  for (const auto& polygon : scene.polygons) {
    for (std::int32_t corner : polygon) {
      if (corner < 0 || corner > 7) return false;
    }
  }
  return allFinite(&scene.boxVertices[0][0], 24) && allFinite(&scene.sceneVertices[0][0], 24) &&
         allFinite(scene.rotation, 9) &&
         allFinite({scene.focalLength, scene.detectedFov, scene.backgroundDistance,
                    scene.leftWallDistance, scene.rightWallDistance, scene.floorDistance,
                    scene.ceilingDistance});
}

bool viewIsSafe(const ViewState& view) {
  return allFinite(view.cameraPosition, 3) && allFinite({view.cameraPitch, view.cameraYaw});
}

}  // namespace

bool projectContentsAreSafe(const ProjectContents& contents) {
  return settingsAreSafe(contents.settings) && sceneIsSafe(contents.scene) &&
         viewIsSafe(contents.view);
}

}  // namespace vorn
