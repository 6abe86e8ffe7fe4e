// Tests of a line's agreement with a direction: the angle to the way toward its image, directions
// at infinity, the inside test and the interpretation plane's normal.
#include "detect/line_direction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/refined_test_lines.h"

namespace vorn {
namespace {

const PixelCamera CAMERA{320, 240, 400};

TEST(LineDirection, SineOfTheAngleToTheImage) {
  // The segment from (100, 100) to (200, 100) and the direction imaged at (500, 100) (on its
  // line), at (500, 200) and at infinity along x.
  const SupportedLine line = testing::segmentLine(100, 100, 200, 100, 90);
  const Vector3 onLine = normalised({180, -140, 400});
  EXPECT_NEAR(directionSine(line, onLine, CAMERA), 0.0, 1e-12);
  const Vector3 off = normalised({180, -40, 400});
  // From the midpoint (150, 100) to (500, 200): 100 up over 350 across.
  EXPECT_NEAR(directionSine(line, off, CAMERA), 100 / std::hypot(350.0, 100.0), 1e-12);
  EXPECT_NEAR(directionSine(line, {1, 0, 0}, CAMERA), 0.0, 1e-12);
  EXPECT_NEAR(directionSine(line, {0, 1, 0}, CAMERA), 1.0, 1e-12);
  // The sign of a direction means nothing.
  EXPECT_NEAR(directionSine(line, {-off[0], -off[1], -off[2]}, CAMERA),
              directionSine(line, off, CAMERA), 1e-12);
  // The midpoint itself as image: no way at all.
  EXPECT_EQ(directionSine(line, normalised({-170, -140, 400}), CAMERA), 1.0);
}

TEST(LineDirection, ImageInsideTheSegmentWithItsMargin) {
  const SupportedLine line = testing::segmentLine(100, 100, 200, 100, 90);
  const auto imagedAt = [](double x, double y) { return normalised({x - 320, y - 240, 400}); };
  EXPECT_TRUE(imageInsideSegment(line, imagedAt(150, 100), CAMERA, 2.0));
  EXPECT_TRUE(imageInsideSegment(line, imagedAt(197.9, 100), CAMERA, 2.0));
  EXPECT_FALSE(imageInsideSegment(line, imagedAt(198.1, 100), CAMERA, 2.0));
  EXPECT_FALSE(imageInsideSegment(line, imagedAt(101.9, 100), CAMERA, 2.0));
  EXPECT_FALSE(imageInsideSegment(line, imagedAt(260, 100), CAMERA, 2.0));
  EXPECT_FALSE(imageInsideSegment(line, {1, 0, 0}, CAMERA, 2.0));  // at infinity
}

TEST(LineDirection, NormalOfTheInterpretationPlane) {
  // Every direction whose image lies on the line is perpendicular to the normal.
  const SupportedLine line = testing::segmentLine(50, 300, 400, 120, 90);
  const Vector3 n = interpretationNormal(line, CAMERA);
  EXPECT_NEAR(dot(n, n), 1.0, 1e-12);
  for (const double t : {-300.0, 0.0, 500.0}) {
    const double x = line.midX + t * line.line.dx, y = line.midY + t * line.line.dy;
    EXPECT_NEAR(dot(n, normalised({x - 320, y - 240, 400})), 0.0, 1e-7);
  }
  EXPECT_NEAR(dot(n, {line.line.dx, line.line.dy, 0}), 0.0, 1e-7);
}

}  // namespace
}  // namespace vorn
