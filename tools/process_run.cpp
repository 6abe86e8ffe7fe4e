// The command-line tool's run and its JSON report.
#include "tools/process_run.h"

#include <filesystem>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "core/context.h"
#include "core/image_list.h"
#include "pipeline/process_scene.h"
#include "scene/box.h"
#include "scene/gltf_export.h"
#include "scene/scene_file.h"

namespace vorn::tools {

namespace {

void printError(std::ostream& err, StatusCode status, const std::string& detail = "") {
  err << "VORN rador error: " << statusMessage(status);
  if (!detail.empty()) err << " (" << detail << ")";
  err << "\n";
}

std::string number(double value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::setprecision(9) << value;
  return text.str();
}

void printJson(std::ostream& out, const TipScene& scene, const DetectionReport& report) {
  out << "{\n";
  out << "  \"image\": {\"width\": " << scene.imageWidth << ", \"height\": " << scene.imageHeight
      << "},\n";
  out << "  \"focalLength\": " << number(scene.focalLength) << ",\n";
  out << "  \"fieldOfView\": " << number(scene.detectedFov) << ",\n";
  out << "  \"rotation\": [";
  for (int i = 0; i < 9; ++i) out << (i ? ", " : "") << number(scene.rotation[i]);
  out << "],\n";
  out << "  \"vanishingPoints\": [\n";
  for (int i = 0; i < 3; ++i) {
    const VanishingPoint& p = report.points[i];
    out << "    {\"type\": \"" << (report.infinite[i] ? "infinite" : "finite")
        << "\", \"phi\": " << number(p.phi) << ", \"theta\": " << number(p.theta)
        << ", \"x\": " << number(p.x) << ", \"y\": " << number(p.y) << "}"
        << (i < 2 ? "," : "") << "\n";
  }
  out << "  ],\n";
  out << "  \"workingSize\": {\"width\": " << report.workingWidth
      << ", \"height\": " << report.workingHeight << "},\n";
  out << "  \"distances\": {\"background\": " << number(scene.backgroundDistance)
      << ", \"leftWall\": " << number(scene.leftWallDistance)
      << ", \"rightWall\": " << number(scene.rightWallDistance)
      << ", \"floor\": " << number(scene.floorDistance)
      << ", \"ceiling\": " << number(scene.ceilingDistance) << "}\n";
  out << "}\n";
}

void drawProgress(std::ostream& err, float percent) {
  const int width = 40;
  const int filled = int(std::clamp(percent, 0.0f, 100.0f) / 100.0f * width);
  err << "\r[" << std::string(filled, '#') << std::string(width - filled, ' ') << "] "
      << std::setw(3) << int(std::clamp(percent, 0.0f, 100.0f)) << "%" << std::flush;
}

// Leaves the library as it found it whatever way the run ends.
struct InstalledCallbacks {
  ~InstalledCallbacks() {
    setShowImageCallback(nullptr);
    setProgressCallback(nullptr);
    setEditPolygonsCallback(nullptr);
    imageList().clear();
  }
};

}  // namespace

int runProcess(const CommandLine& commandLine, std::ostream& out, std::ostream& err,
               bool progressBar) {
  takeStatus();
  initializeLibrary();
  InstalledCallbacks restore;
  for (const std::string& path : commandLine.images) {
    if (!imageList().add(path.c_str())) {
      const std::string detail = statusDetail();
      printError(err, takeStatus(), detail.empty() ? path : path + ": " + detail);
      return 1;
    }
  }
  setSettings(commandLine.settings);
  setIntermediateResults(commandLine.show);

  std::string pictureError;
  if (commandLine.show != 0) {
    std::error_code ignored;
    std::filesystem::create_directories(commandLine.intermediateDir, ignored);
    setShowImageCallback([&](const Image& image, const char* caption) {
      const std::string path =
          (std::filesystem::path(commandLine.intermediateDir) / fileNameFromCaption(caption))
              .string();
      if (!image.saveImage(path.c_str()) && pictureError.empty()) {
        pictureError = path;
        takeStatus();
      }
      return true;
    });
  }
  if (progressBar) {
    setProgressCallback([&](float percent) { drawProgress(err, percent); });
  }
  // Does what the polygons editor's OK does: the box is built into the scene.
  setEditPolygonsCallback([&](TipScene& scene, Image&, int, int) {
    if (commandLine.distances) {
      const auto& d = *commandLine.distances;
      scene.backgroundDistance = d[0];
      scene.leftWallDistance = d[1];
      scene.rightWallDistance = d[2];
      scene.floorDistance = d[3];
      scene.ceilingDistance = d[4];
    }
    buildBox(scene);
    return true;
  });

  TipScene scene;
  DetectionReport report;
  const bool processed =
      processScene(scene, PROCESS_DETECT | PROCESS_EDIT_POLYGONS | PROCESS_TEXTURES, &report);
  if (progressBar) err << "\n";
  if (!processed) {
    printError(err, takeStatus());
    return 1;
  }
  if (!pictureError.empty()) {
    err << "VORN rador error: " << statusMessage(STATUS_WRITE_ERROR) << " (" << pictureError
        << ")\n";
    return 1;
  }
  if (!commandLine.output.empty() && !writeSceneFile(commandLine.output.c_str(), scene)) {
    printError(err, takeStatus(), commandLine.output);
    return 1;
  }
  if (!commandLine.gltf.empty() && !writeGltf(commandLine.gltf.c_str(), scene)) {
    printError(err, takeStatus(), commandLine.gltf);
    return 1;
  }
  if (commandLine.json) printJson(out, scene, report);
  return 0;
}

}  // namespace vorn::tools
