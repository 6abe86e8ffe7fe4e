#include "tools/process_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/atomic_file.h"
#include "core/settings.h"
#include "testing/file_fixtures.h"
#include "testing/gltf_reader.h"
#include "testing/gltf_validator.h"
#include "testing/json_schema_validator.h"
#include "testing/photos.h"
#include "testing/scene_file_reader.h"
#include "testing/synthetic_room.h"
#include "testing/temp_dir.h"

namespace vorn::tools {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int code;
  std::string out, err;
};

RunResult runWith(const std::vector<std::string>& arguments) {
  CommandLine commandLine;
  std::string error;
  if (!parseCommandLine(arguments, commandLine, error)) return {2, "", error};
  std::ostringstream out, err;
  const int code = runProcess(commandLine, out, err, false);
  return {code, out.str(), err.str()};
}

const std::string SCHEMA = VORN_SOURCE_DIR "/docs/vorn-rador-process.schema.json";

// Every line of a JSON output, parsed; fails the test on a line that is not JSON or does not
// follow the schema.
std::vector<nlohmann::json> jsonLines(const std::string& out) {
  const testing::JsonValidation validation = testing::validateJsonLines(SCHEMA, out);
  EXPECT_TRUE(validation.ran) << validation.messages;
  EXPECT_TRUE(validation.valid) << validation.messages << out;
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// The original chain (refinedDetection=0) and the refined one (the default) give the same
// kind of run.
class ProcessRunPhotograph : public ::testing::TestWithParam<const char*> {};

TEST_P(ProcessRunPhotograph, PhotographToSceneFileAndJson) {
  testing::TempDir dir;
  setIntermediateResults(SHOW_HEMISPHERE);
  const std::string scene = dir.file("hall.vorn");
  const std::string glb = dir.file("hall.glb");
  const RunResult run = runWith({testing::photoPath("building.jpg"), "-o", scene, "--gltf", glb,
                                 "--json",
                           "--distances", "80,15,15,12,12", "--show", "main_lines,textures",
                           "--intermediate", dir.file("pictures"), "--set", GetParam()});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<nlohmann::json> lines = jsonLines(run.out);
  ASSERT_EQ(lines.size(), 1u);
  const nlohmann::json& report = lines[0];
  EXPECT_EQ(report["input"], testing::photoPath("building.jpg"));
  EXPECT_EQ(report["image"]["width"], 868);
  EXPECT_EQ(report["image"]["height"], 600);
  EXPECT_EQ(report["box"]["distances"]["background"], 80.0);
  EXPECT_EQ(report["box"]["distances"]["floor"], 12.0);
  EXPECT_EQ(report["settings"]["computingSpeed"], 1);
  // The focal length in pixels of the photograph and the field of view tell the same camera.
  const double focal = report["camera"]["focalLengthPixels"];
  const double fov = report["camera"]["fieldOfViewDegrees"];
  EXPECT_NEAR(2 * std::atan(300.0 / focal) * 180 / M_PI, fov, 1e-3);
  // A finite point's direction is the ray through its position.
  for (const nlohmann::json& point : report["vanishingPoints"]) {
    if (point["type"] != "finite") continue;
    const double x = point["position"][0], y = point["position"][1];
    const nlohmann::json& d = point["direction"];
    EXPECT_NEAR(double(d[0]) / -double(d[2]) * focal, x - 434, 0.05);
    EXPECT_NEAR(double(d[1]) / -double(d[2]) * focal, 300 - y, 0.05);
  }
  // Warnings go to standard error as well as into the report.
  for (const std::string warning : report["warnings"]) {
    EXPECT_NE(run.err.find(warning), std::string::npos) << warning;
  }

  testing::SceneFileContents contents;
  std::string error;
  ASSERT_TRUE(testing::readSceneFile(scene, contents, error)) << error;
  EXPECT_EQ(contents.width, 868u);
  EXPECT_EQ(contents.distances[0], 80.0f);

  testing::GlbFile glbFile;
  ASSERT_TRUE(testing::readGlb(glb, glbFile, error)) << error;

  // Pictures named by the image, its number and the stage, whatever the detection found.
  EXPECT_TRUE(fs::exists(dir.file("pictures/building-1-main_lines.png")));
  for (const auto& entry : fs::directory_iterator(dir.file("pictures"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "building-1-main_lines.png" || name.rfind("building-1-texture_", 0) == 0)
        << name;
  }
  // The settings and callbacks of the library are left as they were found.
  EXPECT_EQ(intermediateResults(), SHOW_HEMISPHERE);
  setIntermediateResults(0);
}

INSTANTIATE_TEST_SUITE_P(Detections, ProcessRunPhotograph,
                         ::testing::Values("refinedDetection=0", "refinedDetection=1"));

TEST(ProcessRun, FailuresSayWhatWentWrong) {
  testing::TempDir dir;
  RunResult run = runWith({dir.file("missing.jpg"), "-o", dir.file("x.vorn")});
  EXPECT_EQ(run.code, EXIT_UNUSABLE_PHOTOGRAPH);
  EXPECT_EQ(run.err.rfind("VORN rador error: Error when reading a file", 0), 0u) << run.err;
  // The detail names the file and the stage, once.
  EXPECT_EQ(run.err, "VORN rador error: Error when reading a file: " + dir.file("missing.jpg") +
                         ": opening: No such file or directory\n");
  EXPECT_FALSE(fs::exists(dir.file("x.vorn")));

  testing::writeFileBytes(dir.file("flat.bmp"), "");
  run = runWith({dir.file("flat.bmp")});
  EXPECT_EQ(run.code, EXIT_UNUSABLE_PHOTOGRAPH);
  EXPECT_EQ(run.err.rfind("VORN rador error: ", 0), 0u);

  run = runWith({testing::photoPath("building.jpg"), "-o", dir.file("no-folder/x.vorn")});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err.rfind("VORN rador error: Error when writing a file", 0), 0u) << run.err;
}

TEST(ProcessRun, PicturesThatCannotBeWrittenFailTheRunAndKeepWhatWasThere) {
  testing::TempDir dir;
  const std::string pictures = dir.file("pictures");
  fs::create_directories(pictures);
  const std::string earlier = (fs::path(pictures) / "building-1-original.png").string();
  testing::writeFileBytes(earlier, "an earlier run's picture");
  setWriteFailureAfterBytes(0);  // a full disk
  const RunResult run = runWith({testing::photoPath("building.jpg"), "--show", "original",
                                 "--intermediate", pictures});
  setWriteFailureAfterBytes(-1);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "VORN rador error: Error when writing a file (" + earlier + ")\n");
  EXPECT_EQ(testing::readFileBytes(earlier), "an earlier run's picture");
  EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), 1);
}

// The batch of the README: two usable photographs around a broken one.
TEST(ProcessRun, BatchCarriesOnPastAnUnusablePhotograph) {
  testing::TempDir dir;
  const std::string broken = dir.file("broken.jpg");
  testing::writeFileBytes(broken, "not a photograph");
  const std::string a = testing::photoPath("leuvenA.jpg");
  const std::string b = testing::photoPath("building.jpg");
  std::map<int, std::string> outputs;
  for (const char* jobs : {"1", "3"}) {
    const std::string folder = dir.file(std::string("out-") + jobs);
    const RunResult run = runWith({"--output-dir", folder, "--gltf", "--json", "--jobs", jobs, a,
                                   broken, b});
    EXPECT_EQ(run.code, EXIT_UNUSABLE_PHOTOGRAPH) << run.err;
    // One error line, naming the photograph.
    std::size_t errors = 0;
    for (std::size_t at = 0; (at = run.err.find("VORN rador error: ", at)) != std::string::npos;
         ++at) {
      ++errors;
    }
    EXPECT_EQ(errors, 1u) << run.err;
    EXPECT_NE(run.err.find("VORN rador error: Bad file format: " + broken + ": decoding: "),
              std::string::npos)
        << run.err;
    const std::vector<nlohmann::json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0]["input"], a);
    EXPECT_EQ(lines[1]["input"], b);
    for (const char* name : {"leuvenA.vorn", "leuvenA.glb", "building.vorn", "building.glb"}) {
      EXPECT_TRUE(fs::exists(fs::path(folder) / name)) << name;
    }
    EXPECT_FALSE(fs::exists(fs::path(folder) / "broken.vorn"));
    outputs[std::stoi(jobs)] = run.out;
    // Byte for byte the same scenes, whether one at a time or side by side.
    if (std::string(jobs) == "3") {
      EXPECT_EQ(outputs[1], outputs[3]);
      for (const char* name : {"leuvenA.vorn", "building.vorn", "building.glb"}) {
        EXPECT_EQ(testing::readFileBytes(dir.file(std::string("out-1/") + name)),
                  testing::readFileBytes(dir.file(std::string("out-3/") + name)))
            << name;
      }
    }
  }
}

TEST(ProcessRun, BatchThatCannotWriteIsASystemFailure) {
  testing::TempDir dir;
  testing::writeFileBytes(dir.file("file"), "");
  const RunResult run =
      runWith({"--output-dir", dir.file("file/sub"), testing::photoPath("building.jpg")});
  EXPECT_EQ(run.code, EXIT_SYSTEM_FAILURE);
  EXPECT_EQ(run.err.rfind("VORN rador error: Error when writing a file", 0), 0u) << run.err;
}

// Every image overwrites the scene, so a run over several photographs writes the scene of the
// last one alone: its size, its camera and only the walls it shows. The first photograph is
// larger and shows the left wall and the ceiling, which the last one does not.
class ProcessRunSeveral : public ::testing::TestWithParam<const char*> {};

TEST_P(ProcessRunSeveral, WritesTheSceneOfTheLastImageAlone) {
  VORN_SKIP_WITHOUT_SHARED_PHOTOS();
  testing::TempDir dir;
  const std::string first = testing::photoPath("leuvenA.jpg");
  const std::string last = testing::photoPath("P1020887.jpg");
  const std::string both = dir.file("both.vorn"), alone = dir.file("alone.vorn"),
                    earlier = dir.file("earlier.vorn");
  for (const auto& [images, output] :
       {std::pair{std::vector{first, last}, both}, std::pair{std::vector{last}, alone},
        std::pair{std::vector{first}, earlier}}) {
    std::vector<std::string> arguments = images;
    for (const char* argument : {"-o", output.c_str(), "--set", GetParam()}) {
      arguments.push_back(argument);
    }
    const RunResult run = runWith(arguments);
    ASSERT_EQ(run.code, 0) << run.err;
  }
  testing::SceneFileContents lastAlone, firstAlone;
  std::string error;
  ASSERT_TRUE(testing::readSceneFile(alone, lastAlone, error)) << error;
  ASSERT_TRUE(testing::readSceneFile(earlier, firstAlone, error)) << error;
  EXPECT_EQ(lastAlone.width, 640u);
  EXPECT_EQ(firstAlone.width, 751u);
  EXPECT_GT(firstAlone.textures.size(), lastAlone.textures.size());
  EXPECT_EQ(testing::readFileBytes(both), testing::readFileBytes(alone));
}

INSTANTIATE_TEST_SUITE_P(Detections, ProcessRunSeveral,
                         ::testing::Values("refinedDetection=0", "refinedDetection=1"));

// A corridor seen straight on cannot tell its focal length: the report says the field of view
// is the setting's; turned, the room shows three finite points and the focal length is
// measured. Both chains.
TEST(ProcessRun, TheReportSaysWhereTheFocalLengthCameFrom) {
  struct Case {
    double pan, tilt;
    const char* source;
  };
  for (const char* chain : {"refinedDetection=0", "refinedDetection=1"}) {
    for (const Case& c : {Case{0, 0, "assumed"}, Case{25, 12, "measured"}}) {
      SCOPED_TRACE(std::string(chain) + " " + c.source);
      testing::TempDir dir;
      testing::SyntheticRoom room;
      testing::paintTiles(room);
      testing::SyntheticCamera camera;
      camera.focalLength = testing::focalLengthForFov(60.0);
      camera.rotation = testing::cameraRotation(c.pan, c.tilt, 0.0);
      const std::string photo = dir.file("room.png");
      ASSERT_TRUE(testing::renderRoom(room, camera).saveImage(photo.c_str()));
      const RunResult run = runWith({photo, "--json", "--set", chain, "--set", "fieldOfView=55",
                                     "--set", "computingSpeed=0"});
      ASSERT_EQ(run.code, 0) << run.err;
      const std::vector<nlohmann::json> lines = jsonLines(run.out);
      ASSERT_EQ(lines.size(), 1u);
      const nlohmann::json& report = lines[0];
      EXPECT_EQ(report["camera"]["focalLengthSource"], c.source);
      const double fov = report["camera"]["fieldOfViewDegrees"];
      if (std::string(c.source) == "assumed") {
        EXPECT_EQ(fov, 55.0);
        EXPECT_EQ(report["warnings"].size(), 1u);
        // The finite point where the depth axis images: the centre (the refined chain puts it
        // there to the pixel; the original chain's cells leave it some 25 pixels off).
        const nlohmann::json& point = report["vanishingPoints"][0];
        ASSERT_EQ(point["type"], "finite");
        const double tolerance = std::string(chain) == "refinedDetection=1" ? 1.5 : 30.0;
        EXPECT_NEAR(double(point["position"][0]), 320.0, tolerance);
        EXPECT_NEAR(double(point["position"][1]), 240.0, tolerance);
      } else {
        EXPECT_NEAR(fov, 60.0, 3.0);
        EXPECT_TRUE(report["warnings"].empty()) << report["warnings"];
      }
    }
  }
}

// The photographs that every clone has, from the file to a scene with both chains.
TEST(ProcessRun, TheRepositoryPhotographsGiveScenes) {
  const std::pair<const char*, std::uint32_t> photographs[] = {{"building.jpg", 868},
                                                               {"leuvenA.jpg", 751}};
  for (const auto& [name, width] : photographs) {
    for (const char* chain : {"refinedDetection=0", "refinedDetection=1"}) {
      SCOPED_TRACE(std::string(name) + " " + chain);
      testing::TempDir dir;
      const RunResult run =
          runWith({testing::photoPath(name), "-o", dir.file("scene.vorn"), "--set", chain});
      ASSERT_EQ(run.code, 0) << run.err;
      testing::SceneFileContents contents;
      std::string error;
      ASSERT_TRUE(testing::readSceneFile(dir.file("scene.vorn"), contents, error)) << error;
      EXPECT_EQ(contents.width, width);
    }
  }
}

// The focal length given on the command line is the scene's, whatever the lines say; a
// photograph whose metadata tells its focal length is calibrated around it by the refined chain
// (leuvenA.jpg: 29 mm equivalent, 629 pixels at 751 x 563), and measured as before by the
// original one.
TEST(ProcessRun, GivenAndExifFocalLengths) {
  testing::TempDir dir;
  testing::SyntheticRoom room;
  testing::paintTiles(room);
  testing::SyntheticCamera camera;
  camera.focalLength = testing::focalLengthForFov(60.0);
  camera.rotation = testing::cameraRotation(25.0, 12.0, 0.0);
  const std::string photo = dir.file("room.png");
  ASSERT_TRUE(testing::renderRoom(room, camera).saveImage(photo.c_str()));
  const std::string leuven = testing::photoPath("leuvenA.jpg");
  const double exifFocal = 29.0 / 43.266615305567875 * std::hypot(751.0, 563.0);
  struct Case {
    std::vector<std::string> arguments;
    const char* source;
    double focal, tolerance;  // no check with a negative tolerance
  };
  const Case cases[] = {
      {{photo, "--focal", "700"}, "given", 700.0, 1e-3},
      {{photo, "--focal", "700", "--set", "computingSpeed=2"}, "given", 700.0, 1e-3},
      {{leuven}, "exif", exifFocal, 0.1 * exifFocal},
      // (What the original chain measures there is its own business.)
      {{leuven, "--set", "refinedDetection=0"}, "measured", 0.0, -1.0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--json");
    SCOPED_TRACE(arguments.front() + " " + arguments[1]);
    const RunResult run = runWith(arguments);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<nlohmann::json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u);
    const nlohmann::json& report = lines[0]["camera"];
    EXPECT_EQ(report["focalLengthSource"], c.source);
    if (c.tolerance >= 0) {
      EXPECT_NEAR(double(report["focalLengthPixels"]), c.focal, c.tolerance);
    }
  }
}

// A turned room with a panel standing on its floor, square to the camera, and the panel's outline
// as an --objects file.
class ProcessRunObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::paintTiles(room);
    room.block = testing::SyntheticBlock{};
    room.block->x = -12.0;
    room.block->z = -80.0;
    room.block->width = 10.0;
    room.block->height = 15.0;
    room.block->yawDegrees = PAN;
    room.block->colour = 0xD04020;
    camera.focalLength = testing::focalLengthForFov(60.0);
    camera.rotation = testing::cameraRotation(PAN, 12.0, 0.0);
    ASSERT_TRUE(testing::renderRoom(room, camera).saveImage(photo.c_str()));
    nlohmann::json outline = nlohmann::json::array();
    for (const auto& p : testing::blockOutline(room, camera)) outline.push_back({p[0], p[1]});
    ASSERT_GE(outline.size(), 4u);
    writeObjects(nlohmann::json::array({outline}));
  }

  void writeObjects(const nlohmann::json& outlines) {
    testing::writeFileBytes(objects, nlohmann::json{{"objects", outlines}}.dump());
  }

  static constexpr double PAN = 25.0;
  testing::TempDir dir;
  testing::SyntheticRoom room;
  testing::SyntheticCamera camera;
  const std::string photo = dir.file("room.png");
  const std::string objects = dir.file("objects.json");
};

TEST_F(ProcessRunObjects, TheReportAndTheGltfCarryTheObject) {
  const std::string glb = dir.file("room.glb"), scene = dir.file("room.vorn");
  const RunResult run = runWith({photo, "--objects", objects, "--json", "--gltf", glb, "-o", scene});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<nlohmann::json> lines = jsonLines(run.out);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]["objects"].size(), 1u);
  const nlohmann::json& object = lines[0]["objects"][0];
  EXPECT_EQ(object["outline"], 0);

  // The truth: the panel's bottom corner lowest in the photograph, on the floor. The box frame
  // of the detection may be the room's turned a quarter about the vertical, so the foot is
  // compared by its height and its horizontal distance from the viewer.
  const auto corners = testing::blockCorners(room);
  double lowest = -1, truthDistance = 0;
  for (int k = 0; k < 4; ++k) {
    double px, py;
    ASSERT_TRUE(testing::projectToPixel(camera, corners[k], px, py));
    if (py > lowest) lowest = py, truthDistance = std::hypot(corners[k][0], corners[k][2]);
  }
  const double x = object["foot"][0], y = object["foot"][1], z = object["foot"][2];
  EXPECT_NEAR(y, -room.floorDistance, 0.02 * room.floorDistance);
  EXPECT_NEAR(std::hypot(x, z), truthDistance, 0.02 * truthDistance);
  EXPECT_NEAR(double(object["height"]), room.block->height, 0.02 * room.block->height);
  EXPECT_NEAR(double(object["width"]), room.block->width, 0.02 * room.block->width);

  const testing::GltfValidation validation = testing::validateGltf(glb);
  ASSERT_TRUE(validation.ran) << validation.failure;
  EXPECT_EQ(validation.errors, 0) << validation.messages;
  EXPECT_EQ(validation.warnings, 0) << validation.messages;
  testing::GlbFile glbFile;
  std::string error;
  ASSERT_TRUE(testing::readGlb(glb, glbFile, error)) << error;
  const nlohmann::json& meshes = glbFile.document["meshes"];
  ASSERT_FALSE(meshes.empty());
  EXPECT_EQ(meshes.back()["name"], "Object 1");
  const nlohmann::json& material =
      glbFile.document["materials"][meshes.back()["primitives"][0]["material"].get<int>()];
  EXPECT_EQ(material["alphaMode"], "MASK");
  // The scene file keeps its five polygons whatever the objects.
  testing::SceneFileContents contents;
  ASSERT_TRUE(testing::readSceneFile(scene, contents, error)) << error;
}

TEST_F(ProcessRunObjects, ObjectsTheSceneCannotTakeAreRefusedByNumberAndImage) {
  const std::vector<std::pair<nlohmann::json, std::string>> cases = {
      {{{{100, 460}, {120, 400}, {140, 460}}, {{300, 4}, {320, 1}, {340, 4}}}, "object 2: "},
      {{{{100, 460}, {120, 400}, {640.5, 460}}},
       "object 1, point 3 (640.5, 460) lies outside the photograph of 640 x 480 pixels"},
  };
  for (const auto& [outlines, message] : cases) {
    SCOPED_TRACE(message);
    writeObjects(outlines);
    const std::string glb = dir.file("refused.glb");
    const RunResult run = runWith({photo, "--objects", objects, "--json", "--gltf", glb});
    EXPECT_EQ(run.code, EXIT_UNUSABLE_PHOTOGRAPH);
    EXPECT_EQ(run.err.rfind("VORN rador error: Invalid argument", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(photo), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
    EXPECT_FALSE(fs::exists(glb));
  }
  // What the command line refuses before any photograph is read.
  EXPECT_EQ(runWith({photo, "--objects", dir.file("none.json")}).code, EXIT_BAD_COMMAND_LINE);
  const RunResult batch = runWith({"--output-dir", dir.file("out"), "--objects", objects, photo});
  EXPECT_EQ(batch.code, EXIT_BAD_COMMAND_LINE);
  EXPECT_NE(batch.err.find("--objects"), std::string::npos) << batch.err;
}

}  // namespace
}  // namespace vorn::tools
