// processScene: the whole chain from the photographs of the image list to the textured scene,
// with progress reports, intermediate pictures and the status code of the first failure.
#pragma once

#include <cstdint>
#include <vector>

#include "core/focal_prior.h"
#include "core/tip_scene.h"
#include "detect/vanishing_point.h"

namespace vorn {

// Flags of a run.
constexpr std::uint32_t PROCESS_DETECT = 1;         // reset the scene; edges, lines, vanishing
                                                    // points and calibration per image
constexpr std::uint32_t PROCESS_EDIT_POLYGONS = 2;  // per image: the edit-polygons callback
constexpr std::uint32_t PROCESS_TEXTURES = 4;       // per image: extract the five textures;
                                                    // the last image: the objects' cut-outs

// A line the detection worked with, for drawing it and for setting the camera by hand: its two
// ends in working-image pixels (the classic chain's lines run from border to border of the
// picture, the refined chain's segments between their supported ends), its weight (supporting
// edge points or samples) and the vanishing point it was assigned to (an index into
// DetectionReport::points, or DETECTED_LINE_NO_AXIS).
constexpr std::int8_t DETECTED_LINE_NO_AXIS = -1;
struct DetectedLine {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float weight = 0;
  std::int8_t axis = DETECTED_LINE_NO_AXIS;
};

// What the detection of the last image found.
struct DetectionReport {
  VanishingPoint points[3] = {};
  std::uint8_t infinite[3] = {1, 1, 1};
  std::uint32_t workingWidth = 0, workingHeight = 0;  // the size the points are measured in
  std::vector<DetectedLine> lines;  // the last image's lines, strongest first
  // Where the focal length came from: the lines; the fieldOfView setting when they could not
  // tell it (one finite vanishing point); the photograph's EXIF focal length (the prior of the
  // refined calibration); the user's focal length (focalOverride).
  FocalSource focalSource = FocalSource::MEASURED;
};

// Runs the requested steps over every image of imageList(). True when every image went through
// every step and no status code is pending at the end; false with the status left pending.
// Nothing is done while a status code is already pending. The settings are read once, at the
// start of the run.
// `report`, when given, receives the vanishing points and lines of the last image detected.
[[nodiscard]] bool processScene(TipScene& scene, std::uint32_t flags,
                                DetectionReport* report = nullptr);

}  // namespace vorn
