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
    RefinedDetection chain(run);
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
