// The refined detection through the driver on synthetic rooms of a known camera, with clutter
// lines drawn over them; and the original chain left unchanged with the setting off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/image_list.h"
#include "detect/edge_thresholding.h"
#include "detect/hemisphere_hough.h"
#include "detect/laplacian.h"
#include "detect/main_lines.h"
#include "detect/polar_hough.h"
#include "detect/vanishing_point_search.h"
#include "pipeline/image_preparation.h"
#include "pipeline/process_scene.h"
#include "pipeline/refined_detection.h"
#include "scene/calibration.h"
#include "testing/image_fixtures.h"
#include "testing/photos.h"
#include "testing/synthetic_room.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

using testing::SyntheticCamera;
using testing::SyntheticRoom;

// Segments in random places, directions and colours, 2 pixels wide: lines that belong to no
// axis of the room.
void drawClutter(Image& image, int count, std::uint32_t seed) {
  std::uint32_t state = seed;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24);
  };
  for (int k = 0; k < count; ++k) {
    const double x0 = next() * image.width, y0 = next() * image.height;
    const double angle = next() * 3.14159265358979, length = 60 + next() * 140;
    const double dx = std::cos(angle), dy = std::sin(angle);
    const std::uint8_t colour[3] = {std::uint8_t(next() * 255), std::uint8_t(next() * 255),
                                    std::uint8_t(next() * 255)};
    for (double t = 0; t <= length; t += 0.25) {
      for (double o = -1.0; o <= 1.0; o += 0.5) {
        const long x = std::lround(x0 + t * dx - o * dy), y = std::lround(y0 + t * dy + o * dx);
        if (x < 0 || y < 0 || x >= long(image.width) || y >= long(image.height)) continue;
        std::uint8_t* pixel = image.rows[std::size_t(y)] + 3 * std::size_t(x);
        for (int c = 0; c < 3; ++c) pixel[c] = colour[c];
      }
    }
  }
}

class RefinedDetection : public ::testing::Test {
 protected:
  void SetUp() override { resetProcessingContext(); }
  void TearDown() override { resetProcessingContext(); }

  void addImage(const Image& image) {
    const std::string path = dir_.file("photograph.png");
    ASSERT_TRUE(image.saveImage(path.c_str()));
    ASSERT_TRUE(imageList().add(path.c_str()));
  }

  testing::TempDir dir_;
};

struct RoomCase {
  const char* name;
  double fov, pan, tilt, roll;
  int finite;
};

TEST_F(RefinedDetection, RecoversTheCameraOfClutteredRooms) {
  // One finite point leaves the focal length to the prior, which is the 48 degree camera.
  const RoomCase cases[] = {
      {"one finite point", 48.0, 0.0, 0.0, 7.0, 1},
      {"two finite points", 60.0, 32.0, 0.0, 0.0, 2},
      {"three finite points", 60.0, 25.0, 12.0, 0.0, 3},
      {"three finite points, rolled", 55.0, -35.0, -15.0, 4.0, 3},
  };
  for (const RoomCase& room : cases) {
    SCOPED_TRACE(room.name);
    SyntheticCamera camera;
    camera.focalLength = testing::focalLengthForFov(room.fov);
    camera.rotation = testing::cameraRotation(room.pan, room.tilt, room.roll);
    ASSERT_EQ(testing::trueVanishingPoints(camera).finiteCount, room.finite);
    SyntheticRoom walls;
    testing::paintTiles(walls);
    Image photo = testing::renderRoom(walls, camera);
    drawClutter(photo, 25, 7);
    imageList().clear();
    addImage(photo);
    setComputingSpeed(ComputingSpeed::NORMAL);
    TipScene scene;
    ASSERT_TRUE(processScene(scene, PROCESS_DETECT)) << statusMessage(takeStatus());
    const double rotationError = testing::rotationErrorDegrees(scene.rotation, camera);
    const double focalError = std::fabs(scene.focalLength / camera.focalLength - 1.0);
    std::printf("%s: rotation %.3f deg, focal %.2f %%\n", room.name, rotationError,
                focalError * 100);
    EXPECT_LT(rotationError, 1.0);
    EXPECT_LT(focalError, 0.03);
  }
}

// A corridor seen straight on (rolled a little), at four sizes and at Normal and Fast: the one
// finite point where the depth axis images, within 1.5 % of the diagonal (in fact within a
// pixel or two), and the field of view the prior's (the 48 degree setting; the camera has 60).
TEST_F(RefinedDetection, OnePointCorridorsAtFourSizes) {
  const std::uint32_t sizes[][2] = {{320, 240}, {640, 480}, {1024, 768}, {1600, 1200}};
  for (const auto& size : sizes) {
    SyntheticCamera camera;
    camera.width = size[0], camera.height = size[1];
    camera.focalLength = testing::focalLengthForFov(60.0);
    camera.rotation = testing::cameraRotation(0.0, 0.0, 5.0);
    const testing::TrueVanishingPoints truth = testing::trueVanishingPoints(camera);
    ASSERT_EQ(truth.finiteCount, 1);
    const VanishingPoint& expected = truth.points[0];
    SyntheticRoom walls;
    testing::paintTiles(walls);
    imageList().clear();
    addImage(testing::renderRoom(walls, camera));
    const double diagonal = std::hypot(double(size[0]), double(size[1]));
    for (const std::int32_t speed : {0, 1}) {
      SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]) + " at speed " +
                   std::to_string(speed));
      setComputingSpeed(ComputingSpeed(speed));
      TipScene scene;
      DetectionReport report;
      ASSERT_TRUE(processScene(scene, PROCESS_DETECT, &report)) << statusMessage(takeStatus());
      EXPECT_EQ(report.focalSource, FocalSource::ASSUMED);
      EXPECT_EQ(scene.detectedFov, 48.0f);
      ASSERT_EQ(report.infinite[0], 0);
      EXPECT_EQ(report.infinite[1], 1);
      EXPECT_EQ(report.infinite[2], 1);
      // Working pixels to the photograph's, through the centres in the calibration's units.
      const double factor = double(size[1]) / report.workingHeight;
      const double x = (report.points[0].x - report.workingWidth / 2.0) * factor + size[0] / 2.0;
      const double y = (report.points[0].y - report.workingHeight / 2.0) * factor + size[1] / 2.0;
      const double off = std::hypot(x - expected.x, y - expected.y);
      std::printf("%u x %u at speed %d: finite point %.2f pixels off\n", size[0], size[1],
                  int(speed), off);
      EXPECT_LT(off, 0.015 * diagonal);
      EXPECT_LT(off, 2.0 * factor);
    }
  }
}

// The focal length the photograph's metadata tells, or the user's, is in pixels of the
// photograph: the corridor keeps it at every speed, and the finite point stays put.
TEST_F(RefinedDetection, OnePointCorridorKeepsTheExifOrTheGivenFocalLength) {
  SyntheticCamera camera;
  camera.focalLength = testing::focalLengthForFov(60.0);
  camera.rotation = testing::cameraRotation(0.0, 0.0, 5.0);
  SyntheticRoom walls;
  testing::paintTiles(walls);
  const Image photo = testing::renderRoom(walls, camera);
  PhotoCamera exif;
  exif.focal35mm = 35.0;
  exif.focalPixels = 700.0;
  exif.known = true;
  for (const bool given : {false, true}) {
    if (given) {
      ASSERT_TRUE(setFocalOverride(450.0));
    }
    const double expected = given ? 450.0 : 700.0;
    for (const std::int32_t speed : {0, 1, 2}) {
      SCOPED_TRACE(std::string(given ? "given" : "exif") + " at speed " + std::to_string(speed));
      setComputingSpeed(ComputingSpeed(speed));
      const Settings settings = currentSettings();
      RunProgress progress(100);
      const ImageRun run{settings, 1, progress, &exif};
      DetectionFrontEnd front(photo, run);
      ::vorn::RefinedDetection chain(run);
      ASSERT_TRUE(front.run(chain.needsEdgePicture(), chain.needsEdgeStages()));
      TipScene scene;
      DetectionReport report;
      ASSERT_TRUE(chain.run(front, scene, report)) << statusMessage(takeStatus());
      EXPECT_EQ(report.focalSource, given ? FocalSource::GIVEN : FocalSource::EXIF);
      EXPECT_NEAR(scene.focalLength * photo.height / 2.0, expected, 1e-3);
      ASSERT_EQ(report.infinite[0], 0);
      const double factor = double(photo.height) / report.workingHeight;
      EXPECT_NEAR((report.points[0].x - report.workingWidth / 2.0) * factor, 0.0, 1.0);
      EXPECT_NEAR((report.points[0].y - report.workingHeight / 2.0) * factor, 0.0, 1.0);
    }
  }
  clearFocalOverride();
}

// With the refined detection the run reports the same progress steps and shows the same
// pictures with the same captions as the original chain.
TEST_F(RefinedDetection, SameProgressAndCaptionsAsTheOriginalChain) {
  ASSERT_TRUE(imageList().add(testing::photoPath("building.jpg").c_str()));
  struct Run {
    std::vector<float> progress;
    std::vector<std::string> captions;
  };
  const auto run = [](bool refined, std::int32_t speed, std::uint32_t pictures = 0x3FF) {
    Run out;
    setRefinedDetection(refined);
    setComputingSpeed(ComputingSpeed(speed));
    setIntermediateResults(pictures);
    setProgressCallback([&out](float percent) { out.progress.push_back(percent); });
    setShowImageCallback([&out](const Image&, const char* caption) {
      out.captions.push_back(caption);
      return true;
    });
    TipScene scene;
    EXPECT_TRUE(processScene(scene, PROCESS_DETECT)) << statusMessage(takeStatus());
    return out;
  };
  // The stages the segments do not read are made only for their pictures, and count all the
  // same.
  for (const std::uint32_t pictures : {0u, SHOW_THRESHOLDED_EDGES, SHOW_HIGH_PASS}) {
    SCOPED_TRACE(pictures);
    const Run original = run(false, 1, pictures), refined = run(true, 1, pictures);
    EXPECT_EQ(refined.progress, original.progress);
    EXPECT_EQ(refined.captions, original.captions);
  }
  for (const std::int32_t speed : {0, 1}) {
    SCOPED_TRACE(speed);
    const Run original = run(false, speed), refined = run(true, speed);
    EXPECT_EQ(refined.progress, original.progress);
    EXPECT_EQ(refined.progress.size(), std::size_t(10 + speed));
    ASSERT_EQ(refined.captions.size(), original.captions.size());
    for (std::size_t i = 0; i < refined.captions.size(); ++i) {
      // The numbers in the captions differ (line counts, maxima, points); their text does not.
      const std::string& a = original.captions[i];
      const std::string& b = refined.captions[i];
      const std::size_t common = std::min(a.find_first_of("0123456789", 8), a.size());
      EXPECT_EQ(a.substr(0, common), b.substr(0, common)) << i;
    }
    const auto lines = std::find_if(refined.captions.begin(), refined.captions.end(),
                                    [](const std::string& c) {
                                      return c.find("Main lines") != std::string::npos;
                                    });
    ASSERT_NE(lines, refined.captions.end());
    EXPECT_NE(lines->find(" lines, threshold : 0.20"), std::string::npos);
  }
}

// Every edge filter and thresholding feeds the line support: the edge map it leaves and the
// gray levels of the working picture.
TEST_F(RefinedDetection, WorksAfterEveryEdgeFilterAndThresholding) {
  ASSERT_TRUE(imageList().add(testing::photoPath("building.jpg").c_str()));
  struct Case {
    std::uint8_t filter, mode;
    bool neighbours;
  };
  const Case cases[] = {{0, 0, false}, {0, 1, false}, {1, 0, true}, {1, 0, false},
                        {2, 0, false}, {2, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.filter) + "/" + std::to_string(c.mode));
    setEdgeFilter(EdgeFilter(c.filter));
    setThresholdMode(ThresholdMode(c.mode));
    setCheckNeighbours(c.neighbours);
    setHighLevel(c.filter == 2 ? 40.0f : 20.0f);
    TipScene scene;
    ASSERT_TRUE(processScene(scene, PROCESS_DETECT)) << statusMessage(takeStatus());
    EXPECT_GT(scene.focalLength, 0.5f);
    EXPECT_LT(scene.focalLength, 10.0f);
  }
}

// Small, flat, noisy and striped pictures: the refined detection either calibrates them or
// stops with a status, never with a broken result.
TEST_F(RefinedDetection, OddPicturesEndWithAResultOrAStatus) {
  std::uint32_t state = 12345;
  const auto noise = [&state](std::uint32_t, std::uint32_t) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  const Image pictures[] = {
      testing::makeRgbImage(1, 1, [](auto, auto) { return 0xFFFFFFu; }),
      testing::makeRgbImage(3, 3, noise),
      testing::makeRgbImage(7, 5, noise),
      testing::makeRgbImage(64, 48, noise),
      testing::makeRgbImage(200, 160, [](auto x, auto y) {
        return x > 60 && x < 120 && y > 50 && y < 90 ? 0xFFFFFFu : 0u;
      }),
      testing::makeRgbImage(300, 12, [](auto x, auto) { return (x / 10) % 2 ? 0xFFFFFFu : 0u; }),
      testing::makeRgbImage(160, 120, [](auto x, auto y) { return (x + y) % 20 < 10 ? 0xFFu : 0u; }),
  };
  for (const Image& picture : pictures) {
    SCOPED_TRACE(std::to_string(picture.width) + " x " + std::to_string(picture.height));
    for (const std::int32_t speed : {0, 2}) {
      imageList().clear();
      addImage(picture);
      setComputingSpeed(ComputingSpeed(speed));
      TipScene scene;
      if (processScene(scene, PROCESS_DETECT)) {
        EXPECT_TRUE(std::isfinite(scene.focalLength));
        EXPECT_GT(scene.focalLength, 0.0f);
        const float* r = scene.rotation;
        const double det = r[0] * (r[4] * r[8] - r[5] * r[7]) -
                           r[1] * (r[3] * r[8] - r[5] * r[6]) +
                           r[2] * (r[3] * r[7] - r[4] * r[6]);
        EXPECT_NEAR(det, 1.0, 1e-4);
      } else {
        EXPECT_NE(takeStatus(), STATUS_OK);
      }
    }
  }
}

// The original chain at the default settings (simple laplacian, simple thresholding), stage by
// stage through the detection functions themselves: the calibration of `image` at `speed`.
struct ReferenceResult {
  TipSceneRecord scene{};
  VanishingPoint points[3];
  std::uint8_t infinite[3] = {1, 1, 1};
};

// False with the status of the first stage that fails.
bool originalChain(const Image& image, std::int32_t speed, ReferenceResult& result) {
  const Settings s;
  std::uint32_t w = image.width, h = image.height;
  std::unique_ptr<std::uint8_t[]> gray(new std::uint8_t[std::size_t(w) * h]);
  if (!convertToGray(gray.get(), image.pixels.get(), w, h, image.bitsPerPixel)) return false;
  for (std::int32_t i = 0; i < speed; ++i) {
    std::unique_ptr<std::uint8_t[]> halved;
    if (!halveGray(halved, w, h, gray.get(), w, h)) return false;
    gray = std::move(halved);
  }
  const std::size_t pixels = std::size_t(w) * h;
  std::vector<float> floats(pixels);
  std::vector<std::uint8_t> edges(pixels);
  std::vector<EdgePoint> points(pixels);
  std::unique_ptr<std::uint8_t[]> map;
  std::size_t pointCount = 0;
  std::unique_ptr<std::uint32_t[]> accumulator, hemisphere;
  std::uint32_t rhoCells = 0, maximum = 0, filteredMaximum = 0;
  if (!bytesToFloats(floats.data(), gray.get(), w, h) ||
      !simpleLaplacian(edges.data(), gray.get(), w, h) ||
      !thresholdSimple(map, points.data(), pointCount, edges.data(), floats.data(), w, h,
                       s.highLevel) ||
      !polarHough(accumulator, rhoCells, maximum, points.data(), pointCount, w, h, w)) {
    return false;
  }
  std::vector<std::uint32_t> filtered(std::size_t(w) * rhoCells);
  std::vector<MainLine> lines;
  std::vector<std::uint32_t> contributions;
  VpLineClusters clusters;
  return houghHighPass(filtered.data(), accumulator.get(), rhoCells, w, filteredMaximum) &&
         extractMainLines(lines, contributions, filtered.data(), accumulator.get(), w, rhoCells,
                          filteredMaximum, s.polarHoughThreshold) &&
         hemisphereHough(hemisphere, maximum, lines.data(), nullptr, std::uint32_t(lines.size()),
                         s.elevationCells, s.azimuthCells, s.filterWindowSize, w, h) &&
         findVanishingPoints(result.points, result.infinite, clusters, hemisphere.get(),
                             lines.data(), nullptr, std::uint32_t(lines.size()),
                             s.elevationCells, s.azimuthCells, s.filterWindowSize, w, h,
                             s.maxDistanceFromFiniteVp, s.infiniteVpAngle,
                             s.maxAngleFromInfiniteVp) &&
         calibrateCamera(result.scene, result.points, result.infinite, w, h);
}

TEST_F(RefinedDetection, SwitchedOffTheRunIsTheOriginalChainBitForBit) {
  SyntheticCamera camera;
  camera.focalLength = testing::focalLengthForFov(60.0);
  camera.rotation = testing::cameraRotation(25.0, 12.0, 0.0);
  SyntheticRoom walls;
  testing::paintTiles(walls);
  Image photograph(1, 1, 24);
  ASSERT_TRUE(photograph.loadImage(testing::photoPath("building.jpg").c_str()));
  const Image room = testing::renderRoom(walls, camera);
  struct Case {
    const char* name;
    const Image* image;
    std::int32_t speed;
  };
  // The room at Fast is one where the original chain fails (status 23): so must the run.
  const Case cases[] = {{"room, Normal", &room, 0},
                        {"room, Fast", &room, 1},
                        {"photograph, Normal", &photograph, 0},
                        {"photograph, Fast", &photograph, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProcessingContext(), setRefinedDetection(false);
    addImage(*c.image);
    setComputingSpeed(ComputingSpeed(c.speed));
    ReferenceResult expected;
    const bool expectedDone = originalChain(*imageList().entry(0), c.speed, expected);
    const StatusCode expectedStatus = takeStatus();
    TipScene scene;
    DetectionReport report;
    ASSERT_EQ(processScene(scene, PROCESS_DETECT, &report), expectedDone);
    ASSERT_EQ(takeStatus(), expectedStatus);
    // The records of a failed search are its partial results, the same in both.
    EXPECT_EQ(0, std::memcmp(report.points, expected.points, sizeof report.points));
    EXPECT_EQ(0, std::memcmp(report.infinite, expected.infinite, sizeof report.infinite));
    if (expectedDone) {
      EXPECT_EQ(0, std::memcmp(&scene.focalLength, &expected.scene.focalLength, sizeof(float)));
      EXPECT_EQ(0, std::memcmp(&scene.detectedFov, &expected.scene.detectedFov, sizeof(float)));
      EXPECT_EQ(0, std::memcmp(scene.rotation, expected.scene.rotation, sizeof scene.rotation));
    }
    // Switched on, the same image is calibrated by the refined stages.
    setRefinedDetection(true);
    TipScene refined;
    ASSERT_TRUE(processScene(refined, PROCESS_DETECT)) << statusMessage(takeStatus());
    EXPECT_NE(0, std::memcmp(refined.rotation, scene.rotation, sizeof scene.rotation));
  }
}

}  // namespace
}  // namespace vorn
