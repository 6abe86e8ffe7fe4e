// The JSON report of one processed photograph.
#include "tools/json_report.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/settings_table.h"
#include "tools/command_line.h"

namespace vorn::tools {

namespace {

using json = Json;

constexpr const char* ROTATION_CONVENTION =
    "row-major 3x3 matrix whose columns are the box's x (right), y (up) and z (toward the "
    "viewer) axes in the camera frame; the camera frame has x to the right, y up and looks "
    "along -z; a box point v maps to the camera frame as rotation * v";

constexpr const char* WARNING_ASSUMED_FOCAL =
    "the focal length could not be measured (one finite vanishing point): the field of view "
    "is the fieldOfView setting";
constexpr const char* WARNING_NO_TEXTURE =
    "no wall of the box is visible from the camera: the scene has no texture (try other "
    "--distances)";

// Working-image pixels to photograph pixels. The calibration measures positions from the
// image centre in units of half the image height, so the centre and that unit are what
// carries over (the halving rounds odd sizes up, so the plain ratio of widths would not).
struct PixelScale {
  double workingCentreX, workingCentreY, centreX, centreY, factor;

  PixelScale(const TipScene& scene, const DetectionReport& detection)
      : workingCentreX(detection.workingWidth / 2.0),
        workingCentreY(detection.workingHeight / 2.0),
        centreX(scene.imageWidth / 2.0),
        centreY(scene.imageHeight / 2.0),
        factor(detection.workingHeight > 0 ? double(scene.imageHeight) / detection.workingHeight
                                           : 1.0) {}

  json position(const VanishingPoint& p) const {
    return {centreX + (p.x - workingCentreX) * factor, centreY + (p.y - workingCentreY) * factor};
  }
};

// A float as the shortest decimal that reads back as it, so that 0.2f prints as 0.2 rather
// than as the double nearest to it.
double decimal(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
  *end = '\0';
  return std::strtod(text, nullptr);
}

json unit(double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  if (!(length > 0)) return {0.0, 0.0, 0.0};
  return {x / length, y / length, z / length};
}

json vanishingPoint(const VanishingPoint& p, bool infinite, const TipScene& scene,
                    const DetectionReport& detection, const PixelScale& scale) {
  if (infinite) {
    // The record holds the direction with y up; in the photograph y runs down.
    return {{"type", "infinite"},
            {"imageDirection", {decimal(p.x), -decimal(p.y)}},
            {"direction", unit(p.x, p.y, 0.0)}};
  }
  const double height = detection.workingHeight;
  const double x = (2.0 * p.x - detection.workingWidth) / height;
  const double y = -(2.0 * p.y - height) / height;
  return {{"type", "finite"},
          {"position", scale.position(p)},
          {"direction", unit(x, y, -double(scene.focalLength))}};
}

int texturedPolygons(const TipScene& scene) {
  int count = 0;
  for (const auto& texture : scene.textures) count += texture ? 1 : 0;
  return count;
}

// Every setting by its name: booleans as such, whole numbers as integers, reals as their float.
json settingsReport(const Settings& settings) {
  json report = json::object();
  for (const SettingRule& rule : SETTING_TABLE) {
    const double value = settingValue(settings, rule);
    switch (rule.kind) {
      case SettingKind::BOOLEAN: report[rule.name] = value != 0; break;
      case SettingKind::REAL: report[rule.name] = decimal(float(value)); break;
      default: report[rule.name] = std::int64_t(value); break;
    }
  }
  return report;
}

// Each object by the index of its outline in the --objects file: where it stands on the floor
// and its size, in the box frame.
json objectsReport(const std::vector<ForegroundObject>& objects) {
  json report = json::array();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const ForegroundObject& object = objects[i];
    report.push_back({{"outline", i},
                      {"foot", {object.foot[0], object.foot[1], object.foot[2]}},
                      {"height", object.height},
                      {"width", object.width}});
  }
  return report;
}

}  // namespace

const char* focalSourceName(FocalSource source) {
  switch (source) {
    case FocalSource::ASSUMED:
      return "assumed";
    case FocalSource::EXIF:
      return "exif";
    case FocalSource::GIVEN:
      return "given";
    case FocalSource::MEASURED:
      break;
  }
  return "measured";
}

std::vector<std::string> sceneWarnings(const TipScene& scene, const DetectionReport& detection) {
  std::vector<std::string> warnings;
  if (detection.focalSource == FocalSource::ASSUMED) warnings.push_back(WARNING_ASSUMED_FOCAL);
  if (texturedPolygons(scene) == 0) warnings.push_back(WARNING_NO_TEXTURE);
  return warnings;
}

Json sceneReport(const ReportInput& in) {
  const TipScene& scene = in.scene;
  const DetectionReport& detection = in.detection;
  const PixelScale scale(scene, detection);
  json points = json::array();
  for (int i = 0; i < 3; ++i) {
    points.push_back(vanishingPoint(detection.points[i], detection.infinite[i] != 0, scene,
                                    detection, scale));
  }
  json matrix = json::array();
  for (int row = 0; row < 3; ++row) {
    matrix.push_back({decimal(scene.rotation[3 * row]), decimal(scene.rotation[3 * row + 1]),
                      decimal(scene.rotation[3 * row + 2])});
  }
  json report = {
      {"schemaVersion", JSON_SCHEMA_VERSION},
      {"tool", {{"name", TOOL_NAME}, {"version", VORN_VERSION}}},
      {"input", in.input},
      {"image", {{"width", scene.imageWidth}, {"height", scene.imageHeight}}},
      {"camera",
       {{"focalLengthPixels", double(scene.focalLength) * scene.imageHeight / 2.0},
        {"fieldOfViewDegrees", decimal(scene.detectedFov)},
        {"focalLengthSource", focalSourceName(detection.focalSource)},
        {"principalPoint", {scene.imageWidth / 2.0, scene.imageHeight / 2.0}},
        {"rotation", {{"convention", ROTATION_CONVENTION}, {"matrix", matrix}}}}},
      {"vanishingPoints", points},
      {"box",
       {{"distances",
         {{"background", decimal(scene.backgroundDistance)},
          {"leftWall", decimal(scene.leftWallDistance)},
          {"rightWall", decimal(scene.rightWallDistance)},
          {"floor", decimal(scene.floorDistance)},
          {"ceiling", decimal(scene.ceilingDistance)}}},
        {"texturedPolygons", texturedPolygons(scene)}}},
      {"settings", settingsReport(in.settings)},
      {"warnings", in.warnings},
  };
  if (!in.objects.empty()) report["objects"] = objectsReport(in.objects);
  return report;
}

}  // namespace vorn::tools
