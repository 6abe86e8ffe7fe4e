#include "tools/process_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/atomic_file.h"
#include "core/settings.h"
#include "testing/gltf_reader.h"
#include "testing/photos.h"
#include "testing/scene_file_reader.h"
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

// The original chain (refinedDetection=0) and the refined one (the default) give the same
// kind of run.
class ProcessRunPhotograph : public ::testing::TestWithParam<const char*> {};

TEST_P(ProcessRunPhotograph, PhotographToSceneFileAndJson) {
  testing::TempDir dir;
  const std::string scene = dir.file("hall.vorn");
  const std::string glb = dir.file("hall.glb");
  const RunResult run = runWith({testing::photoPath("building.jpg"), "-o", scene, "--gltf", glb,
                                 "--json",
                           "--distances", "80,15,15,12,12", "--show", "main_lines,textures",
                           "--intermediate", dir.file("pictures"), "--set", GetParam()});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("\"image\": {\"width\": 868, \"height\": 600}"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"background\": 80"), std::string::npos);
  EXPECT_NE(run.out.find("\"vanishingPoints\""), std::string::npos);

  testing::SceneFileContents contents;
  std::string error;
  ASSERT_TRUE(testing::readSceneFile(scene, contents, error)) << error;
  EXPECT_EQ(contents.width, 868u);
  EXPECT_EQ(contents.distances[0], 80.0f);

  testing::GlbFile glbFile;
  ASSERT_TRUE(testing::readGlb(glb, glbFile, error)) << error;

  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(dir.file("pictures"))) {
    EXPECT_EQ(entry.path().extension(), ".png");
    ++pictures;
  }
  // The main lines; textures only for walls whose corners the camera sees with these distances.
  EXPECT_GE(pictures, 1);
  // The settings and callbacks of the library are left as they were found.
  EXPECT_EQ(intermediateResults(), 0x480u);
}

INSTANTIATE_TEST_SUITE_P(Detections, ProcessRunPhotograph,
                         ::testing::Values("refinedDetection=0", "refinedDetection=1"));

TEST(ProcessRun, FailuresSayWhatWentWrong) {
  testing::TempDir dir;
  RunResult run = runWith({dir.file("missing.jpg"), "-o", dir.file("x.vorn")});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err.rfind("VORN rador error: Error when reading a file", 0), 0u) << run.err;
  EXPECT_FALSE(fs::exists(dir.file("x.vorn")));

  testing::writeFileBytes(dir.file("flat.bmp"), "");
  run = runWith({dir.file("flat.bmp")});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err.rfind("VORN rador error: ", 0), 0u);

  run = runWith({testing::photoPath("building.jpg"), "-o", dir.file("no-folder/x.vorn")});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err.rfind("VORN rador error: Error when writing a file", 0), 0u) << run.err;
}

TEST(ProcessRun, PicturesThatCannotBeWrittenFailTheRunAndKeepWhatWasThere) {
  testing::TempDir dir;
  const std::string pictures = dir.file("pictures");
  fs::create_directories(pictures);
  const std::string earlier = (fs::path(pictures) / "image-1-original-zoom-50.png").string();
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

}  // namespace
}  // namespace vorn::tools
