// The refined chain behind its segment source: what it calibrates depends only on the segments
// it is given, and a source that needs no edge picture gets none.
#include "pipeline/segment_source.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/context.h"
#include "core/image_list.h"
#include "pipeline/refined_detection.h"
#include "core/context.h"
#include "testing/synthetic_room.h"

namespace vorn {
namespace {

// Segments found elsewhere, as another detector would give them.
class GivenSegments : public SegmentSource {
 public:
  explicit GivenSegments(std::vector<SupportedLine> segments) : segments_(std::move(segments)) {}
  bool needsEdgePicture() const override { return false; }
  bool needsEdgeStages() const override { return true; }
  bool findSegments(DetectionFrontEnd& front, std::vector<SupportedLine>& segments) override {
    sawEdgePicture = front.edges() != nullptr || front.gray() != nullptr;
    segments = segments_;
    return true;
  }
  bool sawEdgePicture = true;

 private:
  std::vector<SupportedLine> segments_;
};

class RefinedChainSource : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProcessingContext();
    setRefinedDetection(true);
    setComputingSpeed(ComputingSpeed::NORMAL);
    testing::SyntheticCamera camera;
    camera.focalLength = testing::focalLengthForFov(60.0);
    camera.rotation = testing::cameraRotation(25.0, 12.0, 0.0);
    testing::SyntheticRoom room;
    testing::paintTiles(room);
    photo_ = testing::renderRoom(room, camera);
  }
  void TearDown() override { resetProcessingContext(); }

  Image photo_{1, 1, 24};
};

TEST_F(RefinedChainSource, TheChainCalibratesTheSegmentsItIsGiven) {
  const Settings settings = currentSettings();
  RunProgress progress(100);
  const ImageRun run{settings, 1, progress};

  // The Hough segments, and the refined chain's own result on them.
  std::vector<SupportedLine> hough;
  {
    DetectionFrontEnd front(photo_, run);
    HoughSegmentSource source(run);
    ASSERT_TRUE(front.run(source.needsEdgePicture()));
    ASSERT_TRUE(source.findSegments(front, hough));
    EXPECT_EQ(front.edges(), nullptr);  // released once measured
  }
  ASSERT_GE(hough.size(), 4u);
  TipScene expected;
  DetectionReport expectedReport;
  {
    DetectionFrontEnd front(photo_, run);
    RefinedDetection chain(run, std::make_unique<HoughSegmentSource>(run));
    ASSERT_TRUE(front.run(chain.needsEdgePicture()));
    ASSERT_TRUE(chain.run(front, expected, expectedReport)) << statusMessage(takeStatus());
  }

  // The same segments from another source: the same camera, points and lines.
  auto given = std::make_unique<GivenSegments>(hough);
  GivenSegments& source = *given;
  RefinedDetection chain(run, std::move(given));
  EXPECT_FALSE(chain.needsEdgePicture());
  DetectionFrontEnd front(photo_, run);
  ASSERT_TRUE(front.run(chain.needsEdgePicture()));
  TipScene scene;
  DetectionReport report;
  ASSERT_TRUE(chain.run(front, scene, report)) << statusMessage(takeStatus());
  EXPECT_FALSE(source.sawEdgePicture);
  EXPECT_EQ(0, std::memcmp(scene.rotation, expected.rotation, sizeof scene.rotation));
  EXPECT_EQ(scene.focalLength, expected.focalLength);
  EXPECT_EQ(0, std::memcmp(report.points, expectedReport.points, sizeof report.points));
  ASSERT_EQ(report.lines.size(), expectedReport.lines.size());
  for (std::size_t k = 0; k < report.lines.size(); ++k) {
    EXPECT_EQ(report.lines[k].axis, expectedReport.lines[k].axis) << k;
  }
}

// Segments of the photograph as lines of the working picture: the calibration's pixel
// convention, the extents of the two pictures matched, the ends cut to the span 0..size - 1,
// the support in photograph pixels.
TEST(SegmentLines, ScaledAndCutToTheWorkingPicture) {
  const std::vector<LineSegment> segments = {
      {10.0f, 20.0f, 110.0f, 20.0f, 1.0f, 5.0f},    // along x
      {-0.5f, 30.0f, 50.0f, 30.0f, 1.0f, 5.0f},     // starts on the picture's edge
      {700.0f, 10.0f, 700.0f, 90.0f, 1.0f, 5.0f},   // beyond the working picture
      {630.0f, 470.0f, 600.0f, 440.0f, 1.0f, 5.0f}  // diagonal, toward the origin
  };
  const std::vector<SupportedLine> half = segmentLines(segments, 0.5, 320, 240);
  ASSERT_EQ(half.size(), 3u);
  EXPECT_FLOAT_EQ(half[0].startX, 5.25f);
  EXPECT_FLOAT_EQ(half[0].startY, 10.25f);
  EXPECT_FLOAT_EQ(half[0].endX, 55.25f);
  EXPECT_FLOAT_EQ(half[0].midX, 30.25f);
  EXPECT_FLOAT_EQ(half[0].midY, 10.25f);
  EXPECT_EQ(half[0].support, 100u);
  EXPECT_NEAR(half[0].line.px, 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(half[0].line.py, 10.25f);
  EXPECT_FLOAT_EQ(half[0].line.dx, 1.0f);
  EXPECT_NEAR(half[0].line.dy, 0.0f, 1e-7);
  // From the picture's left edge: 50.5 photograph pixels long.
  EXPECT_FLOAT_EQ(half[1].startX, 0.0f);
  EXPECT_EQ(half[1].support, 51u);
  // The direction keeps the order of the ends; the foot is the perpendicular's from (0, 0).
  const SupportedLine& diagonal = half[2];
  EXPECT_NEAR(diagonal.line.dx, -std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(diagonal.line.dy, -std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(diagonal.line.px * diagonal.line.dx + diagonal.line.py * diagonal.line.dy, 0.0,
              1e-4);
  EXPECT_NEAR((diagonal.startX - diagonal.line.px) * diagonal.line.dy -
                  (diagonal.startY - diagonal.line.py) * diagonal.line.dx,
              0.0, 1e-4);
  EXPECT_FLOAT_EQ(diagonal.startX, 315.25f);
  EXPECT_FLOAT_EQ(diagonal.endX, 300.25f);
  // At the photograph's own size only the half pixel of the conventions.
  const std::vector<SupportedLine> same = segmentLines(segments, 1.0, 640, 480);
  ASSERT_EQ(same.size(), 3u);
  EXPECT_FLOAT_EQ(same[0].startX, 10.5f);
  EXPECT_FLOAT_EQ(same[2].endY, 440.5f);
  EXPECT_TRUE(segmentLines(segments, 1.0, 0, 480).empty());
}

// The segments come from the photograph itself whatever the speed: at Fast they are the
// Normal ones scaled, and no edge picture is kept for them.
TEST_F(RefinedChainSource, LineSegmentsDoNotFollowTheComputingSpeed) {
  std::vector<SupportedLine> found[2];
  for (const std::int32_t speed : {0, 1}) {
    setComputingSpeed(ComputingSpeed(speed));
    const Settings settings = currentSettings();
    RunProgress progress(100);
    const ImageRun run{settings, 1, progress};
    LineSegmentSource source(run);
    EXPECT_FALSE(source.needsEdgePicture());
    EXPECT_FALSE(source.needsEdgeStages());
    DetectionFrontEnd front(photo_, run);
    ASSERT_TRUE(front.run(source.needsEdgePicture(), source.needsEdgeStages()));
    EXPECT_EQ(front.edges(), nullptr);
    EXPECT_EQ(front.gray(), nullptr);
    EXPECT_EQ(front.hough().raw, nullptr);
    ASSERT_TRUE(source.findSegments(front, found[speed])) << statusMessage(takeStatus());
  }
  ASSERT_GE(found[0].size(), 20u);
  ASSERT_EQ(found[0].size(), found[1].size());
  for (std::size_t k = 0; k < found[0].size(); ++k) {
    const SupportedLine &normal = found[0][k], &fast = found[1][k];
    EXPECT_GE(normal.support, std::uint32_t(MIN_SEGMENT_LENGTH) - 1);
    // The same line, scaled (the ends may be cut a little differently at the borders).
    EXPECT_NEAR(fast.line.dx, normal.line.dx, 1e-5);
    EXPECT_NEAR(fast.line.dy, normal.line.dy, 1e-5);
    const double x = normal.midX / 2, y = normal.midY / 2;
    EXPECT_NEAR((x - fast.line.px) * fast.line.dy - (y - fast.line.py) * fast.line.dx, 0.0, 1e-3);
    // Away from the borders the ends are the same too.
    const auto inside = [&](float px, float py) {
      return px > 4 && py > 4 && px < photo_.width - 5 && py < photo_.height - 5;
    };
    if (inside(normal.startX, normal.startY) && inside(normal.endX, normal.endY)) {
      EXPECT_NEAR(fast.midX, x, 1e-3);
      EXPECT_NEAR(fast.midY, y, 1e-3);
      EXPECT_NEAR(fast.support, normal.support, 1.0);
    }
  }
}

TEST_F(RefinedChainSource, FewerThanFourSegmentsAreTooFewLines) {
  const Settings settings = currentSettings();
  RunProgress progress(100);
  const ImageRun run{settings, 1, progress};
  std::vector<SupportedLine> three(3);
  RefinedDetection chain(run, std::make_unique<GivenSegments>(three));
  DetectionFrontEnd front(photo_, run);
  ASSERT_TRUE(front.run(chain.needsEdgePicture()));
  TipScene scene;
  DetectionReport report;
  EXPECT_FALSE(chain.run(front, scene, report));
  EXPECT_EQ(takeStatus(), STATUS_NOT_ENOUGH_LINES);
}

}  // namespace
}  // namespace vorn
