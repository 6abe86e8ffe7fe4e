// A photograph stored sideways with its orientation in the metadata is processed as the
// upright picture: the same vanishing points, camera and scene.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/context.h"
#include "core/image_list.h"
#include "pipeline/process_scene.h"
#include "scene/box.h"
#include "testing/exif_fixtures.h"
#include "testing/file_fixtures.h"
#include "testing/synthetic_room.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

struct Outcome {
  TipScene scene;
  DetectionReport report;
};

// Detects and calibrates the one photograph of the file.
void processOnly(const std::string& path, Outcome& run) {
  imageList().clear();
  EXPECT_TRUE(imageList().add(path.c_str())) << statusDetail();
  setComputingSpeed(ComputingSpeed::NORMAL);
  setEditPolygonsCallback([](TipScene& scene, Image&, int, int) {
    buildBox(scene);
    return true;
  });
  EXPECT_TRUE(processScene(run.scene, PROCESS_DETECT | PROCESS_EDIT_POLYGONS, &run.report))
      << statusMessage(takeStatus());
}

TEST(PhotoOrientation, APortraitStoredSidewaysGivesTheVanishingPointsOfTheUprightPicture) {
  struct Case {
    double fov, pan, tilt;
  };
  // Turned left and up: three finite points; left only: two.
  for (const Case c : {Case{75.0, 30.0, 15.0}, Case{60.0, 30.0, 0.0}}) {
    SCOPED_TRACE(c.tilt);
    resetProcessingContext();
    setRefinedDetection(false);
    testing::SyntheticCamera camera;
    camera.width = 480;
    camera.height = 640;
    camera.focalLength = testing::focalLengthForFov(c.fov);
    camera.rotation = testing::cameraRotation(c.pan, c.tilt, 0.0);
    testing::SyntheticRoom room;
    testing::paintTiles(room);
    const Image upright = testing::renderRoom(room, camera);
    // As a phone stores it with orientation 6: the picture's top is the stored left side.
    Image sideways(640, 480, 24);
    for (std::uint32_t y = 0; y < 480; ++y) {
      for (std::uint32_t x = 0; x < 640; ++x) {
        std::memcpy(sideways.rows[y] + 3 * x, upright.rows[x] + 3 * (479 - y), 3);
      }
    }
    testing::TempDir dir;
    testing::ExifFields fields;
    fields.orientation = 6;
    testing::writeFileBytes(dir.file("phone.jpg"), testing::jpegWithExif(sideways, fields));
    ASSERT_TRUE(upright.saveImage(dir.file("upright.png").c_str()));

    Outcome phone, reference;
    processOnly(dir.file("phone.jpg"), phone);
    processOnly(dir.file("upright.png"), reference);
    EXPECT_EQ(phone.scene.imageWidth, 480);
    EXPECT_EQ(phone.scene.imageHeight, 640);
    // The points are cells of the hemisphere accumulator: the encoder's loss may move one by a
    // cell at most.
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(phone.report.infinite[i], reference.report.infinite[i]);
      EXPECT_NEAR(phone.report.points[i].phi, reference.report.points[i].phi, 0.01);
      EXPECT_NEAR(phone.report.points[i].theta, reference.report.points[i].theta, 0.01);
    }
    EXPECT_NEAR(phone.scene.detectedFov, reference.scene.detectedFov, 1.0);
    testing::SyntheticCamera found = camera;
    for (int i = 0; i < 9; ++i) found.rotation[i] = reference.scene.rotation[i];
    EXPECT_LT(testing::rotationErrorDegrees(phone.scene.rotation, found), 1.0);
    EXPECT_LT(testing::rotationErrorDegrees(reference.scene.rotation, camera), 2.0);
  }
  imageList().clear();
  resetProcessingContext();
}

}  // namespace
}  // namespace vorn
