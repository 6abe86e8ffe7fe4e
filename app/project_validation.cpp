// The safety check of a project's contents: settings within what the dialogs can store, sizes
// that the accumulators and textures can be built with, corner indices within the box, finite
// floats.
#include "app/project_validation.h"

#include <cmath>
#include <initializer_list>

#include "core/image_limits.h"
#include "core/settings_table.h"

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
  const long long rows = settings.azimuthCells + window - 1;
  const long long columns = settings.elevationCells + window - 1;
  return rows * columns <= MAX_HEMISPHERE_CELLS;
}

bool settingsAreSafe(const Settings& settings) {
  if (!settingsAreStorable(settings) || !hemisphereIsSafe(settings)) return false;
  // A polygon reaching the camera plane gets textures of the largest side: each must stay a
  // picture the tool can hold, or five of them would take all memory.
  const std::uint64_t textureSide = std::uint64_t(settings.maxTextureSize);
  return textureSide * textureSide <= MAX_IMAGE_PIXELS;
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

bool coordinateIsStorable(double value) {
  return value >= MIN_OBJECT_COORDINATE && value <= MAX_OBJECT_COORDINATE;  // NaN fails both
}

}  // namespace

bool objectOutlinesAreStorable(const std::vector<ObjectOutline>& objects) {
  if (objects.size() > PROJECT_MAX_OBJECTS) return false;
  for (const ObjectOutline& object : objects) {
    if (object.points.size() < MIN_OBJECT_POINTS ||
        object.points.size() > PROJECT_MAX_OBJECT_POINTS) {
      return false;
    }
    for (const PixelPoint& point : object.points) {
      if (!coordinateIsStorable(point.x) || !coordinateIsStorable(point.y)) return false;
    }
  }
  return true;
}

bool projectContentsAreSafe(const ProjectContents& contents) {
  return settingsAreSafe(contents.settings) && sceneIsSafe(contents.scene) &&
         viewIsSafe(contents.view) && objectOutlinesAreStorable(contents.objects);
}

}  // namespace vorn
