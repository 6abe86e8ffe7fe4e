#include "pipeline/detected_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/context.h"
#include "core/image_list.h"
#include "core/context.h"
#include "testing/synthetic_room.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

TEST(DetectedMainLines, ClippedToThePictureWithTheirClusterStrongestFirst) {
  const std::vector<MainLine> lines = {
      {0, 10, 1, 0},                               // the row y = 10
      {30, 0, 0, -1},                              // the column x = 30, running up
      {0, 0, float(M_SQRT1_2), float(M_SQRT1_2)},  // the diagonal from the top-left corner
      {0, -20, 1, 0},                              // above the picture
      {0, 40, 1, 0},                               // the row y = 40
  };
  const std::vector<std::uint32_t> contributions = {5, 9, 5, 50, 7};
  VpLineClusters clusters;
  clusters[0] = {lines[1]};
  clusters[2] = {lines[0], lines[4]};
  clusters[3] = {lines[2], lines[3]};
  const std::vector<DetectedLine> out =
      detectedMainLines(lines, contributions, clusters, 100, 50);
  ASSERT_EQ(out.size(), 4u);  // the line above the picture has no part in it

  // By weight; the two of weight 5 in line order.
  EXPECT_EQ(out[0].weight, 9.0f);
  EXPECT_EQ(out[0].axis, 0);
  EXPECT_FLOAT_EQ(out[0].x0, 30.0f);
  EXPECT_FLOAT_EQ(out[0].y0, 49.0f);  // in the order of the line's direction: bottom to top
  EXPECT_FLOAT_EQ(out[0].x1, 30.0f);
  EXPECT_FLOAT_EQ(out[0].y1, 0.0f);

  EXPECT_EQ(out[1].weight, 7.0f);
  EXPECT_EQ(out[1].axis, 2);
  EXPECT_FLOAT_EQ(out[1].y0, 40.0f);

  EXPECT_EQ(out[2].weight, 5.0f);
  EXPECT_EQ(out[2].axis, 2);
  EXPECT_FLOAT_EQ(out[2].x0, 0.0f);
  EXPECT_FLOAT_EQ(out[2].x1, 99.0f);
  EXPECT_FLOAT_EQ(out[2].y1, 10.0f);

  EXPECT_EQ(out[3].axis, DETECTED_LINE_NO_AXIS);
  EXPECT_NEAR(out[3].x0, 0.0f, 1e-5);
  EXPECT_NEAR(out[3].y0, 0.0f, 1e-5);
  EXPECT_NEAR(out[3].x1, 49.0f, 1e-4);  // leaves through the bottom row
  EXPECT_NEAR(out[3].y1, 49.0f, 1e-4);
}

TEST(DetectedMainLines, EqualLinesTakeTheirClustersOnce) {
  // Two lines of the same value in two clusters: each copy marks one of them.
  const std::vector<MainLine> lines = {{0, 5, 1, 0}, {0, 5, 1, 0}};
  VpLineClusters clusters;
  clusters[1] = {lines[0]};
  clusters[2] = {lines[1]};
  const std::vector<DetectedLine> out = detectedMainLines(lines, {3, 3}, clusters, 20, 20);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].axis, 1);
  EXPECT_EQ(out[1].axis, 2);
}

TEST(DetectedSegments, TheirEndsSupportAndTheAxisOfTheCalibration) {
  std::vector<SupportedLine> lines(3);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    lines[k].support = std::uint32_t(10 * (k + 1));
    lines[k].startX = float(k), lines[k].startY = 1, lines[k].endX = 50, lines[k].endY = 2;
  }
  const std::array<std::vector<std::uint32_t>, 4> clusters = {
      std::vector<std::uint32_t>{0}, std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{2},
      std::vector<std::uint32_t>{1}};
  const std::vector<DetectedLine> out = detectedSegments(lines, clusters);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].weight, 30.0f);
  EXPECT_EQ(out[0].axis, 2);
  EXPECT_EQ(out[0].x0, 2.0f);
  EXPECT_EQ(out[1].axis, DETECTED_LINE_NO_AXIS);
  EXPECT_EQ(out[2].axis, 0);
  EXPECT_EQ(out[2].x1, 50.0f);
  EXPECT_EQ(out[2].y1, 2.0f);
}

// Through the driver: both chains report the lines of the image, each with the point it was
// assigned to.
class DetectedLinesOfARun : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    resetProcessingContext();
    setRefinedDetection(GetParam());
  }
  void TearDown() override { resetProcessingContext(); }
  testing::TempDir dir_;
};

// The distance of p from the line, and the sine of the angle between the line and the way from
// its middle to p.
double distanceToPoint(const DetectedLine& line, double px, double py) {
  const double dx = line.x1 - line.x0, dy = line.y1 - line.y0;
  const double mx = (line.x0 + line.x1) / 2 - px, my = (line.y0 + line.y1) / 2 - py;
  return std::fabs(dx * my - dy * mx) / std::hypot(dx, dy);
}
double angleToPoint(const DetectedLine& line, double px, double py) {
  const double mx = (line.x0 + line.x1) / 2 - px, my = (line.y0 + line.y1) / 2 - py;
  return distanceToPoint(line, px, py) / std::hypot(mx, my);
}

TEST_P(DetectedLinesOfARun, EveryLineWithThePointItWasAssignedTo) {
  testing::SyntheticCamera camera;
  camera.focalLength = testing::focalLengthForFov(60.0);
  camera.rotation = testing::cameraRotation(25.0, 12.0, 0.0);  // three finite points
  testing::SyntheticRoom room;
  testing::paintTiles(room);
  const std::string path = dir_.file("room.png");
  ASSERT_TRUE(testing::renderRoom(room, camera).saveImage(path.c_str()));
  ASSERT_TRUE(imageList().add(path.c_str()));

  setComputingSpeed(ComputingSpeed::NORMAL);
  TipScene scene;
  DetectionReport report;
  ASSERT_TRUE(processScene(scene, PROCESS_DETECT, &report)) << statusMessage(takeStatus());
  ASSERT_GE(report.lines.size(), 4u);
  const float w = float(report.workingWidth), h = float(report.workingHeight);
  int perAxis[3] = {};
  for (std::size_t k = 0; k < report.lines.size(); ++k) {
    const DetectedLine& line = report.lines[k];
    SCOPED_TRACE(k);
    if (k > 0) {
      EXPECT_LE(line.weight, report.lines[k - 1].weight);
    }
    EXPECT_GT(line.weight, 0.0f);
    for (const float x : {line.x0, line.x1}) EXPECT_TRUE(x >= 0 && x <= w - 1) << x;
    for (const float y : {line.y0, line.y1}) EXPECT_TRUE(y >= 0 && y <= h - 1) << y;
    ASSERT_TRUE(line.axis >= DETECTED_LINE_NO_AXIS && line.axis < 3);
    if (line.axis == DETECTED_LINE_NO_AXIS) continue;
    ++perAxis[line.axis];
    ASSERT_FALSE(report.infinite[line.axis]);
    const VanishingPoint& point = report.points[line.axis];
    if (GetParam()) {
      // The calibration takes the segments within 2 degrees of the way to their axis's image.
      EXPECT_LT(angleToPoint(line, point.x, point.y), std::sin(2.5 * M_PI / 180.0));
    } else {
      // The search takes the lines passing near its finite point.
      EXPECT_LE(distanceToPoint(line, point.x, point.y),
                maxDistanceFromFiniteVp() * std::min(w, h) + 0.01);
    }
  }
  for (int axis = 0; axis < 3; ++axis) EXPECT_GE(perAxis[axis], 2) << axis;
}

INSTANTIATE_TEST_SUITE_P(Chains, DetectedLinesOfARun, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Refined" : "Classic"; });

}  // namespace
}  // namespace vorn
