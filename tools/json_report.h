// The JSON report of one processed photograph: the camera, the vanishing points in pixels of
// the photograph and as directions, the box, the settings used and the warnings of the run.
// Its layout is described by docs/vorn-rador-process.schema.json; a change of meaning or of a
// field's type goes with a new JSON_SCHEMA_VERSION.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/tip_scene.h"
#include "pipeline/process_scene.h"
#include "scene/foreground_object.h"

namespace vorn::tools {

constexpr int JSON_SCHEMA_VERSION = 1;

// Where the focal length of a scene came from (the library's record of it).
using vorn::FocalSource;

// What the report is made of.
struct ReportInput {
  std::string input;  // the photograph's path as given
  const TipScene& scene;
  const DetectionReport& detection;
  const Settings& settings;
  std::vector<std::string> warnings;
  // The scene's objects as placed, in the order of their outlines; listed when there are any.
  std::vector<ForegroundObject> objects;
};

// The name in the report of where the focal length came from (DetectionReport::focalSource):
// "measured" from the lines; "assumed" from the fieldOfView setting in a one-point view, whose
// lines cannot tell the focal length; "exif" from the photograph's EXIF focal length; "given"
// with --focal.
const char* focalSourceName(FocalSource source);

// The warnings a run deserves: an assumed focal length, a scene without any texture.
std::vector<std::string> sceneWarnings(const TipScene& scene, const DetectionReport& detection);

// Keeps its fields in the order written, so that the report reads from the version down.
using Json = nlohmann::ordered_json;

Json sceneReport(const ReportInput& input);

}  // namespace vorn::tools
