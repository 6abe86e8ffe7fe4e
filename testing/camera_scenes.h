// Scenes of a known camera for the tests of the camera editor: the scene record with its box,
// and the detection report that camera's vanishing points give.
#pragma once

#include <cstdint>

#include "core/settings.h"
#include "pipeline/process_scene.h"
#include "testing/calibrated_scene.h"
#include "view/camera_geometry.h"

namespace vorn::testing {

// A width x height photograph's scene seen by a known camera, with the default box.
inline TipSceneRecord knownScene(const KnownCamera& camera, std::uint32_t width,
                                 std::uint32_t height) {
  TipSceneRecord scene{};
  calibrateFromKnownCamera(scene, camera, {100, 20, 20, 20, 20});
  scene.imageWidth = std::int32_t(width);
  scene.imageHeight = std::int32_t(height);
  return scene;
}

// A detection report on a width x height working image whose points are those of the scene's
// camera, without lines.
inline DetectionReport reportOfCamera(const TipSceneRecord& scene, std::uint32_t width,
                                      std::uint32_t height) {
  DetectionReport report;
  report.workingWidth = width;
  report.workingHeight = height;
  const CameraPoints points = pointsOfCamera(scene, width, height, infiniteVpAngle());
  for (int k = 0; k < 3; ++k) {
    report.points[k] = points.points[k];
    report.infinite[k] = points.infinite[k];
  }
  return report;
}

}  // namespace vorn::testing
